// The QR view's drawing, the half-block terminal drawing and frameweaver-cli qr, each read
// back by zbarimg.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frameweaver/server/QrTerminal.h"
#include "frameweaver/server/QrView.h"
#include "platform/image/ImageCodec.h"
#include "platform/text/Cp932.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/server/QrTestSupport.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using qr_test::LowerLetters;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempFolder;

// Returns at the first pixel that is not QR_WHITE, so one stray module is enough for false; a
// picture with no pixels at all would pass.
bool AllBackground(const QrPicture& picture) {
  for (uint32_t pixel : picture.pixels) {
    if (pixel != QR_WHITE) return false;
  }
  return true;
}

TEST(QrView, VersionThreeFillsEightyPixelsOfTheDialogView) {
  platform::RecordingUi ui;
  // Set up before the view and, as locals are destroyed in reverse order, still there when the
  // view goes.
  platform::ScopedUi scope(ui);
  QrView view(100, 100, 10);
  std::string address = LowerLetters(30);  // 30 bytes: version 3-M
  view.SetText(address);
  const QrPicture& picture = view.Picture();

  // The box starts inside out, so that the first black pixel sets all four sides. With nothing
  // drawn LEFT stays 100 and RIGHT -1, and the checks below fail.
  int left = 100, right = -1, top = 100, bottom = -1;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (picture.At(x, y) == QR_BLACK) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      } else {
        EXPECT_EQ(picture.At(x, y), QR_WHITE);
      }
    }
  }
  // The finders reach the corners of the 80 x 80 square at (10, 10).
  EXPECT_EQ(left, 10);
  EXPECT_EQ(top, 10);
  // Inclusive: 10 + 80 - 1 = 89. The top right finder reaches this side and the bottom left one
  // the lower side; the fourth corner has no finder.
  EXPECT_EQ(right, 89);
  EXPECT_EQ(bottom, 89);
  EXPECT_TRUE(ui.beeps.empty());

  // Modules of 2 or 3 pixels still read.
  TempFolder dir;
  // Version 3 has 29 modules a side, and 80 / 29 is about 2.76, so module widths cannot all be
  // equal.
  EXPECT_EQ(qr_test::DecodePicture(picture, dir.File("view.png")), address);
}

TEST(QrView, ViewSmallerThanItsMarginsBeepsAndStaysPlain) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  // Two margins of 20 need 40 pixels: the height has 10 left, but the width is 10 short, so there
  // is no square to draw in.
  QrView view(30, 50, 20);
  view.SetText("http://example.com/");
  EXPECT_TRUE(AllBackground(view.Picture()));
  ASSERT_EQ(ui.beeps.size(), 1u);
  EXPECT_EQ(ui.beeps[0].frequencyHz, 1000);
  EXPECT_EQ(ui.beeps[0].durationMs, 200);
}

TEST(QrView, TextThatCannotBeEncodedLeavesThePlainBackground) {
  platform::RecordingUi ui;
  platform::ScopedUi scope(ui);
  QrView view(100, 100, 10);
  // Draws a code first, so that the empty text has something to erase; on a fresh view the check
  // would pass even if SetText("") did nothing.
  view.SetText(LowerLetters(30));
  view.SetText("");
  EXPECT_TRUE(AllBackground(view.Picture()));
  // The view keeps 1023 bytes; a longer text is cut, not refused.
  view.SetText(LowerLetters(2000));
  EXPECT_EQ(view.Text().size(), QR_VIEW_MAX_TEXT);
  EXPECT_FALSE(AllBackground(view.Picture()));
  // Covers all three SetText calls: unlike a view that is too small, neither the empty nor the cut
  // text makes a sound or a message.
  EXPECT_TRUE(ui.beeps.empty());
  EXPECT_TRUE(ui.messages.empty());
}

// Reads the half blocks back into modules, two rows per line.
QrPicture TerminalPicture(const std::string& text, int pixelsPerModule) {
  // Takes the drawing without colours, since an escape sequence would be read as glyphs. Each
  // line, the last included, has to end in a newline: that is what moves AT past the end of the
  // text.
  std::vector<std::vector<int>> rows;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    at = end + 1;
    std::vector<int> upper, lower;
    // The step is left to the body because a space is one byte and a block glyph three bytes of
    // UTF-8.
    for (size_t i = 0; i < line.size();) {
      if (line[i] == ' ') {
        upper.push_back(0);
        lower.push_back(0);
        ++i;
        continue;
      }
      std::string glyph = line.substr(i, 3);
      // 1 is dark. The upper half block (80) gives 1 over 0, the lower one (84) 0 over 1, and the
      // full block (88) is in both tests and gives 1 over 1.
      upper.push_back(glyph == "\xE2\x96\x80" || glyph == "\xE2\x96\x88");
      lower.push_back(glyph == "\xE2\x96\x84" || glyph == "\xE2\x96\x88");
      i += 3;
    }
    rows.push_back(upper);
    rows.push_back(lower);
  }
  // The first row sets the width for all, so the text needs at least one line and lines of equal
  // length.
  int width = static_cast<int>(rows[0].size());
  QrPicture picture(width * pixelsPerModule, static_cast<int>(rows.size()) * pixelsPerModule);
  picture.Fill(QR_WHITE);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (rows[static_cast<size_t>(y / pixelsPerModule)][static_cast<size_t>(x / pixelsPerModule)]) {
        picture.Set(x, y, QR_BLACK);
      }
    }
  }
  return picture;
}

TEST(QrTerminal, HalfBlockDrawingReadsBack) {
  TempFolder dir;
  QrEncoder encoder;
  const std::string address = "http://127.0.0.1:8080/files/5d41402abc4b2a76b9719d911017c592.swf";
  // The length is given as 0 with a NUL-terminated text, yet the whole address is expected back
  // below: 0 does not mean an empty text here.
  ASSERT_TRUE(encoder.Encode(QR_LEVEL_M, 0, true, -1, address.c_str(), 0));
  std::string text = QrTerminalText(encoder, 4, false);
  // Four quiet modules on both sides add 8 rows, and two rows share a line, rounded up: a symbol
  // of 37 modules has 45 rows and takes 23 lines. The sum is odd for QR symbols, so the last line
  // has a half row to spare.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), (encoder.Size() + 8 + 1) / 2);
  EXPECT_EQ(qr_test::DecodePicture(TerminalPicture(text, 4), dir.File("terminal.png")), address);
  // With colours every line is set black on white and put back.
  std::string coloured = QrTerminalText(encoder, 4, true);
  EXPECT_EQ(coloured.rfind("\x1B[30;47m", 0), 0u);
  EXPECT_NE(coloured.find("\x1B[0m\n"), std::string::npos);
}

// frameweaver-cli qr, as a user runs it.
struct CliRun {
  int exitCode;
  std::string output;
};

// The text and the path are quoted, but OPTIONS is not, so that the shell splits it into separate
// arguments. Only standard output is kept.
CliRun RunQr(const std::string& utf8Text, const std::string& png, const std::string& options = "") {
  auto result = RunCommand(std::string(FRAMEWEAVER_CLI) + " qr " + ShellQuote(utf8Text) + " " + ShellQuote(png) + " " +
                           options + " 2>/dev/null");
  return {result.exitCode, result.output};
}

TEST(QrCommand, ZbarimgReadsWhatWeDraw) {
  std::string digits;
  // Steps of 7 run through 0, 7, 4, 1, 8, 5, 2, 9, 6, 3 and start again, so all ten digits occur.
  for (int i = 0; i < 300; ++i) digits += static_cast<char>('0' + (i * 7) % 10);
  std::string long2000;
  for (int i = 0; long2000.size() < 2000; ++i) long2000 += "item" + std::to_string(i) + "=value;";
  long2000.resize(2000);
  const std::string texts[] = {
      "http://127.0.0.1:8080/files/0123456789abcdef0123456789abcdef.3gp",
      digits,
      "ABC123",
      "the quick brown fox jumps over the lazy dog",
      // Kanji mode: hiragana, katakana and kanji of code page 932.
      "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\xAE\xE4\xBF\x9D\xE5\xAD\x98\xE5\x85\x88",
      long2000,
  };
  TempFolder dir;
  for (const std::string& text : texts) {
    // One path serves all texts; the exit code is asserted before reading, so that a failed run is
    // not judged by the code of the text before it.
    std::string png = dir.Path() + "/code.png";
    CliRun run = RunQr(text, png);
    ASSERT_EQ(run.exitCode, 0) << text.substr(0, 40);
    EXPECT_EQ(testing_support::ReadQrCodeFile(png), text) << text.substr(0, 40);
  }
}

TEST(QrEncoder, JapaneseTextIsEncodedAsKanji) {
  const char* katakana = "\x83\x74\x83\x40\x83\x43\x83\x8B";  // four characters
  QrEncoder encoder;
  ASSERT_TRUE(encoder.Encode(QR_LEVEL_M, 0, true, -1, katakana, 0));
  ASSERT_EQ(encoder.Segments().size(), 1u);
  EXPECT_EQ(encoder.Segments()[0].mode, QrMode::Kanji);
  // Mode indicator of 4 bits, character count of 8 bits (kanji in versions 1 to 9), then 13 bits
  // for each two-byte character: 64 in all.
  EXPECT_EQ(encoder.BitCount(), 4 + 8 + 4 * 13);
}

TEST(QrCommand, SizeAndMarginAreHonoured) {
  TempFolder dir;
  std::string png = dir.Path() + "/small.png";
  const std::string text = "http://example.com/a";
  ASSERT_EQ(RunQr(text, png, "--size 120 --margin 12").exitCode, 0);
  auto image = platform::DecodePng(dir.Read("small.png"));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 120);
  EXPECT_EQ(image->height, 120);
  // Pixels lie row by row, so this is (12, 12), the first one inside the margin; (11, 11) below is
  // still margin.
  EXPECT_EQ(image->pixels[12 * 120 + 12], QR_BLACK);  // the top-left finder's corner
  EXPECT_EQ(image->pixels[11 * 120 + 11], QR_WHITE);
  EXPECT_EQ(testing_support::ReadQrCodeFile(png), text);
}

TEST(QrCommand, TooLongOrEmptyTextWritesNoFile) {
  TempFolder dir;
  std::string png = dir.Path() + "/none.png";
  EXPECT_EQ(RunQr(LowerLetters(2332), png).exitCode, 1);  // one byte past version 40-M
  EXPECT_EQ(RunQr("", png).exitCode, 1);
  // Two margins of 5 use up all 10 pixels and leave 0 for the symbol.
  EXPECT_EQ(RunQr("abc", png, "--size 10 --margin 5").exitCode, 1);
  EXPECT_EQ(RunQr("abc", png, "--size many").exitCode, 1);
  // All four runs were given this path, so one check at the end covers them.
  EXPECT_FALSE(dir.Has("none.png"));
}

}  // namespace
