// What the player draws from hand-made movies: the display-list rules, matrices, colour
// transforms, solid and bitmap fills, JPEG tables, compressed movies and device text.

#include <gtest/gtest.h>

#include <functional>

#include "frameweaver/swfplayer/SwfPlayer.h"
#include "platform/image/ImageCodec.h"
#include "tests/frameweaver/swfplayer/MovieWriter.h"

namespace {

using namespace swfplayer_test;

// Colours are 0xBBGGRR, with red in the lowest byte.
constexpr uint32_t WHITE = 0xFFFFFF, RED = 0x0000FF, GREEN = 0x00FF00, BLUE = 0xFF0000;

// Fill colours carry alpha in the top byte, here fully opaque.
const Fill RED_FILL{0x00, 0xFF0000FF};
const Fill BLUE_FILL{0x00, 0xFFFF0000};

struct Probe {
  int32_t x, y;
  uint32_t colour;
};

struct Case {
  const char* name;
  // Adds the tags between the background and the final ShowFrame, both of which Check supplies. A
  // case calls ShowFrame itself only when it needs an earlier frame.
  std::function<void(MovieWriter&)> tags;
  std::vector<Probe> probes;  // on the last frame
};

// The largest difference in any one channel, not a sum; the top byte is ignored. 0x7F7FFF and
// 0x8080FF are 1 apart.
int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8) d = std::max(d, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return d;
}

// Returns null after recording a failure when the movie does not open, so callers must test the
// result before they use it.
std::unique_ptr<SwfPlayer> Play(const Bytes& movie) {
  std::string why;
  auto player = SwfPlayer::FromBytes(movie, &why);
  EXPECT_TRUE(player) << why;
  if (player) player->GotoFrame(player->TotalFrames() - 1);
  return player;
}

void Check(const Case& c, bool compressed) {
  MovieWriter movie(40, 30);
  movie.Background(WHITE);
  c.tags(movie);
  movie.ShowFrame();
  auto player = Play(movie.Finish(compressed));
  // ASSERT leaves only this function, so the caller's loop still goes on to its remaining cases.
  ASSERT_TRUE(player) << c.name;
  const auto& picture = player->Picture();
  for (const Probe& p : c.probes) {
    uint32_t got = picture.pixels[static_cast<size_t>(p.y * picture.width + p.x)];
    // Two levels of slack absorb the rounding of blends and colour transforms.
    EXPECT_LE(Distance(got, p.colour), 2) << c.name << (compressed ? " (CWS)" : "") << " at " << p.x << "," << p.y
                                          << std::hex << ": got " << got << ", want " << p.colour;
  }
}

TEST(PlayerDrawingTest, DisplayListMatricesAndColourTransforms) {
  // 400 twips are 20 pixels, so a shape that covered x 0 to 10 covers 20 to 30.
  Matrix at20{1, 1, 0, 0, 400, 0};
  Matrix doubled{2, 2, 0, 0, 0, 0};
  // 90 degrees: x' = -y + 20 px, y' = x.
  Matrix turned{0, 0, 1, -1, 400, 0};
  // On opaque red this gives red 255 * 128 / 256 = 127, green 100 and alpha 127. Over white, about
  // half of each remains: red 191, green 178 and blue 128, which is the 0x80B2BF expected below.
  ColorTransform tinted;
  tinted.mult[0] = 128;
  tinted.add[1] = 100;
  tinted.mult[3] = 128;
  // The turned 10 x 4 rectangle covers x 16 to 20 and y 0 to 10: the probe at 18,8 comes from the
  // shape's point 8,2, and the three white probes lie just outside the right, left and bottom
  // edges. In the removal case, the bytes 1, 0, 2, 0 name character 1 on depth 2, since
  // RemoveObject carries both.
  const std::vector<Case> cases = {
      {"a placement without Move on a taken depth is ignored",
       [](MovieWriter& m) { m.RectangleShape(1, 1, 0, 0, 10, 10, RED_FILL).RectangleShape(2, 2, 0, 0, 10, 10, BLUE_FILL).Place2(1, 1, nullptr, nullptr).Place2(1, 2, nullptr, nullptr); },
       {{5, 5, RED}}},
      {"Move with a character replaces the one on the depth",
       [](MovieWriter& m) { m.RectangleShape(1, 1, 0, 0, 10, 10, RED_FILL).RectangleShape(2, 2, 0, 0, 10, 10, BLUE_FILL).Place2(1, 1, nullptr, nullptr).Place2(1, 2, nullptr, nullptr, true); },
       {{5, 5, BLUE}}},
      {"Move without a character moves it in a later frame",
       [&](MovieWriter& m) { m.RectangleShape(1, 1, 0, 0, 10, 10, RED_FILL).Place2(1, 1, nullptr, nullptr).ShowFrame().Place2(1, -1, &at20, nullptr, true); },
       {{25, 5, RED}, {5, 5, WHITE}}},
      {"RemoveObject2 and RemoveObject empty their depths",
       [](MovieWriter& m) { m.RectangleShape(1, 1, 0, 0, 10, 10, RED_FILL).Place2(1, 1, nullptr, nullptr).Place2(2, 1, nullptr, nullptr).Remove2(1).Tag(5, {1, 0, 2, 0}); },
       {{5, 5, WHITE}}},
      {"higher depths are drawn over lower ones",
       [](MovieWriter& m) { m.RectangleShape(1, 1, 0, 0, 10, 10, RED_FILL).RectangleShape(2, 2, 0, 0, 10, 10, BLUE_FILL).Place2(7, 2, nullptr, nullptr).Place2(3, 1, nullptr, nullptr); },
       {{5, 5, BLUE}}},
      {"PlaceObject with a colour transform without alpha",
       [](MovieWriter& m) {
         ColorTransform redToBlue;
         // Red times 0 plus 255 added to blue turns the red fill into pure blue, so the probe
         // fails if either kind of term is ignored.
         redToBlue.mult[0] = 0;
         redToBlue.add[2] = 255;
         // Character 1 on depth 4, both little-endian. This tag has no flags to announce its
         // fields, so even an identity matrix has to be written before the transform.
         Bytes body = {1, 0, 4, 0};
         Bytes matrix = MatrixRecord({});
         Bytes transform = ColorTransformRecord(redToBlue, false);
         body.insert(body.end(), matrix.begin(), matrix.end());
         body.insert(body.end(), transform.begin(), transform.end());
         m.RectangleShape(1, 1, 0, 0, 10, 10, RED_FILL).Tag(4, body);
       },
       {{5, 5, BLUE}}},
      {"multiply and add terms with alpha, blended over the background",
       [&](MovieWriter& m) { m.RectangleShape(1, 1, 0, 0, 10, 10, RED_FILL).Place2(1, 1, nullptr, &tinted); },
       {{5, 5, 0x80B2BF}}},
      {"a scaled placement", [&](MovieWriter& m) { m.RectangleShape(1, 1, 0, 0, 10, 10, RED_FILL).Place2(1, 1, &doubled, nullptr); },
       {{15, 15, RED}, {25, 5, WHITE}}},
      {"a rotated placement", [&](MovieWriter& m) { m.RectangleShape(1, 1, 0, 0, 10, 4, RED_FILL).Place2(1, 1, &turned, nullptr); },
       {{18, 8, RED}, {21, 2, WHITE}, {14, 2, WHITE}, {18, 11, WHITE}}},
      {"DefineShape3 with a translucent solid fill",
       [](MovieWriter& m) { m.RectangleShape(1, 3, 0, 0, 10, 10, Fill{0x00, 0x800000FF}).Place2(1, 1, nullptr, nullptr); },
       {{5, 5, 0x7F7FFF}}},
  };
  for (const Case& c : cases) {
    Check(c, false);
    // The compressed form must give the same picture, so every case runs through both.
    Check(c, true);
  }
}

TEST(PlayerDrawingTest, BitmapFills) {
  // A 2 x 2 bitmap: red, green / blue, white.
  const std::vector<uint32_t> quad = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  auto withBitmap = [&](Fill fill, bool alpha = false, std::vector<uint32_t> pixels = {}) {
    // The returned lambda runs after withBitmap has returned, so it must hold copies of fill and
    // pixels; references to them would dangle.
    return [=](MovieWriter& m) {
      m.Lossless(1, 2, 2, pixels.empty() ? quad : pixels, alpha).RectangleShape(2, 2, 0, 0, 8, 8, fill).Place2(1, 2, nullptr, nullptr);
    };
  };
  const std::vector<Case> cases = {
      {"a repeating fill tiles the bitmap", withBitmap({0x40, 0, 1}), {{2, 0, RED}, {3, 0, GREEN}, {2, 3, BLUE}, {7, 7, WHITE}}},
      {"a clipped fill runs the edge pixels on", withBitmap({0x41, 0, 1}), {{5, 0, GREEN}, {0, 5, BLUE}, {6, 6, WHITE}}},
      {"the fill's matrix scales the bitmap", withBitmap({0x41, 0, 1, 40}), {{1, 1, RED}, {2, 0, GREEN}, {1, 3, BLUE}}},
      {"the fill's matrix moves the bitmap", withBitmap({0x43, 0, 1, 20, 60, 0}), {{3, 0, RED}, {4, 0, GREEN}, {0, 0, RED}}},
      {"DefineBitsLossless2 alpha over the background", withBitmap({0x41, 0, 1}, true, {0x800000FF, 0x800000FF, 0x800000FF, 0x800000FF}),
       {{1, 1, 0x7F7FFF}}},
      {"a fill whose bitmap is not defined draws nothing",
       [](MovieWriter& m) { m.RectangleShape(2, 2, 0, 0, 8, 8, {0x41, 0, 9}).Place2(1, 2, nullptr, nullptr); },
       {{1, 1, WHITE}}},
      {"a fill naming a shape instead of a bitmap draws nothing",
       [](MovieWriter& m) { m.RectangleShape(2, 2, 0, 0, 8, 8, {0x41, 0, 2}).Place2(1, 2, nullptr, nullptr); },
       {{1, 1, WHITE}}},
  };
  for (const Case& c : cases) Check(c, false);
}

// A JPEG split as old writers store it: the tables in JPEGTables, the rest in DefineBits.
TEST(PlayerDrawingTest, DefineBitsWithJpegTables) {
  // A single flat colour survives JPEG compression almost unchanged, so the probe can keep the
  // usual tolerance.
  std::vector<uint32_t> pixels(16 * 16, 0x2080E0);
  Bytes jpeg = platform::EncodeJpeg(pixels, 16, 16, 90).value();
  // Each half is a JPEG stream of its own and needs its own start marker; the walk then begins
  // after the original's.
  Bytes tables = {0xFF, 0xD8}, image = {0xFF, 0xD8};
  size_t i = 2;
  // Goes segment by segment up to the start of scan, 0xDA. Compressed data follows that marker,
  // which cannot be walked by segment lengths.
  while (i + 4 <= jpeg.size() && jpeg[i + 1] != 0xDA) {
    // The big-endian length counts its own two bytes but not the marker's two. A length of 0x0043
    // is 67, so the whole segment is 69 bytes and the next one starts 69 further on.
    size_t length = size_t{jpeg[i + 2]} << 8 | jpeg[i + 3];
    // Quantization tables (0xDB) and Huffman tables (0xC4) go to the shared tables, everything
    // else stays with the image.
    Bytes& to = jpeg[i + 1] == 0xDB || jpeg[i + 1] == 0xC4 ? tables : image;
    to.insert(to.end(), jpeg.begin() + long(i), jpeg.begin() + long(i + 2 + length));
    i += 2 + length;
  }
  // Makes sure tables really were moved out; otherwise the image could decode by itself and the
  // test would show nothing.
  ASSERT_GT(tables.size(), 100u);
  // Only the tables need an end marker added, as the image takes the original's along with its
  // scan data.
  tables.insert(tables.end(), {0xFF, 0xD9});
  image.insert(image.end(), jpeg.begin() + long(i), jpeg.end());
  // Character id 5, the bitmap that the fill below names.
  Bytes defineBits = {5, 0};
  defineBits.insert(defineBits.end(), image.begin(), image.end());
  Check({"DefineBits after JPEGTables",
         [&](MovieWriter& m) { m.Tag(8, tables, true).Tag(6, defineBits, true).RectangleShape(2, 2, 0, 0, 16, 16, {0x41, 0, 5}).Place2(1, 2, nullptr, nullptr); },
         {{8, 8, 0x2080E0}, {20, 20, WHITE}}},
        false);
}

// The ink of a picture: pixels far from white, and the runs of inked columns.
struct Ink {
  int pixels = 0;
  int columnRuns = 0;
};
// Works column by column, so that a gap between characters shows as a column without ink. A glyph
// with an empty column inside it would count as two runs. The threshold of 100 leaves out faint,
// smoothed edges.
Ink InkOf(const platform::PixelImage& picture) {
  Ink ink;
  bool inRun = false;
  for (int32_t x = 0; x < picture.width; ++x) {
    bool inked = false;
    for (int32_t y = 0; y < picture.height; ++y) {
      if (Distance(picture.pixels[static_cast<size_t>(y * picture.width + x)], WHITE) > 100) {
        ++ink.pixels;
        inked = true;
      }
    }
    if (inked && !inRun) ++ink.columnRuns;
    inRun = inked;
  }
  return ink;
}

platform::PixelImage DrawText(int version, bool shiftJis, const std::string& bytes) {
  MovieWriter movie(200, 40, version);
  // 480 twips make the text 24 pixels high, and 0x800000 is navy, with blue in the top byte of the
  // three.
  movie.Background(WHITE).Text(1, 2, shiftJis, bytes, 200, 480, 0x800000).Place2(1, 2, nullptr, nullptr).ShowFrame();
  auto player = Play(movie.Finish());
  return player ? player->Picture() : platform::PixelImage{};
}

TEST(PlayerDrawingTest, JapaneseTextIsDrawnAsGlyphsOfItsEncoding) {
  // "日本語" in code page 932 under a Shift-JIS font (version 5), and in UTF-8 (version 6).
  auto cp932 = DrawText(5, true, "\x93\xfa\x96\x7b\x8c\xea");
  auto utf8 = DrawText(6, false, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
  Ink ink = InkOf(cp932);
  EXPECT_EQ(ink.columnRuns, 3);  // three characters side by side, each 24 pixels high
  // The ink checks also give the comparison below its meaning, since two blank pictures would be
  // equal as well.
  EXPECT_GT(ink.pixels, 3 * 100);
  EXPECT_TRUE(cp932.pixels == utf8.pixels);
  // The same bytes under a font without the flag are six Latin-1 characters.
  auto latin = DrawText(5, false, "\x93\xfa\x96\x7b\x8c\xea");
  EXPECT_FALSE(latin.pixels == cp932.pixels);
  // The text's colour: the darkest ink is its navy.
  uint32_t darkest = WHITE;
  for (uint32_t p : cp932.pixels) {
    // Green weighs 256 times as much as red or blue here, so this finds the pixel with the least
    // green first. Navy scores 128 and white 65790; a black pixel would score 0, be chosen, and
    // fail the colour check.
    if ((p & 0xFFFF) + (p >> 16 & 0xFF) < (darkest & 0xFFFF) + (darkest >> 16 & 0xFF)) darkest = p;
  }
  EXPECT_LE(Distance(darkest, 0x800000), 8);
}

}  // namespace
