// The Flash movie and the AVI of a show of photos, byte for byte: checksums recorded from the
// writers as they stood before picture preparation was made faster. The photos are large
// enough to be decoded at a reduced DCT scale, one is stored sideways with an EXIF
// orientation, one is a PNG, one is missing; they are shown with every fit mode, with and
// without transitions, some in several scenes, some decoded at the stage's own size, with a
// caption and the closing credit.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/FixedText.h"
#include "frameweaver/output/AviFrameWriter.h"
#include "frameweaver/picture/PicturePreparation.h"
#include "frameweaver/swf/SwfMovie.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/Fnv1a.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::TempFolder;

// A smooth picture with some grain, so that the scaled decodes and the encodes all matter.
std::vector<uint32_t> PhotoPixels(int32_t width, int32_t height, uint32_t seed) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t grain = (static_cast<uint32_t>(x * 7 + y * 13) * 2654435761u + seed) >> 28;
      uint32_t red = (static_cast<uint32_t>(x) * 255 / static_cast<uint32_t>(width) + grain) & 0xFF;
      uint32_t green = (static_cast<uint32_t>(y) * 255 / static_cast<uint32_t>(height) + seed * 40) & 0xFF;
      uint32_t blue = (static_cast<uint32_t>(x + y) * 3 + seed * 90 + grain * 4) & 0xFF;
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          blue << 16 | green << 8 | red;
    }
  }
  return pixels;
}

std::vector<uint8_t> PhotoJpeg(int32_t width, int32_t height, uint32_t seed) {
  return platform::EncodeJpeg(PhotoPixels(width, height, seed), width, height, 92).value();
}

// The JPEG with an APP1 EXIF block of one Orientation entry (little-endian TIFF) after its SOI.
std::vector<uint8_t> WithOrientation(std::vector<uint8_t> jpeg, uint8_t orientation) {
  const uint8_t exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,               // APP1, length 34
                          'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,                   // TIFF header
                          0x01, 0x00,                                                     // one entry
                          0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, orientation, 0, 0, 0,  // Orientation
                          0x00, 0x00, 0x00, 0x00};                                        // no next directory
  jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
  return jpeg;
}

struct ShowScene {
  const char* picture;
  int32_t effect;
  int32_t fitMode;
  int32_t basePoint;
  const char* caption;
  const char* sound;
};

class MovieChecksumTest : public ::testing::Test {
 protected:
  MovieChecksumTest() {
    dir_.Write("wide.jpg", PhotoJpeg(1280, 900, 1));     // decoded at 1/4 for the stage
    dir_.Write("tall.jpg", WithOrientation(PhotoJpeg(700, 520, 2), 6));  // upright it is 520 x 700
    dir_.Write("stage.jpg", PhotoJpeg(160, 120, 3));     // the stage's own size
    dir_.Write("small.jpg", PhotoJpeg(90, 70, 4));
    dir_.Write("eightfold.jpg", PhotoJpeg(1280, 960, 6));  // decoded at 1/8, the stage's size
    dir_.Write("flat.png", platform::EncodePng(PhotoPixels(300, 200, 5), 300, 200).value());
    project_->stage_width = 160;
    project_->stage_height = 120;
    project_->bg_color = 0x305070;
    const ShowScene scenes[] = {
        {"wide.jpg", 0, 0, 0, "", ""},           {"tall.jpg", 12, 1, 4, "縦の写真", ""},
        {"stage.jpg", 2, 2, 0, "", ""},          {"small.jpg", 6, 2, 8, "", "gone.mp3"},
        {"flat.png", 9, 0, 0, "", ""},           {"wide.jpg", 14, 1, 3, "Again", ""},
        {"missing.jpg", 0, 0, 0, "", ""},        {"tall.jpg", 0, 2, 1, "", "lost.mp3"},
        {"wide.jpg", 17, 0, 0, "", ""},           {"stage.jpg", 0, 0, 0, "", ""},
        {"eightfold.jpg", 5, 1, 0, "", ""},
    };
    for (const ShowScene& wanted : scenes) {
      SceneData& scene = project_->Scene(project_->scene_count++);
      SetSceneDefaults(scene);
      SetFixedText(scene.image_file, dir_.File(wanted.picture));
      SetFixedText(scene.text, wanted.caption);
      if (wanted.sound[0] != '\0') SetFixedText(scene.sound_file, dir_.File(wanted.sound));
      scene.effect = wanted.effect;
      scene.fit_mode = wanted.fitMode;
      scene.base_point = wanted.basePoint;
      scene.duration_ms = 500;
      scene.effect_ms = 333;
    }
  }

  static uint64_t Checksum(const std::vector<uint8_t>& bytes) {
    testing_support::Fnv1a sum;
    sum.Add(bytes.data(), bytes.size());
    return sum.Value();
  }

  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
  std::unique_ptr<ProjectData> project_ = std::make_unique<ProjectData>();
  FrameweaverSettings settings_{};
};

TEST_F(MovieChecksumTest, FlashMovieOfPhotosIsWrittenAsBefore) {
  // Built with a cache (a first build, then one from the cache) and without one.
  PreparedPictureCache cache(MakeStagePicture);
  for (bool cached : {true, true, false}) {
    SwfMovieOptions options;
    if (cached) options.pictures = &cache;
    ASSERT_TRUE(BuildSwfMovie(*project_, dir_.File("show.swf"), false, dir_.Path(), settings_, options));
    uint64_t sum = Checksum(dir_.Read("show.swf"));
    EXPECT_EQ(sum, 0xbd525ff888dfb68fULL) << std::hex << "0x" << sum;
  }
  // Each build reports the missing files once, in the order of their scenes.
  std::vector<std::string> reported;
  for (const std::string& text : ui_.MessageTexts()) {
    reported.push_back(text.rfind("GENE", 0) == 0 ? "GENE" : text.substr(text.rfind('/') + 1));
  }
  std::vector<std::string> once = {"gone.mp3", "CSwfBuilder::Error", "missing.jpg", "GENE", "lost.mp3",
                                   "CSwfBuilder::Error"};
  std::vector<std::string> thrice;
  for (int build = 0; build < 3; ++build) thrice.insert(thrice.end(), once.begin(), once.end());
  EXPECT_EQ(reported, thrice);
  // Nothing is left beside the pictures.
  EXPECT_EQ(dir_.AllFiles(), (std::vector<std::string>{"eightfold.jpg", "flat.png", "show.swf", "small.jpg",
                                                        "stage.jpg", "tall.jpg", "wide.jpg"}));
}

TEST_F(MovieChecksumTest, AviOfPhotosIsWrittenAsBefore) {
  for (int workers : {1, 2, 3}) {
    PreparedPictureCache cache(MakeStagePicture);
    FrameRenderRequest request;
    request.basePath = dir_.File("seq_bmp.bmp");
    request.pictures = &cache;
    request.creditAddress = DEFAULT_CREDIT_ADDRESS;
    request.workers = workers;
    ASSERT_TRUE(RenderFramesToAvi(*project_, request, dir_.File("show.avi"), 12).has_value());
    uint64_t sum = Checksum(dir_.Read("show.avi"));
    EXPECT_EQ(sum, 0xe8315331826d6459ULL) << std::hex << "workers " << workers << ": 0x" << sum;
  }
}

}  // namespace
