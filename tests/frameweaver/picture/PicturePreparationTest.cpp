/*
 * Checks the path from a picture file to the JPEG placed on a stage: loading by file name,
 * fitting, anchoring, encoding, and the offer to convert other formats to JPEG. Test pictures are
 * made in a temporary folder, some by external tools, and a recording user interface supplies
 * scripted answers and keeps the messages, questions and dialogs for comparison. StagePictureOf
 * joins loading, fitting and encoding, and still returns a picture when the file is unusable.
 * Since JPEG is lossy, decoded colours are compared with a tolerance, while BMP pixels must match
 * exactly.
 */
#include "frameweaver/picture/PicturePreparation.h"

#include <gtest/gtest.h>

#include "common/GeneralError.h"
#include "common/PathUtil.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/swf/SwfTestSupport.h"
#include "tests/platform/image/ExternalTool.h"
#include "tests/support/CmykJpeg.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::RunTool;
using testing_support::TempFolder;

const std::string NOT_LOADED = PICTURE_NOT_LOADED_MESSAGE;

// ui_ must be declared before scope_, which refers to it. dir_ holds the test pictures; program_
// is given to no call and serves only to show that nothing is written there.
class PicturePreparationTest : public ::testing::Test {
 protected:
  // Decodes a prepared picture, as the frame renderer does.
  static platform::PixelImage Decoded(const StagePicture& prepared) {
    // A failed decode is reported but yields an empty image, so callers must check the pixel count
    // before looping over pixels, or the loop would pass without testing anything.
    auto image = platform::DecodeJpeg(prepared.jpeg);
    EXPECT_TRUE(image);
    return image.value_or(platform::PixelImage{});
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
  TempFolder program_;
};

// Compares the three low bytes separately and ignores the top one. The bytes are widened to int
// before subtracting, so a negative difference does not wrap. With tolerance 3, 0x00FF8000 and
// 0x00FD8102 match, their differences being 2, 1 and 2.
bool CloseTo(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

TEST_F(PicturePreparationTest, FittingToA240By320Stage) {
  // Mode 0 covers the stage and crops the excess, mode 1 fits the whole picture inside with
  // margins, and mode 2 leaves the size alone. 480 x 640 has the stage's proportions, so modes 0
  // and 1 both just halve it.
  const struct {
    int32_t width, height, mode, outWidth, outHeight;
  } cases[] = {
      {480, 640, 0, 240, 320}, {480, 640, 1, 240, 320}, {480, 640, 2, 480, 640},
      {320, 240, 0, 240, 320}, {320, 240, 1, 240, 320}, {320, 240, 2, 320, 240},
  };
  for (const auto& c : cases) {
    RasterImage image;
    image.Create(c.width, c.height, 0x0000FF00);
    FitToStage(image, c.mode, 240, 320, 0x00FF0000);
    EXPECT_EQ(image.width, c.outWidth) << c.width << " mode " << c.mode;
    EXPECT_EQ(image.height, c.outHeight) << c.width << " mode " << c.mode;
  }
  // 320 x 240 with margins: scaled by 0.75 to 240 x 180, 70 rows of background above and below.
  RasterImage margin;
  margin.Create(320, 240, 0x0000FF00);
  FitToStage(margin, 1, 240, 320, 0x00FF0000);
  // The rows on both sides of each edge are tested: the picture covers rows 70 to 249, since (320
  // - 180) / 2 = 70 and 70 + 180 = 250.
  for (int32_t y : {0, 69, 250, 319}) EXPECT_EQ(margin.GetPixel(120, y), 0x00FF0000u) << y;
  for (int32_t y : {70, 249}) EXPECT_EQ(margin.GetPixel(120, y), 0x0000FF00u) << y;
  // Cropped: 426 x 319 cut to the stage, one row of background at the bottom.
  RasterImage crop;
  crop.Create(320, 240, 0x0000FF00);
  FitToStage(crop, 0, 240, 320, 0x00FF0000);
  // The factor is 320 / 240, and the scaled height of 240 rows truncates to 319, so row 318 is the
  // last one of the picture.
  EXPECT_EQ(crop.GetPixel(0, 318), 0x0000FF00u);
  EXPECT_EQ(crop.GetPixel(0, 319), 0x00FF0000u);
  // A picture that did not load becomes the background stage in every mode.
  for (int32_t mode : {0, 1, 2}) {
    // Mode 2 has no picture size to keep here, so it too must take the stage's size.
    RasterImage empty;
    FitToStage(empty, mode, 240, 320, 0x00123456);
    EXPECT_EQ(empty.pixels, std::vector<uint32_t>(240 * 320, 0x00123456)) << mode;
  }
}

TEST_F(PicturePreparationTest, AnchorByBasePoint) {
  // A 100 x 50 picture on a 240 x 320 stage, offsets (-10, -10).
  const struct {
    // Codes 1 to 3 run down the left edge, 4, 0 and 5 down the middle, and 6 to 8 down the right
    // edge. The offset is added after anchoring: code 0 gives x = (240 - 100) / 2 - 10 = 60, and
    // code 8 gives y = 320 - 50 - 10 = 260.
    int32_t code, x, y;
  } cases[] = {
      {0, 60, 125}, {1, -10, -10}, {2, -10, 125}, {3, -10, 260}, {4, 60, -10},
      {5, 60, 260}, {6, 130, -10}, {7, 130, 125}, {8, 130, 260},
  };
  for (const auto& c : cases) {
    PicturePosition at = AnchorPicture(c.code, 240, 320, 100, 50, -10, -10);
    EXPECT_EQ(at.x, c.x) << c.code;
    EXPECT_EQ(at.y, c.y) << c.code;
  }
  // Halves truncate toward zero: a picture wider than the stage.
  EXPECT_EQ(AnchorPicture(0, 240, 320, 245, 320, 0, 0).x, -2);
}

TEST_F(PicturePreparationTest, StagePictureIsTheFittedPictureOrThePicturesOwnBytes) {
  dir_.Write("a.jpg", swf_test::TestJpeg(480, 640));
  // The fit lists the mode, the stage's width and height, and the background colour.
  auto fitted = StagePictureOf(dir_.File("a.jpg"), PictureFit{0, 240, 320, 0});
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->width, 240);
  EXPECT_EQ(fitted->height, 320);
  // The reported size and the size inside the JPEG are separate values, so the encoded picture is
  // checked as well.
  EXPECT_EQ(Decoded(*fitted).width, 240);
  // Fit mode 2: the picture's own bytes, and its own size.
  auto asItIs = StagePictureOf(dir_.File("a.jpg"), PictureFit{2, 240, 320, 0});
  ASSERT_TRUE(asItIs);
  EXPECT_EQ(asItIs->width, 480);
  EXPECT_EQ(asItIs->height, 640);
  EXPECT_EQ(asItIs->jpeg, dir_.Read("a.jpg"));
  // Made in memory: no file is written beside the picture or anywhere else.
  EXPECT_EQ(dir_.AllFiles(), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(program_.AllFiles(), std::vector<std::string>{});
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(PicturePreparationTest, PicturesThatCannotBeUsedBecomeTheBackgroundStage) {
  std::vector<uint8_t> jpeg = swf_test::TestJpeg(240, 320);
  dir_.Write("text.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
  // The first half keeps a genuine JPEG beginning, so the failure has to come from the missing
  // data and not from the file's kind.
  dir_.Write("cut.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)));
  ASSERT_EQ(RunTool({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=16x16", "-frames:v", "1",
                     "-pix_fmt", "rgb555le", dir_.File("deep16.bmp")}),
            0);
  const std::string cannotOpen = GeneralErrorText(GENE_CANNOT_OPEN);  // "GENE01000007 ..."
  // A file that exists but cannot be used gives one message holding the path and the reason; a
  // missing file gives two, the path and then the general error. The 16-bit BMP is a valid file,
  // but only 24-bit ones are loaded.
  const struct {
    const char* name;
    int32_t mode;
    std::vector<std::string> messages;
  } cases[] = {
      {"text.jpg", 0, {dir_.File("text.jpg") + "\n" + NOT_LOADED}},
      {"text.jpg", 2, {dir_.File("text.jpg") + "\n" + NOT_LOADED}},
      {"cut.jpg", 1, {dir_.File("cut.jpg") + "\n" + NOT_LOADED}},
      {"deep16.bmp", 0, {dir_.File("deep16.bmp") + "\n" + NOT_LOADED}},
      {"missing.jpg", 0, {dir_.File("missing.jpg"), cannotOpen}},
      {"missing.jpg", 2, {dir_.File("missing.jpg"), cannotOpen}},
  };
  for (const auto& c : cases) {
    // The recorder keeps adding to its list, so each case must start with an empty one.
    ui_.messages.clear();
    auto prepared = StagePictureOf(dir_.File(c.name), PictureFit{c.mode, 24, 32, 0x00FF8000});
    ASSERT_TRUE(prepared) << c.name;
    EXPECT_EQ(ui_.MessageTexts(), c.messages) << c.name << " mode " << c.mode;
    EXPECT_EQ(prepared->width, 24);
    EXPECT_EQ(prepared->height, 32);
    platform::PixelImage stage = Decoded(*prepared);
    ASSERT_EQ(stage.pixels.size(), 24u * 32);
    for (uint32_t pixel : stage.pixels) ASSERT_TRUE(CloseTo(pixel, 0x00FF8000, 3)) << std::hex << pixel;
  }
  EXPECT_EQ(dir_.AllFiles(), (std::vector<std::string>{"cut.jpg", "deep16.bmp", "text.jpg"}));
}

TEST_F(PicturePreparationTest, LoadPictureReadsPictureNamesByTheLibraryAndOtherNamesAsBmp) {
  RasterImage image;
  image.Create(5, 4, 0x00102030);
  ASSERT_TRUE(image.SaveBmp(dir_.File("p.bmp")));
  // One image serves every load below, so the last check also shows that a failed load discards
  // the 30 x 20 picture held before.
  RasterImage loaded;
  EXPECT_TRUE(LoadPicture(loaded, dir_.File("p.bmp")));
  EXPECT_EQ(loaded.pixels, image.pixels);
  // Every usual name of a JPEG file, whatever its case.
  for (const char* name : {"p.jpg", "P.JPG", "p.jpeg", "p.JPEG", "p.jpe"}) {
    dir_.Write(name, swf_test::TestJpeg(30, 20));
    EXPECT_TRUE(LoadPicture(loaded, dir_.File(name))) << name;
    EXPECT_EQ(loaded.width, 30) << name;
  }
  EXPECT_TRUE(ui_.messages.empty());
  dir_.Write("p.tif", swf_test::TestJpeg(30, 20));  // no picture kind's name: read as a BMP, which it is not
  EXPECT_FALSE(LoadPicture(loaded, dir_.File("p.tif")));
  EXPECT_TRUE(loaded.IsEmpty());
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{dir_.File("p.tif") + "\n" + NOT_LOADED});
}

TEST_F(PicturePreparationTest, SaveJpegWritesOnlyJpegTargets) {
  RasterImage image;
  // Red is the lowest byte of a pixel and blue the third, so 0x000000FF is pure red.
  image.Create(16, 8, 0x000000FF);
  EXPECT_TRUE(SaveJpeg(image, dir_.File("red.jpg")));
  EXPECT_TRUE(SaveJpeg(image, dir_.File("red.jpeg")));
  // The target's extension decides. A refused name leaves no file behind, as the listing below
  // confirms.
  EXPECT_FALSE(SaveJpeg(image, dir_.File("red.png")));
  EXPECT_EQ(dir_.AllFiles(), (std::vector<std::string>{"red.jpeg", "red.jpg"}));
  RasterImage back;
  ASSERT_TRUE(LoadPicture(back, dir_.File("red.jpg")));
  EXPECT_TRUE(CloseTo(back.GetPixel(3, 3), 0x000000FF, 3));
  EXPECT_EQ(GetImageSize(dir_.File("red.jpg"))->width, 16);
}

TEST_F(PicturePreparationTest, ACmykPhotoLeftAsItIsIsEncodedAgainInRgb) {
  std::vector<uint32_t> pixels(40 * 30, 0x0030A0E0);
  dir_.Write("print.jpg", testing_support::EncodeCmykJpeg(pixels, 40, 30, testing_support::CmykCoding::AdobeCmyk, 95));
  // Mode 2 normally hands out the file's own bytes; a CMYK JPEG is the exception and is encoded
  // again, with its size kept.
  auto prepared = StagePictureOf(dir_.File("print.jpg"), PictureFit{2, 240, 320, 0});
  ASSERT_TRUE(prepared);
  EXPECT_EQ(prepared->width, 40);
  EXPECT_EQ(prepared->height, 30);
  const std::vector<uint8_t>& bytes = prepared->jpeg;
  EXPECT_FALSE(platform::IsCmykJpeg(bytes));
  auto decoded = platform::DecodeJpeg(bytes);
  ASSERT_TRUE(decoded);
  // Pixel 600 is the first of row 15, as rows are 40 wide. The colour has been through two lossy
  // encodings by now.
  EXPECT_TRUE(CloseTo(decoded->pixels[600], 0x0030A0E0, 4)) << std::hex << decoded->pixels[600];
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(PicturePreparationTest, JpegConversionAsksNamesAndWrites) {
  // The PNG comes first because the other formats are made from it. The BMP is forced to 24 bits,
  // the depth the loader accepts.
  ASSERT_EQ(RunTool({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=32x24", "-frames:v", "1",
                     dir_.File("a.png")}),
            0);
  ASSERT_EQ(RunTool({"ffmpeg", "-y", "-v", "error", "-i", dir_.File("a.png"), dir_.File("a.gif")}), 0);
  ASSERT_EQ(RunTool({"ffmpeg", "-y", "-v", "error", "-i", dir_.File("a.png"), "-pix_fmt", "bgr24",
                     dir_.File("a.bmp")}),
            0);
  ASSERT_EQ(RunTool({"heif-enc", "-o", dir_.File("a.heic"), dir_.File("a.png")}), 0);
  ASSERT_EQ(RunTool({"heif-enc", "-o", dir_.File("a.heif"), dir_.File("a.png")}), 0);
  ASSERT_EQ(RunTool({"heif-enc", "-A", "-o", dir_.File("a.avif"), dir_.File("a.png")}), 0);
  ASSERT_EQ(RunTool({"cwebp", "-quiet", dir_.File("a.png"), "-o", dir_.File("a.webp")}), 0);
  const struct {
    const char* name;
    const char* question;
  } offers[] = {
      {"a.bmp", "BMPファイルをJPGファイルに変換しますか？"},
      {"a.gif", "GIFファイルをJPGファイルに変換しますか？"},
      {"a.png", "PNGファイルをJPGファイルに変換しますか？"},
      {"a.heic", "HEICファイルをJPGファイルに変換しますか？"},
      {"a.heif", "HEIFファイルをJPGファイルに変換しますか？"},
      {"a.avif", "AVIFファイルをJPGファイルに変換しますか？"},
      {"a.webp", "WebPファイルをJPGファイルに変換しますか？"},
  };
  for (const auto& offer : offers) {
    ui_.questions.clear();
    ui_.fileDialogs.clear();
    ui_.questionAnswers = {true};
    // The chosen name, such as a.bmp.jpg, differs from the proposed a.jpg, so the path check shows
    // that the dialog's answer is used. It also differs for each format, so no round can find the
    // file of an earlier one.
    std::string target = dir_.File(std::string(offer.name) + ".jpg");
    ui_.fileAnswers = {platform::FileDialogResult{target, 1}};
    std::string path = dir_.File(offer.name);
    std::string extension = LowerExtension(path);
    // Path and extension are passed in and changed: after a conversion both describe the new JPEG,
    // so the caller can go on with them.
    ASSERT_TRUE(ConfirmJpegConversion(path, extension)) << offer.name;
    EXPECT_EQ(ui_.questions, std::vector<std::string>{offer.question});
    ASSERT_EQ(ui_.fileDialogs.size(), 1u);
    EXPECT_EQ(ui_.fileDialogs[0].defaultExtension, "*.jpg");
    EXPECT_EQ(ui_.fileDialogs[0].filter, "Jpeg Sequence files|*.jpg|");
    EXPECT_EQ(ui_.fileDialogs[0].initialName, dir_.File("a.jpg"));
    EXPECT_EQ(path, target);
    EXPECT_EQ(extension, "jpg");
    auto size = GetImageSize(target);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 32);
  }
  // Cancel at the question, cancel at the dialog, and a JPEG that needs no question.
  std::string path = dir_.File("a.png");
  std::string extension = "png";
  ui_.questionAnswers = {false};
  EXPECT_FALSE(ConfirmJpegConversion(path, extension));
  ui_.questionAnswers = {true};
  ui_.fileAnswers = {std::nullopt};
  EXPECT_FALSE(ConfirmJpegConversion(path, extension));
  // Neither cancel may touch the path, which must still name the source picture.
  EXPECT_EQ(path, dir_.File("a.png"));
  std::string jpeg = dir_.File("x.jpg");
  std::string jpg = "jpg";
  // The questions are no longer cleared at this point, so the count before the call is the
  // reference. No x.jpg exists in the folder: the extension alone settles that there is nothing to
  // convert.
  size_t asked = ui_.questions.size();
  EXPECT_TRUE(ConfirmJpegConversion(jpeg, jpg));
  EXPECT_EQ(ui_.questions.size(), asked);
}

}  // namespace
