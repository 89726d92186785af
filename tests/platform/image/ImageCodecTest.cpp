/*
 * Checks the image decoders, the encoders and the size reader against outside programs and against
 * headers forged by hand. Pictures made by Gradient or by ffmpeg go through files in a temporary
 * folder to cjpeg, djpeg, ffmpeg or heif-enc, and what those tools write is turned back into a
 * PixelImage for comparison. Lossless formats and plain JPEG decoding must match pixel for pixel,
 * while encoded JPEG and CMYK photos are also held to a mean difference. The remaining tests feed
 * damaged, oversized or mismatched input, which must be refused or at least give a consistent
 * picture. The external tools have to be on the path, since a tool that can't be started fails the
 * test.
 */
#include "platform/image/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/image/ExternalTool.h"
#include "tests/support/CmykJpeg.h"
#include "tests/support/ForgedPictures.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::PixelImage;
using testing_support::RunTool;
using testing_support::TempFolder;

// A smooth picture with some edges, as photos have.
PixelImage Gradient(int32_t width, int32_t height, bool edges = true) {
  // Both sides must be at least 2, because the ramps divide by width - 1 and height - 1. That
  // divisor makes the last column and row reach 255: for a width of 77, x = 76 gives 76 * 255 /
  // 76.
  PixelImage image;
  image.width = width;
  image.height = height;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t red = static_cast<uint32_t>(x * 255 / (width - 1));
      uint32_t green = static_cast<uint32_t>(y * 255 / (height - 1));
      // With edges, blue jumps between 200 and 40 in squares of eight pixels; without them it is a
      // diagonal ramp that stays just below 255.
      uint32_t blue = edges ? ((x / 8 + y / 8) % 2 ? 200 : 40) : static_cast<uint32_t>((x + y) * 255 / (width + height));
      // Red sits in the lowest byte and the high byte stays 0: red 255, green 0 and blue 40 give
      // 0x002800FF. The helpers below rely on this order.
      image.pixels.push_back(blue << 16 | green << 8 | red);
    }
  }
  return image;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Reads a binary PPM (P6, maxval 255) or raw RGB24 of a known size.
PixelImage RgbToImage(const std::vector<uint8_t>& rgb, size_t offset, int32_t width, int32_t height) {
  PixelImage image;
  image.width = width;
  image.height = height;
  // Stops at the expected number of pixels or at the last whole triple, whichever comes first.
  // Short input therefore gives fewer pixels, which a comparison with the full picture notices,
  // and bytes after the picture are ignored.
  for (size_t i = offset; i + 2 < rgb.size() && image.pixels.size() < size_t(width) * size_t(height); i += 3) {
    image.pixels.push_back(uint32_t{rgb[i + 2]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i]);
  }
  return image;
}

PixelImage ReadPpm(const std::vector<uint8_t>& ppm) {
  // The copy gives sscanf a terminated text, and 64 bytes are enough for the short headers read
  // here.
  std::string head(ppm.begin(), ppm.begin() + std::min<size_t>(ppm.size(), 64));
  int width = 0, height = 0, maxval = 0, consumed = 0;
  // %n stores how many characters were read but doesn't count as a result, hence 3. For "P6 77 45
  // 255" with line ends between the lines, consumed is 12; one more byte ends the header, so the
  // pixels start at 13.
  EXPECT_EQ(std::sscanf(head.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &consumed), 3);
  return RgbToImage(ppm, static_cast<size_t>(consumed) + 1, width, height);
}

void WritePpm(const TempFolder& dir, const std::string& name, const PixelImage& image) {
  std::string head = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  std::vector<uint8_t> bytes(head.begin(), head.end());
  // Writes red, green and blue in the order a PPM wants, which is lowest byte first here; the high
  // byte is dropped.
  for (uint32_t p : image.pixels) {
    bytes.push_back(static_cast<uint8_t>(p));
    bytes.push_back(static_cast<uint8_t>(p >> 8));
    bytes.push_back(static_cast<uint8_t>(p >> 16));
  }
  dir.Write(name, bytes);
}

// The average runs over three channels per pixel and leaves out the high byte. Sizes aren't
// compared: the sum stops at the shorter picture but is divided by the pixel count of a, so a must
// not be empty. One pixel that differs by 1 in one channel gives 1/3.
double MeanChannelDifference(const PixelImage& a, const PixelImage& b) {
  double total = 0;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      total += std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF));
    }
  }
  return total / (3.0 * double(a.pixels.size()));
}

TEST(ImageCodecTest, JpegDecodingGivesTheSamePixelsAsDjpeg) {
  TempFolder dir;
  // Neither 77 nor 45 is a multiple of 8, so the last blocks in each direction are only partly
  // shown and the decoder has to crop them.
  WritePpm(dir, "source.ppm", Gradient(77, 45));
  // Layouts a user's camera or editor may produce.
  const std::vector<std::vector<std::string>> variants = {
      {"-quality", "90"},
      {"-quality", "100", "-sample", "1x1"},
      {"-quality", "75", "-sample", "2x1"},
      {"-progressive"},
      {"-grayscale"},
      {"-restart", "1"},
  };
  for (const auto& options : variants) {
    std::vector<std::string> cjpeg = {"cjpeg"};
    cjpeg.insert(cjpeg.end(), options.begin(), options.end());
    cjpeg.insert(cjpeg.end(), {"-outfile", dir.File("v.jpg"), dir.File("source.ppm")});
    ASSERT_EQ(RunTool(cjpeg), 0) << options[0];
    // The -rgb option makes djpeg write three channels for the greyscale variant too; otherwise it
    // would write a PGM, which ReadPpm can't parse.
    ASSERT_EQ(RunTool({"djpeg", "-rgb", "-ppm", "-outfile", dir.File("v.ppm"), dir.File("v.jpg")}), 0);
    auto ours = platform::DecodeJpeg(dir.Read("v.jpg"));
    ASSERT_TRUE(ours) << options[0];
    PixelImage reference = ReadPpm(dir.Read("v.ppm"));
    EXPECT_EQ(ours->width, 77);
    EXPECT_EQ(ours->height, 45);
    EXPECT_EQ(ours->pixels, reference.pixels) << options[0];
  }
}

TEST(ImageCodecTest, EncodedJpegIsReadByDjpegCloseToTheSource) {
  TempFolder dir;
  // Without the hard blue edges, so that the loss stays small enough for the bound of 1.0 below.
  PixelImage source = Gradient(240, 320, false);
  auto jpeg = platform::EncodeJpeg(source.pixels, source.width, source.height, 100);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(platform::SniffImageFormat(*jpeg), platform::ImageFormat::Jpeg);
  dir.Write("out.jpg", *jpeg);
  ASSERT_EQ(RunTool({"djpeg", "-ppm", "-outfile", dir.File("out.ppm"), dir.File("out.jpg")}), 0);
  PixelImage decoded = ReadPpm(dir.Read("out.ppm"));
  ASSERT_EQ(decoded.pixels.size(), source.pixels.size());
  EXPECT_LT(MeanChannelDifference(decoded, source), 1.0);
  // The high byte of a pixel (transparency in the raster images) does not reach the file.
  PixelImage marked = source;
  for (uint32_t& p : marked.pixels) p |= 0xFF000000;
  // Compares the files byte for byte, so the encoder must also give the same output for the same
  // picture each time.
  EXPECT_EQ(platform::EncodeJpeg(marked.pixels, marked.width, marked.height, 100), jpeg);
}

TEST(ImageCodecTest, CmykPhotosComeOutAsRgbAsDjpegAndFfmpegShowThem) {
  using testing_support::CmykCoding;
  TempFolder dir;
  PixelImage source = Gradient(64, 48, false);
  struct Case {
    const char* name;
    CmykCoding coding;
    bool readersAgree;  // djpeg and ffmpeg take four components as Adobe writes them
  };
  const Case cases[] = {
      {"Adobe CMYK", CmykCoding::AdobeCmyk, true},
      {"Adobe YCCK", CmykCoding::AdobeYcck, true},
      {"CMYK without the Adobe marker", CmykCoding::PlainCmyk, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> jpeg = testing_support::EncodeCmykJpeg(source.pixels, 64, 48, c.coding, 95);
    EXPECT_TRUE(platform::IsCmykJpeg(jpeg)) << c.name;
    std::string why;
    auto ours = platform::DecodeImage(jpeg, &why);
    ASSERT_TRUE(ours) << c.name << ": " << why;
    ASSERT_EQ(ours->pixels.size(), source.pixels.size());
    EXPECT_LT(MeanChannelDifference(*ours, source), 3.0) << c.name;
    // Without the marker, the other readers may take the ink values the other way round, so this
    // case is held to the source only.
    if (!c.readersAgree) continue;
    dir.Write("cmyk.jpg", jpeg);
    ASSERT_EQ(RunTool({"djpeg", "-ppm", "-outfile", dir.File("djpeg.ppm"), dir.File("cmyk.jpg")}), 0) << c.name;
    EXPECT_EQ(ours->pixels, ReadPpm(dir.Read("djpeg.ppm")).pixels) << c.name;
    ASSERT_EQ(RunTool({"ffmpeg", "-y", "-v", "error", "-i", dir.File("cmyk.jpg"), "-f", "rawvideo", "-pix_fmt",
                       "rgb24", dir.File("ffmpeg.rgb")}),
              0)
        << c.name;
    // ffmpeg has its own transform, chroma upsampling and colour conversion: JPEG noise apart.
    EXPECT_LT(MeanChannelDifference(*ours, RgbToImage(dir.Read("ffmpeg.rgb"), 0, 64, 48)), 2.0) << c.name;
  }
  // The counterpart: an ordinary three-channel JPEG must not be taken for CMYK.
  EXPECT_FALSE(platform::IsCmykJpeg(*platform::EncodeJpeg(source.pixels, 64, 48, 90)));
}

// The ending of file makes ffmpeg choose the format, and pixelFormat sets how the pixels are
// stored in it.
struct FfmpegCase {
  const char* file;
  const char* pixelFormat;
};

TEST(ImageCodecTest, PngGifAndBmpDecodeAsFfmpegDecodesThem) {
  TempFolder dir;
  const FfmpegCase cases[] = {
      {"rgb.png", "rgb24"},    {"rgba.png", "rgba"},     {"grey.png", "gray"},
      {"pal.png", "pal8"},     {"deep.png", "rgb48be"},  {"pal.gif", "pal8"},
      {"rgb.bmp", "bgr24"},    {"bgra.bmp", "bgra"},     {"555.bmp", "rgb555le"},
      {"pal.bmp", "pal8"},     {"mono.bmp", "monob"},
  };
  for (const FfmpegCase& c : cases) {
    // The odd width makes BMP rows need padding to a multiple of four bytes: 37 pixels of three
    // bytes are 111, stored as 112, and 37 single bits take 5 bytes, stored as 8.
    ASSERT_EQ(RunTool({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=37x21",
                       "-frames:v", "1", "-pix_fmt", c.pixelFormat, dir.File(c.file)}),
              0)
        << c.file;
    // The reference is read back from the same file and not from the test source, so colours lost
    // to a palette or to 15 bits are lost on both sides and the pixels can match exactly.
    ASSERT_EQ(RunTool({"ffmpeg", "-y", "-v", "error", "-i", dir.File(c.file), "-f", "rawvideo",
                       "-pix_fmt", "rgb24", dir.File("ref.rgb")}),
              0);
    std::string why;
    auto ours = platform::DecodeImage(dir.Read(c.file), &why);
    ASSERT_TRUE(ours) << c.file << ": " << why;
    EXPECT_EQ(ours->width, 37);
    EXPECT_EQ(ours->height, 21);
    EXPECT_EQ(ours->pixels, RgbToImage(dir.Read("ref.rgb"), 0, 37, 21).pixels) << c.file;
    auto size = platform::ReadImageSize(dir.Read(c.file));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 37);
    EXPECT_EQ(size->height, 21);
  }
}

TEST(ImageCodecTest, TransparentPngPixelsComeOutWhite) {
  TempFolder dir;
  ASSERT_EQ(RunTool({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "color=c=red@0.0:size=4x4,format=rgba",
                     "-frames:v", "1", "-pix_fmt", "rgba", dir.File("clear.png")}),
            0);
  auto image = platform::DecodePng(dir.Read("clear.png"));
  ASSERT_TRUE(image);
  // The file stores red with an alpha of 0. A decoder that merely dropped the alpha would return
  // red, so white shows that the pixels are blended onto a white ground; the high byte is 0 in the
  // result.
  EXPECT_EQ(image->pixels, std::vector<uint32_t>(16, 0x00FFFFFF));
}

TEST(ImageCodecTest, DamagedFilesGiveNothingAndAReason) {
  PixelImage source = Gradient(64, 64);
  auto jpeg = *platform::EncodeJpeg(source.pixels, 64, 64, 90);
  std::vector<uint8_t> halfJpeg(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
  // SOF0 of our own encoder: the height and width follow its length and precision.
  std::vector<uint8_t> hugeJpeg = jpeg;
  for (size_t i = 0; i + 8 < hugeJpeg.size(); ++i) {
    if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
      // Counted from the marker, the length is at 2, the precision at 4, the height at 5 and the
      // width at 7. Only the high bytes change, so 64 (0x0040) becomes 0xFF40, which is 65344, in
      // both directions.
      hugeJpeg[i + 5] = hugeJpeg[i + 7] = 0xFF;
      break;
    }
  }
  std::vector<uint8_t> bmp = Bytes("BM");
  bmp.resize(54, 0);
  // Little-endian header fields: where the pixels start (10), the size of the info header (14),
  // the width (18), the height (22) and the bits per pixel (28). The pixels would start at byte
  // 54, exactly where the file ends.
  bmp[10] = 54;
  bmp[14] = 40;
  bmp[18] = bmp[19] = bmp[20] = 0x7F;   // a width near 2^31
  bmp[22] = 2;
  bmp[28] = 24;
  std::vector<uint8_t> gif = Bytes("GIF89a");
  // Six bytes of signature and seven of screen description, all zero, with no image block after
  // them.
  gif.resize(13, 0);
  // An unknown chunk before the header chunk, which the standard puts first; its data reads
  // as a size of 256 x 1 where a reader takes the header's place for granted.
  auto png = *platform::EncodePng(std::vector<uint32_t>(4, 0x808080), 2, 2);
  // A length of 13, the type, 13 bytes of data and a four-byte checksum. The small first letter
  // marks the chunk as one a reader may skip, so the file has to be refused for the order of its
  // chunks.
  const uint8_t unknownChunk[] = {0, 0, 0, 13, 'd', 'I', 'D', 'A', 0, 0, 1, 0, 0, 0, 0, 1, 8, 2, 0, 0, 0, 0, 0, 0, 0};
  // The first eight bytes are the PNG signature, which must stay in front; the extra chunk goes
  // between it and the real header.
  std::vector<uint8_t> lateHeader(png.begin(), png.begin() + 8);
  lateHeader.insert(lateHeader.end(), std::begin(unknownChunk), std::end(unknownChunk));
  lateHeader.insert(lateHeader.end(), png.begin() + 8, png.end());
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"text", Bytes("hello, this is not a picture")},
      {"truncated JPEG", halfJpeg},
      {"JPEG header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 2)},
      {"JPEG of 65535 x 65535", hugeJpeg},
      {"BMP of a huge width", bmp},
      {"GIF without a picture", gif},
      {"PNG signature only", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
      {"PNG whose header chunk is not first", lateHeader},
  };
  for (const auto& [name, bytes] : cases) {
    std::string why;
    EXPECT_FALSE(platform::DecodeImage(bytes, &why)) << name;
    EXPECT_FALSE(why.empty()) << name;
  }
  EXPECT_FALSE(platform::ReadImageSize(Bytes("plain text")));
  EXPECT_FALSE(platform::ReadImageSize(lateHeader));
  ASSERT_TRUE(platform::DecodeImage(png));  // the same picture with its header first
  auto size = platform::ReadImageSize(jpeg);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 64);
}

// A colour table or pixels that a header places past the end of the file are never read.
TEST(ImageCodecTest, BmpHeadersThatRunPastTheFileAreRefused) {
  // The first header is longer than its file. The second would fit by itself, but after the 14
  // bytes of file header it ends at 1038, past 1030. The third has the usual 40 bytes in a file
  // cut short.
  for (auto [headerSize, fileSize] : {std::pair<uint32_t, size_t>{1000, 502}, {1024, 1030}, {40, 300}}) {
    std::string why;
    auto bytes = testing_support::BmpWithHeaderSize(headerSize, fileSize);
    EXPECT_FALSE(platform::DecodeImage(bytes, &why)) << headerSize << " in " << fileSize;
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(platform::ReadImageSize(bytes));
  }
  // The same 40-byte header is accepted in 502 bytes, so the 300-byte file above is refused for
  // its length alone.
  auto sane = platform::DecodeImage(testing_support::BmpWithHeaderSize(40, 502));
  ASSERT_TRUE(sane);
  EXPECT_EQ(sane->pixels, std::vector<uint32_t>(400, 0x111111));
}

// A header of a few dozen bytes that asks for more pixels than the limit is refused before
// any pixel memory is taken, by the decoder and by the size reader alike; one within the
// limit has its size read from the header alone.
TEST(ImageCodecTest, PicturesOverTheLimitAreRefusedFromTheirHeader) {
  auto jpegOfSize = [](uint16_t width, uint16_t height) {
    // Starts from a real 8 x 8 JPEG and changes only the size in its header, high byte first: 4097
    // is stored as 0x10, 0x01. The picture data still belongs to the small one, which is enough
    // for tests of the header.
    auto jpeg = *platform::EncodeJpeg(std::vector<uint32_t>(64, 0), 8, 8, 90);
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
      if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
        jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
        jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
        break;
      }
    }
    return jpeg;
  };
  // A lossless WebP header: signature 0x2F, then width - 1 and height - 1 in 14 bits each.
  auto webpOfSize = [](uint32_t width, uint32_t height) {
    // For 300 x 200 this is 299 | 199 << 14 = 0x31C12B, stored lowest byte first. 16384 is the
    // largest side that 14 bits can hold.
    uint32_t bits = (width - 1) | (height - 1) << 14;
    // The 18 counts what follows it: four bytes of "WEBP", eight of chunk header, five of data and
    // one that pads the chunk to an even length.
    return std::vector<uint8_t>{'R', 'I', 'F', 'F', 18, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 5, 0, 0, 0,
                                0x2F, uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24), 0};
  };
  // A real HEIC of 16 x 16 from heif-enc whose image spatial extents ("ispe") are forged.
  testing_support::TempFolder folder;
  folder.Write("small.png", *platform::EncodePng(std::vector<uint32_t>(256, 0x808080), 16, 16));
  ASSERT_EQ(testing_support::RunTool({"heif-enc", "-o", testing_support::NativeOf(folder.File("small.heic")),
                                      testing_support::NativeOf(folder.File("small.png"))}),
            0);
  auto heifOfSize = [&](uint32_t width, uint32_t height) {
    std::vector<uint8_t> heif = folder.Read("small.heic");
    // There is no break after a match, so each such box in the file gets the forged size. The
    // bound leaves room for the 16 bytes from the type to the end of the height.
    for (size_t i = 0; i + 16 <= heif.size(); ++i) {
      if (std::string(heif.begin() + long(i), heif.begin() + long(i) + 4) != "ispe") continue;
      for (int b = 0; b < 4; ++b) {  // after the version and flags: width, height (big-endian)
        heif[i + 8 + size_t(b)] = uint8_t(width >> (24 - 8 * b));
        heif[i + 12 + size_t(b)] = uint8_t(height >> (24 - 8 * b));
      }
    }
    return heif;
  };
  const uint16_t over = 4096 + 1;  // 8192 x 4097 is one row more than the limit
  // Multiplied in 64 bits, and asserted so that a raised limit fails here and not in a confusing
  // way in the cases below.
  ASSERT_GT(int64_t{8192} * over, platform::MAX_IMAGE_PIXELS);
  // Besides sizes just over the limit there are extreme ones whose product overflows: 65535 x
  // 65535 doesn't fit in a signed 32-bit number, and 100000 x 100000 not even in an unsigned one.
  // A negative BMP height means rows stored from the top, so its magnitude has to be checked.
  const std::pair<const char*, std::vector<uint8_t>> tooLarge[] = {
      {"GIF", testing_support::GifOfSize(8192, over)},
      {"GIF of 65535 x 65535", testing_support::GifOfSize(65535, 65535)},
      {"PNG", testing_support::PngOfSize(8192, over)},
      {"PNG of 100000 x 100000", testing_support::PngOfSize(100000, 100000)},
      {"BMP", testing_support::BmpOfSize(8192, over)},
      {"top-down BMP", testing_support::BmpOfSize(8192, -over)},
      {"JPEG", jpegOfSize(8192, over)},
      {"WebP", webpOfSize(8192, over)},
      {"WebP of 16384 x 16384", webpOfSize(16384, 16384)},
      {"HEIF", heifOfSize(8192, over)},
  };
  for (const auto& [label, bytes] : tooLarge) {
    std::string why;
    EXPECT_FALSE(platform::DecodeImage(bytes, &why)) << label;
    // The forged files lack the pixels they promise and would fail later anyway; the word in the
    // reason shows that the limit stopped them.
    EXPECT_NE(why.find("large"), std::string::npos) << label << ": " << why;
    EXPECT_FALSE(platform::ReadImageSize(bytes)) << label;
  }
  auto bmp = testing_support::BmpOfSize(300, 200);
  // A row of 300 pixels at three bytes is 900 bytes, already a multiple of four, so no padding is
  // added.
  bmp.resize(bmp.size() + 900 * 200);  // its rows, which a BMP must hold to have a size
  for (const auto& bytes : {testing_support::GifOfSize(300, 200), testing_support::PngOfSize(300, 200), bmp,
                            jpegOfSize(300, 200), webpOfSize(300, 200), heifOfSize(300, 200)}) {
    auto size = platform::ReadImageSize(bytes);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 300);
    EXPECT_EQ(size->height, 200);
  }
}

// A big photo drawn small is decoded at the smallest DCT scale (1/8, 1/4, 1/2) whose size still
// covers what is drawn, and at full size when no scale does.
TEST(ImageCodecTest, JpegIsDecodedAtTheSmallestScaleThatCoversTheDrawnSize) {
  auto jpeg = *platform::EncodeJpeg(std::vector<uint32_t>(160 * 120, 0x336699), 160, 120, 90);
  // The scaled sizes are 20 x 15, 40 x 30 and 80 x 60, and both sides must be covered. Asking for
  // 21 x 15 or 20 x 16 rules out 1/8 and gives 40 x 30; 81 x 60 is one column too wide for 1/2 and
  // gives the full size. A request of 0 x 0 also means full size, and 300 x 10 shows that nothing
  // is enlarged.
  const struct {
    platform::ImageSize atLeast, decoded;
  } CASES[] = {
      {{0, 0}, {160, 120}},   {{20, 15}, {20, 15}},  {{21, 15}, {40, 30}},    {{20, 16}, {40, 30}},
      {{80, 60}, {80, 60}},   {{81, 60}, {160, 120}}, {{300, 10}, {160, 120}},
  };
  for (const auto& c : CASES) {
    auto image = platform::DecodeJpegAtLeast(jpeg, c.atLeast);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.decoded.width) << c.atLeast.width << " x " << c.atLeast.height;
    EXPECT_EQ(image->height, c.decoded.height) << c.atLeast.width << " x " << c.atLeast.height;
    EXPECT_EQ(image->pixels.size(), size_t(image->width) * size_t(image->height));
    // The low byte of 0x336699 is red, 0x99; the margin of 3 allows for JPEG loss.
    EXPECT_NEAR(int(image->pixels[image->pixels.size() / 2] & 0xFF), 0x99, 3);
  }
}

TEST(ImageCodecTest, RandomlyDamagedFilesAreReadSafely) {
  TempFolder dir;
  for (const char* name : {"d.png", "d.gif", "d.bmp"}) {
    ASSERT_EQ(RunTool({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=24x16", "-frames:v", "1",
                       dir.File(name)}),
              0);
  }
  PixelImage source = Gradient(24, 16);
  std::vector<std::vector<uint8_t>> files = {*platform::EncodeJpeg(source.pixels, 24, 16, 80), dir.Read("d.png"),
                                             dir.Read("d.gif"), dir.Read("d.bmp")};
  // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
  uint32_t state = 2024;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after very few steps, so they are dropped.
    return state >> 8;
  };
  for (const auto& file : files) {
    for (int round = 0; round < 300; ++round) {
      std::vector<uint8_t> damaged = file;
      int changes = 1 + int(next() % 4);
      for (int i = 0; i < changes; ++i) damaged[next() % damaged.size()] = uint8_t(next());
      // Every third round also cuts the file, to anything from nothing up to one byte less than
      // its full length.
      if (round % 3 == 0) damaged.resize(next() % damaged.size());
      // Anything may come back, but only a picture of the size it says.
      if (auto image = platform::DecodeImage(damaged)) {
        EXPECT_EQ(image->pixels.size(), size_t(image->width) * size_t(image->height));
      }
      // The result doesn't matter; the call is here to show that damaged input doesn't crash the
      // size reader.
      platform::ReadImageSize(damaged);
    }
  }
}

TEST(ImageCodecTest, EncoderRefusesSizesThatDoNotMatchThePixels) {
  std::vector<uint32_t> pixels(10, 0);
  // Ten pixels can't fill 3 x 4 = 12.
  EXPECT_FALSE(platform::EncodeJpeg(pixels, 3, 4, 100));
  // Here the count does match, 0 for 0 x 0, so an empty picture has to be refused on its own
  // account.
  EXPECT_FALSE(platform::EncodeJpeg({}, 0, 0, 100));
}

}  // namespace
