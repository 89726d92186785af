#pragma once
// The preview on the screen against a reader outside the window: frame n of a Flash movie as
// frameweaver-cli swfframe draws it, and how many pixels of a picture differ from it.

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/image/ImageCodec.h"
#include "tests/support/TempFolder.h"

namespace testing_support {

// cli: the program, as the file system names it; movie: a program path. The PNG is written
// into the folder. Fails the test and gives nothing when no frame is drawn.
std::optional<platform::PixelImage> SwfFrameOfCli(const std::string& cli, const std::string& movie, int32_t n,
                                                  const TempFolder& folder);

// Pixels of shown that differ from the frame; -1 when the sizes differ.
int DifferingPixels(const QImage& shown, const platform::PixelImage& frame);

}  // namespace testing_support
