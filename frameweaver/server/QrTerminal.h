#pragma once
// A QR code drawn in a terminal with half-block characters: each character cell carries two
// module rows, ink for dark modules.

#include <string>

#include "frameweaver/server/QrEncoder.h"

// UTF-8 lines of the encoded symbol with a light border of quietZone modules. With colours,
// every line is set in black on white so that the code reads on a dark terminal too.
std::string QrTerminalText(const QrEncoder& encoder, int quietZone, bool colours);
