#include "frameweaver/server/QrTerminal.h"

namespace {

// Upper half, lower half, full block (U+2580, U+2584, U+2588).
constexpr const char UPPER_HALF[] = "\xE2\x96\x80";
constexpr const char LOWER_HALF[] = "\xE2\x96\x84";
constexpr const char FULL_BLOCK[] = "\xE2\x96\x88";
constexpr const char BLACK_ON_WHITE[] = "\x1B[30;47m";
constexpr const char PLAIN[] = "\x1B[0m";

}  // namespace

std::string QrTerminalText(const QrEncoder& encoder, int quietZone, bool colours) {
  int size = encoder.Size();
  if (size == 0) return {};
  int first = -quietZone;
  int end = size + quietZone;
  auto dark = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < size && y < size && encoder.IsDark(x, y);
  };
  std::string text;
  for (int y = first; y < end; y += 2) {
    if (colours) text += BLACK_ON_WHITE;
    for (int x = first; x < end; ++x) {
      bool upper = dark(x, y);
      bool lower = y + 1 < end && dark(x, y + 1);
      text += upper && lower ? FULL_BLOCK : upper ? UPPER_HALF : lower ? LOWER_HALF : " ";
    }
    if (colours) text += PLAIN;
    text += '\n';
  }
  return text;
}
