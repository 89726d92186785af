// frameweaver-cli qr: a text as a QR code in a PNG file, drawn as the QR dialog draws it.

#include <cstdio>
#include <string>

#include "common/FileUtil.h"
#include "frameweaver/cli/CliCommands.h"
#include "frameweaver/server/QrView.h"
#include "platform/text/Cp932.h"

namespace {

// Without --size every module is this many pixels wide, which a phone camera reads easily
// from a screen or from paper; the margin is the standard's quiet zone of four modules.
constexpr int PIXELS_PER_MODULE = 8;
constexpr int QUIET_ZONE_MODULES = 4;
constexpr int MAX_PIXELS = 8192;

bool ParsePixels(const std::string& word, int& value) {
  if (word.empty() || word.size() > 5 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoi(word);
  return value <= MAX_PIXELS;
}

}  // namespace

int RunQrCommand(const CliArgs& args) {
  std::string words[2];
  int positional = 0;
  int size = -1;
  int margin = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--size" || args[i] == "--margin") && i + 1 < args.size()) {
      int& target = args[i] == "--size" ? size : margin;
      if (!ParsePixels(args[++i], target)) return UsageError("qr");
    } else if (positional < 2 && !args[i].starts_with("--")) {
      words[positional++] = args[i];
    } else {
      return UsageError("qr");
    }
  }
  if (positional != 2) return UsageError("qr");
  auto text = platform::Utf8ToCp932(words[0]);
  if (!text) {
    std::fprintf(stderr, "qr: the text has characters code page 932 cannot hold\n");
    return 1;
  }
  auto out = PathArgument(words[1]);
  if (!out) return 1;

  QrEncoder encoder;
  if (text->empty() || !encoder.Encode(QR_LEVEL_M, 0, true, -1, text->data(), static_cast<int>(text->size()))) {
    std::fprintf(stderr, "qr: the text is empty or too long for a QR code of version 40-M; no file written\n");
    return 1;
  }
  int modules = encoder.Size();
  if (size < 0) {
    if (margin < 0) margin = QUIET_ZONE_MODULES * PIXELS_PER_MODULE;
    size = modules * PIXELS_PER_MODULE + 2 * margin;
  } else if (margin < 0) {
    // Four modules of whatever width the given size leaves them.
    margin = QUIET_ZONE_MODULES * size / (modules + 2 * QUIET_ZONE_MODULES);
  }
  if (size - 2 * margin < modules || size > MAX_PIXELS) {
    std::fprintf(stderr, "qr: %d pixels less twice the margin leave less than one pixel per module (%d modules)\n",
                 size, modules);
    return 1;
  }

  QrPicture picture(size, size);
  DrawQrCode(picture, margin, QR_WHITE, *text, encoder);
  auto png = EncodePicturePng(picture);
  if (!png) {
    std::fprintf(stderr, "qr: the PNG file could not be made\n");
    return 1;
  }
  if (!WriteWholeFile(*out, *png)) return 1;
  std::printf("%s: version %d-M, %d x %d modules, %d x %d pixels\n", words[1].c_str(), encoder.Version(), modules,
              modules, size, size);
  return 0;
}
