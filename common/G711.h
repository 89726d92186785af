#pragma once
// ITU-T G.711 expansion of A-law and mu-law bytes to 16-bit linear samples.

#include <cstdint>

int16_t ExpandALaw(uint8_t code);
int16_t ExpandMuLaw(uint8_t code);

// The code of a WAV file of format tag 6 (A-law) or 7 (mu-law) expanded; 0 for other tags.
int16_t ExpandCompanded(uint16_t formatTag, uint8_t code);
