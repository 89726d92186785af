// Photos as phones store them: one upright picture stored in each of the eight EXIF
// orientations, in every photo kind, and in another colour space with its profile. Every
// output shows the same upright picture in sRGB: the AVI frames as ffmpeg decodes them, the
// movie's frames as swfframe draws them and its embedded pictures as ffmpeg reads them.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/FixedText.h"
#include "frameweaver/project/ProjectFiles.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/RecordingUi.h"
#include "tests/frameweaver/cli/PhotoShow.h"
#include "tests/frameweaver/swf/SwfTestSupport.h"
#include "tests/platform/image/ExternalTool.h"
#include "tests/support/PhotoFixtures.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ShownFrames.h"
#include "tests/support/TempFolder.h"

namespace {

using photo_show::STAGE_H;
using photo_show::STAGE_W;
using testing_support::NativeOf;
using testing_support::RunTool;
using testing_support::ShownFrame;
using testing_support::TempFolder;

constexpr int32_t UPRIGHT_W = 160, UPRIGHT_H = 120;  // upright: wider than high
constexpr double SAME_PICTURE_PSNR = 35.0;

class PhotoOrientationTest : public ::testing::Test {
 protected:
  // One still scene, one frame long, per picture, and a closing scene of the first picture
  // that carries the maker's credit (a show of five scenes or more gets it on its last).
  void SaveShow(std::vector<std::string> pictures, int32_t fitMode) {
    pictures.push_back(pictures.front());
    photo_show::SaveShow(dir_, pictures, {STAGE_W, STAGE_H, 0x00FF00}, fitMode);
  }

  int Cli(const std::vector<std::string>& words) { return photo_show::Cli(words); }

  // Every frame of the show's AVI as ffmpeg decodes it.
  std::vector<ShownFrame> AviFrames() {
    EXPECT_EQ(Cli({"frames", NativeOf(dir_.File("show.fwb")), NativeOf(dir_.File("show.avi"))}), 0);
    std::vector<uint8_t> rgb = testing_support::RgbOfPicture(NativeOf(dir_.File("show.avi")));
    const size_t frameBytes = size_t{STAGE_W} * STAGE_H * 3;
    std::vector<ShownFrame> frames;
    // The closing scene's frame is left out.
    for (size_t at = 0; at + 2 * frameBytes <= rgb.size(); at += frameBytes) {
      frames.push_back({STAGE_W, STAGE_H, std::vector<uint8_t>(rgb.begin() + long(at), rgb.begin() + long(at + frameBytes))});
    }
    return frames;
  }

  // Frame n of the preview movie as swfframe draws it.
  ShownFrame MovieFrame(int n) {
    std::string png = NativeOf(dir_.File("frame" + std::to_string(n) + ".png"));
    EXPECT_EQ(Cli({"swfframe", NativeOf(dir_.File("show.swf")), std::to_string(n), png}), 0);
    return {STAGE_W, STAGE_H, testing_support::RgbOfPicture(png)};
  }

  // The pictures the movie embeds, in order: the JPEG bytes after each DefineBitsJPEG2's
  // character id and empty encoding table.
  std::vector<std::vector<uint8_t>> EmbeddedPictures() {
    EXPECT_EQ(Cli({"preview", NativeOf(dir_.File("show.fwb")), NativeOf(dir_.File("show.swf"))}), 0);
    std::vector<std::vector<uint8_t>> pictures;
    for (const swf_test::Tag& tag : swf_test::ParseMovie(dir_.Read("show.swf")).tags) {
      if (tag.code == swf_test::BITS_JPEG2 && tag.body.size() > 6) pictures.emplace_back(tag.body.begin() + 6, tag.body.end());
    }
    if (!pictures.empty()) pictures.pop_back();  // the closing scene's
    return pictures;
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
};

std::vector<std::string> OrientedNames() {
  std::vector<std::string> names;
  for (int orientation = 1; orientation <= 8; ++orientation) names.push_back("o" + std::to_string(orientation) + ".jpg");
  return names;
}

// The eight stored photos and the upright PNG itself (the last scene) make the same frame,
// in the video and in the movie.
TEST_F(PhotoOrientationTest, EveryOrientationShowsUprightInTheVideoAndTheMovie) {
  testing_support::WriteOrientedPhotos(dir_, testing_support::UprightPhoto(UPRIGHT_W, UPRIGHT_H), UPRIGHT_W, UPRIGHT_H);
  std::vector<std::string> names = OrientedNames();
  names.push_back("upright.png");
  SaveShow(names, 1);

  std::vector<ShownFrame> video = AviFrames();
  ASSERT_EQ(video.size(), names.size());
  EmbeddedPictures();
  ShownFrame movieUpright = MovieFrame(int(names.size()) - 1);
  // The movie draws the picture the video shows (through its quality-100 stage JPEG).
  EXPECT_GE(testing_support::Psnr(movieUpright, video.back()), SAME_PICTURE_PSNR);
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    EXPECT_GE(testing_support::Psnr(video[i], video.back()), SAME_PICTURE_PSNR) << names[i] << " in the video";
    EXPECT_GE(testing_support::Psnr(MovieFrame(int(i)), movieUpright), SAME_PICTURE_PSNR) << names[i] << " in the movie";
  }
  EXPECT_TRUE(ui_.messages.empty());
}

// Left as it is (fit mode 2), an upright photo's own bytes go into the movie; every other
// orientation is encoded again upright, since players ignore the tag.
TEST_F(PhotoOrientationTest, LeftAsItIsOnlyTheUprightPhotoKeepsItsBytes) {
  testing_support::WriteOrientedPhotos(dir_, testing_support::UprightPhoto(UPRIGHT_W, UPRIGHT_H), UPRIGHT_W, UPRIGHT_H);
  SaveShow(OrientedNames(), 2);
  std::vector<std::vector<uint8_t>> embedded = EmbeddedPictures();
  ASSERT_EQ(embedded.size(), 8u);
  EXPECT_EQ(embedded[0], dir_.Read("o1.jpg"));
  ShownFrame upright{UPRIGHT_W, UPRIGHT_H, testing_support::RgbOfPicture(NativeOf(dir_.File("upright.png")))};
  for (size_t i = 0; i < embedded.size(); ++i) {
    if (i > 0) {
      EXPECT_NE(embedded[i], dir_.Read(OrientedNames()[i])) << OrientedNames()[i];
    }
    dir_.Write("embedded.jpg", embedded[i]);
    ShownFrame shown{UPRIGHT_W, UPRIGHT_H, testing_support::RgbOfPicture(NativeOf(dir_.File("embedded.jpg")))};
    EXPECT_GE(testing_support::Psnr(shown, upright), SAME_PICTURE_PSNR) << OrientedNames()[i];
  }
}

// JPEG, HEIC, AVIF, WebP and 16-bit PNG of one photo: the scenes' frames agree within the
// coding noise of each kind.
TEST_F(PhotoOrientationTest, EveryPhotoKindShowsTheSamePicture) {
  testing_support::WritePhotoKinds(dir_, testing_support::UprightPhoto(UPRIGHT_W, UPRIGHT_H), UPRIGHT_W, UPRIGHT_H);
  const std::vector<std::string> kinds = {"photo.jpg", "photo.heic", "photo.avif", "photo.webp", "photo.png"};
  SaveShow(kinds, 1);
  std::vector<ShownFrame> video = AviFrames();
  ASSERT_EQ(video.size(), kinds.size());
  for (size_t i = 1; i < kinds.size(); ++i) {
    EXPECT_GE(testing_support::Psnr(video[i], video[0]), SAME_PICTURE_PSNR) << kinds[i];
  }
  EXPECT_TRUE(ui_.messages.empty());
}

// Photos in another colour space than sRGB, each with the conversion to sRGB an outside tool
// made: the video shows those colours, not the stored numbers as they stand.
//   - a JPEG in Adobe RGB with its ICC profile, and ImageMagick's own conversion back;
//   - an AVIF whose nclx colour box states Display P3 primaries and the sRGB curve, turned
//     into those primaries by ffmpeg's zscale from the upright picture and coded by ffmpeg,
//     so that the upright picture's own colours are the answer.
TEST_F(PhotoOrientationTest, ColoursOfAnotherSpaceAreConvertedToSrgb) {
  const std::string PROFILES = "/usr/share/color/icc/";
  auto png = platform::EncodePng(testing_support::UprightPhoto(UPRIGHT_W, UPRIGHT_H), UPRIGHT_W, UPRIGHT_H);
  ASSERT_TRUE(png);
  dir_.Write("upright.png", *png);
  const std::string upright = NativeOf(dir_.File("upright.png"));
  ASSERT_EQ(RunTool({"convert", upright, "-profile", PROFILES + "sRGB.icc", "-profile",
                     PROFILES + "compatibleWithAdobeRGB1998.icc", "-quality", "98", NativeOf(dir_.File("adobe.jpg"))}),
            0);
  ASSERT_EQ(RunTool({"convert", NativeOf(dir_.File("adobe.jpg")), "-profile", PROFILES + "sRGB.icc",
                     NativeOf(dir_.File("adobe-srgb.png"))}),
            0);
  ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-y", "-i", upright, "-vf",
                     "format=gbrpf32le,zscale=primariesin=709:transferin=iec61966-2-1:matrixin=gbr:rangein=full:"
                     "primaries=smpte432:transfer=iec61966-2-1:matrix=gbr:range=full,format=rgb24",
                     NativeOf(dir_.File("p3.png"))}),
            0);
  ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-y", "-i", NativeOf(dir_.File("p3.png")), "-c:v", "libaom-av1", "-crf",
                     "4", "-still-picture", "1", "-pix_fmt", "gbrp", "-colorspace", "rgb", "-color_range", "pc",
                     "-color_primaries", "smpte432", "-color_trc", "iec61966-2-1", NativeOf(dir_.File("p3.avif"))}),
            0);
  struct Case {
    const char* photo;
    const char* inSrgb;
  };
  const Case cases[] = {{"adobe.jpg", "adobe-srgb.png"}, {"p3.avif", "upright.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.photo);
    SaveShow({c.photo}, 2);
    std::vector<ShownFrame> video = AviFrames();
    ASSERT_EQ(video.size(), 1u);
    std::vector<uint8_t> expected = testing_support::RgbOfPicture(NativeOf(dir_.File(c.inSrgb)));
    std::vector<uint8_t> asStored = testing_support::RgbOfPicture(NativeOf(dir_.File(c.photo)));
    ASSERT_EQ(expected.size(), size_t{UPRIGHT_W} * UPRIGHT_H * 3);
    ASSERT_EQ(asStored.size(), expected.size());
    // The photo, centred on the stage.
    const int32_t left = (STAGE_W - UPRIGHT_W) / 2, top = (STAGE_H - UPRIGHT_H) / 2;
    double shownDifference = 0, storedDifference = 0;
    for (int32_t y = 0; y < UPRIGHT_H; ++y) {
      for (int32_t x = 0; x < UPRIGHT_W * 3; ++x) {
        size_t at = size_t(y * UPRIGHT_W * 3 + x);
        int shown = video[0].rgb[size_t((top + y) * STAGE_W * 3 + left * 3 + x)];
        shownDifference += std::abs(shown - int(expected[at]));
        storedDifference += std::abs(int(asStored[at]) - int(expected[at]));
      }
    }
    double samples = double(UPRIGHT_W) * UPRIGHT_H * 3;
    EXPECT_LE(shownDifference / samples, 2.0) << "as stored: " << storedDifference / samples;
    // The fixture is meaningful: taken as sRGB, the stored numbers would be visibly off.
    EXPECT_GT(storedDifference / samples, 4.0);
  }
}

}  // namespace
