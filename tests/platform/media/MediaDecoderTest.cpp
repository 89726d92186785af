/*
 * Decodes small videos, made on the spot by ffmpeg or the project's own AVI maker, and checks
 * picture count, times, byte layout and the status that ends them. A test opens a file, picks a
 * picture format if the default will not do, and then pulls pictures with Next until it returns
 * something other than Picture; DecodeAll does that last part for most tests. The remaining tests
 * cover files that must be refused on opening and files cut short, which must end as Damaged and
 * not as End.
 */
#include "platform/media/MediaDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/platform/media/MediaTestTools.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::DecodedPicture;
using platform::DecodeStatus;
using platform::MediaDecoder;
using platform::MediaOpenResult;
using platform::PictureFormat;
using testing_support::MakeFrameweaverAvi;
using testing_support::RunFfmpeg;
using testing_support::TempFolder;

// Every picture until the end, with the status that ended them.
struct Decoded {
  // In seconds, one entry for each picture, so its size is also the picture count.
  std::vector<double> times;
  // The bytes of the first picture only; stays empty when none was decoded, so tests check its
  // size before indexing.
  std::vector<uint8_t> first;
  DecodeStatus end = DecodeStatus::Picture;
};

// Needs an opened decoder with its format already set, and uses it up. One DecodedPicture is
// passed to every Next call, so what must last is copied out before the next turn. The size check
// holds each picture to what PictureSize promises for the chosen format.
Decoded DecodeAll(MediaDecoder& decoder) {
  Decoded result;
  DecodedPicture picture;
  while ((result.end = decoder.Next(picture)) == DecodeStatus::Picture) {
    EXPECT_EQ(picture.bytes.size(), decoder.PictureSize());
    if (result.times.empty()) result.first = picture.bytes;
    result.times.push_back(picture.time);
  }
  return result;
}

TEST(MediaDecoderTest, YieldsEveryPictureOfAnAviWithItsTime) {
  TempFolder folder;
  std::string avi = folder.File("show.avi");
  ASSERT_TRUE(MakeFrameweaverAvi(avi, "testsrc=s=64x48", 2));
  MediaDecoder decoder;
  ASSERT_EQ(decoder.Open(avi), MediaOpenResult::Opened);
  EXPECT_EQ(decoder.Info().width, 64);
  EXPECT_EQ(decoder.Info().height, 48);
  // Durations count in units of 100 ns: 2 seconds are 2e7, and one picture at 12 a second lasts
  // 1e7 / 12 = 833333. The total may be off by 1e5, or 10 ms.
  EXPECT_NEAR(static_cast<double>(decoder.Info().duration), 2e7, 1e5);
  EXPECT_NEAR(static_cast<double>(decoder.Info().averageFrameTime), 833333, 1);
  Decoded decoded = DecodeAll(decoder);
  EXPECT_EQ(decoded.end, DecodeStatus::End);
  ASSERT_EQ(decoded.times.size(), 24u);
  for (size_t i = 0; i < decoded.times.size(); ++i) EXPECT_NEAR(decoded.times[i], i / 12.0, 1e-6) << i;
}

TEST(MediaDecoderTest, WmvPicturesComeInOrderFromTimeZero) {
  TempFolder folder;
  std::string wmv = folder.File("show.wmv");
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=s=64x48:r=12:d=2", "-f", "lavfi", "-i",
                         "sine=d=2", "-c:v", "wmv2", "-c:a", "wmav2", wmv}));
  MediaDecoder decoder;
  ASSERT_EQ(decoder.Open(wmv), MediaOpenResult::Opened);
  Decoded decoded = DecodeAll(decoder);
  EXPECT_EQ(decoded.end, DecodeStatus::End);
  ASSERT_EQ(decoded.times.size(), 24u);
  EXPECT_NEAR(decoded.times.front(), 0.0, 1e-9);
  // This container keeps times in whole milliseconds, so steps of 83.33 ms come out as 83 or 84;
  // the 2 ms tolerance leaves room for that. The file also has a sound stream, which must not add
  // to the 24 pictures.
  for (size_t i = 1; i < decoded.times.size(); ++i) EXPECT_NEAR(decoded.times[i] - decoded.times[i - 1], 1 / 12.0, 0.002);
}

// Red in BGR24 through the library's own colour conversion: Y 81, Cr 240, Cb 90 (BT.601).
TEST(MediaDecoderTest, Yv12HasTheCrPlaneBeforeTheCbPlane) {
  TempFolder folder;
  std::string avi = folder.File("red.avi");
  ASSERT_TRUE(MakeFrameweaverAvi(avi, "color=c=red:s=16x8", 0.25, false));
  MediaDecoder decoder;
  ASSERT_EQ(decoder.Open(avi), MediaOpenResult::Opened);
  Decoded decoded = DecodeAll(decoder);
  // No format is set here, so this is the default one. Y takes 16 * 8 = 128 bytes and each colour
  // plane 8 * 4 = 32, 192 in all; the second plane starts at 128 and the third at 160. The size
  // must be asserted before these offsets are used.
  ASSERT_EQ(decoded.first.size(), 16u * 8 * 3 / 2);
  EXPECT_NEAR(decoded.first[0], 81, 2);
  EXPECT_NEAR(decoded.first[16 * 8], 240, 2);           // second plane: Cr
  EXPECT_NEAR(decoded.first[16 * 8 + 8 * 4], 90, 2);    // third plane: Cb
}

// A red top half over a blue bottom half: the first row delivered is a blue one.
TEST(MediaDecoderTest, Rgb24RowsComeBottomFirst) {
  TempFolder folder;
  std::string avi = folder.File("halves.avi");
  ASSERT_TRUE(MakeFrameweaverAvi(avi, "color=c=red:s=16x8,drawbox=y=4:h=4:w=16:color=blue:t=fill", 0.25, false));
  MediaDecoder decoder;
  ASSERT_EQ(decoder.Open(avi), MediaOpenResult::Opened);
  ASSERT_TRUE(decoder.SetPictureFormat(PictureFormat::Rgb24BottomUp));
  Decoded decoded = DecodeAll(decoder);
  ASSERT_EQ(decoded.first.size(), 16u * 8 * 3);
  const uint8_t* bottomLeft = decoded.first.data();
  // A row is 16 * 3 = 48 bytes and the picture 384, so the last row delivered, the top of the
  // image, starts at 336.
  const uint8_t* topLeft = decoded.first.data() + decoded.first.size() - 16 * 3;
  const int blue[3] = {255, 0, 0}, red[3] = {0, 0, 255};  // B, G, R
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(bottomLeft[i], blue[i], 4) << i;
    EXPECT_NEAR(topLeft[i], red[i], 4) << i;
  }
}

// YV12 halves both sides for its colour planes, which 33 x 25 does not allow. The refusal must
// leave the decoder usable, as the same one then takes RGB24 and delivers all 6 pictures (half a
// second at 12 a second).
TEST(MediaDecoderTest, OddSizedPicturesAreOnlyOfferedAsRgb24) {
  TempFolder folder;
  std::string avi = folder.File("odd.avi");
  ASSERT_TRUE(MakeFrameweaverAvi(avi, "testsrc=s=33x25", 0.5, false));
  MediaDecoder decoder;
  ASSERT_EQ(decoder.Open(avi), MediaOpenResult::Opened);
  EXPECT_FALSE(decoder.SetPictureFormat(PictureFormat::Yv12));
  ASSERT_TRUE(decoder.SetPictureFormat(PictureFormat::Rgb24BottomUp));
  Decoded decoded = DecodeAll(decoder);
  EXPECT_EQ(decoded.end, DecodeStatus::End);
  EXPECT_EQ(decoded.times.size(), 6u);
  // Rows are packed without padding: 33 * 3 = 99 bytes each, not rounded up to 100, for 2475 in
  // all.
  EXPECT_EQ(decoded.first.size(), 33u * 25 * 3);
}

TEST(MediaDecoderTest, FilesThatAreNoVideoAreTold) {
  TempFolder folder;
  folder.WriteText("notes.avi", "This is a shopping list, not a video.\n");
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "sine=d=1", "-c:a", "wmav2", folder.File("sound.wmv")}));
  // One file for each way of failing: never written, not media at all, and real media with sound
  // only.
  struct Case {
    std::string name;
    MediaOpenResult expected;
  } cases[] = {
      {"missing.avi", MediaOpenResult::CannotOpen},
      {"notes.avi", MediaOpenResult::NotMedia},
      {"sound.wmv", MediaOpenResult::NoVideo},
  };
  for (const Case& c : cases) {
    MediaDecoder decoder;
    EXPECT_EQ(decoder.Open(folder.File(c.name)), c.expected) << c.name;
    DecodedPicture picture;
    // After a failed Open, Next must report the end at once, so a caller's loop stops without a
    // picture.
    EXPECT_EQ(decoder.Next(picture), DecodeStatus::End) << c.name;
  }
}

// A few pictures at a rate far below one a second would be hours of video, far above 120 as
// many pictures a second: both are refused before a picture is decoded; the bounds are taken.
TEST(MediaDecoderTest, FrameRatesOutsideOneTo120AreRefusedOnOpening) {
  TempFolder folder;
  const std::pair<const char*, MediaOpenResult> cases[] = {
      {"1/10", MediaOpenResult::BadFrameRate},
      {"125", MediaOpenResult::BadFrameRate},
      {"1", MediaOpenResult::Opened},
      {"120", MediaOpenResult::Opened},
  };
  // All rounds write the same rate.avi. The decoder lives inside the loop body, so it is gone
  // before the next round replaces the file.
  for (const auto& [rate, expected] : cases) {
    std::string avi = folder.File("rate.avi");
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", std::string("testsrc=s=32x24:r=") + rate, "-frames:v", "3", "-c:v",
                           "mjpeg", avi}));
    MediaDecoder decoder;
    EXPECT_EQ(decoder.Open(avi), expected) << rate;
  }
}

// An AVI cut inside a picture and one cut between two pictures (the index at the end is
// lost either way), and a WMV cut inside a picture: all end as damaged, never as a clean end.
TEST(MediaDecoderTest, ACutShortFileEndsDamaged) {
  TempFolder folder;
  ASSERT_TRUE(MakeFrameweaverAvi(folder.File("whole.avi"), "testsrc=s=64x48", 2));
  std::vector<uint8_t> whole = folder.Read("whole.avi");
  std::vector<uint8_t> between = testing_support::CutBeforePicture(whole, 10);
  // An empty result would mean that no cut was made, and the size used below would be meaningless.
  ASSERT_FALSE(between.empty());
  folder.Write("between.avi", between);
  // Goes 5000 bytes past the boundary to land within the next picture. That holds only while that
  // picture is larger than 5000 bytes, so a smaller or simpler test pattern would need another
  // number.
  folder.Write("inside.avi", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(between.size()) + 5000));
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=s=64x48:r=12:d=2", "-c:v", "wmv2", folder.File("whole.wmv")}));
  std::vector<uint8_t> wmv = folder.Read("whole.wmv");
  folder.Write("inside.wmv", std::vector<uint8_t>(wmv.begin(), wmv.begin() + static_cast<long>(wmv.size() / 2)));
  for (const char* name : {"between.avi", "inside.avi", "inside.wmv"}) {
    MediaDecoder decoder;
    // Opening must succeed because the headers at the front are whole; the damage shows only while
    // decoding.
    ASSERT_EQ(decoder.Open(folder.File(name)), MediaOpenResult::Opened) << name;
    Decoded decoded = DecodeAll(decoder);
    EXPECT_EQ(decoded.end, DecodeStatus::Damaged) << name;
    // A full 2 seconds would be 24 pictures, so fewer shows that the cut really cost some.
    EXPECT_LT(decoded.times.size(), 24u) << name;
    EXPECT_FALSE(decoder.Problem().empty()) << name;
  }
}

}  // namespace
