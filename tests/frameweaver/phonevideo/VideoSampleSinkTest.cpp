/*
 * Feeds timed YV12 pictures to a video sample sink and checks how many encoded samples each one
 * adds, what a decoder shows for them and how short input is handled. Start must come before any
 * picture, because it configures the encoder that the sink is given. Feed and FeedBytes then push
 * pictures through BufferCB and return the growth of the sample count. Time runs in slots of 66666
 * microseconds, and a slot takes the first picture that reaches it. Tests that read sizes, sync
 * samples or data call FinishSegment first, and Track gathers these for the file builder.
 */
#include "frameweaver/phonevideo/VideoSampleSink.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "frameweaver/phonevideo/PhoneVideoFile.h"
#include "frameweaver/phonevideo/PictureConversion.h"
#include "platform/ui/RecordingUi.h"
#include "tests/platform/media/MediaTestTools.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int SIDE = 32;

class SinkTest : public ::testing::Test {
 protected:
  void Start(int sourceSide = SIDE) {
    ASSERT_TRUE(encoder_.ConfigureVideoEncoder(options_.bit_rate, options_.bit_rate_tolerance));
    VideoSegmentInfo info = MakeVideoSegmentInfo(10 * 10000000LL, options_, sourceSide, sourceSide);
    sourceSide_ = sourceSide;
    ASSERT_TRUE(sink_.StartSegment(encoder_, info, VideoSampleSink::SourceFormat::Yv12));
  }

  // A flat grey picture; the number of samples it added.
  uint32_t Feed(double seconds, uint8_t level) {
    std::vector<uint8_t> picture(Yv12Size(sourceSide_, sourceSide_), 128);
    std::fill_n(picture.begin(), sourceSide_ * sourceSide_, level);
    return FeedBytes(seconds, picture);
  }

  uint32_t FeedBytes(double seconds, const std::vector<uint8_t>& picture) {
    uint32_t before = sink_.SampleCount();
    sink_.BufferCB(seconds, picture.data(), static_cast<long>(picture.size()));
    return sink_.SampleCount() - before;
  }

  PhoneVideoTrack Track() const {
    PhoneVideoTrack track;
    track.sampleSizes = sink_.SampleSizes();
    track.syncSamples = sink_.SyncSamples();
    track.data = sink_.EncodedData();
    // The size stays SIDE even when Start was given a larger source, because the encoder's options
    // fix the size of the samples.
    track.width = SIDE;
    track.height = SIDE;
    track.bitRate = PHONE_BIT_RATE;
    track.codecName = encoder_.CodecName();
    track.decoderInfo = encoder_.GlobalHeader();
    return track;
  }

  // Members are constructed in this order and destroyed in reverse. scope_ refers to ui_ and
  // encoder_ is built from options_, so neither may move above what it needs.
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  ConverterOptions options_ = PhoneVideoOptions(CONTAINER_3GP, {SIDE, SIDE});
  VideoEncoder encoder_{options_};
  VideoSampleSink sink_;
  int sourceSide_ = SIDE;
};

// Pictures at 12 per second fill the slots of 1/15 s: 0 -> 0, 1/12 s -> 66666,
// 2/12 s -> 133332, 3/12 s -> 199998, 4/12 s -> 266664 and 333330, and so on.
TEST_F(SinkTest, TwelvePicturesASecondFillFifteenSlotsEveryFourthTwice) {
  Start();
  std::vector<uint32_t> encodes;
  // Slot 5 begins at 5 x 66666 = 333330, just before 4/12 s = 333333, so picture 4 fills both slot
  // 4 and slot 5.
  for (int k = 0; k <= 12; ++k) encodes.push_back(Feed(k / 12.0, static_cast<uint8_t>(16 + 14 * k)));
  EXPECT_EQ(encodes, (std::vector<uint32_t>{1, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2}));
  sink_.FinishSegment();

  // What a decoder nobody here wrote shows in each slot: the picture of that slot.
  testing_support::TempFolder folder;
  folder.Write("paced.3gp", BuildPhoneVideoFile(Track(), CONTAINER_3GP, "t", 0));
  ASSERT_TRUE(testing_support::RunFfmpeg({"-i", folder.File("paced.3gp"), "-f", "rawvideo", "-pix_fmt",
                                          "yuv420p", folder.File("paced.yuv")}));
  std::vector<uint8_t> frames = folder.Read("paced.yuv");
  const int expected[] = {0, 1, 2, 3, 4, 4, 5, 6, 7, 8, 8, 9, 10, 11, 12, 12};
  size_t frameBytes = Yv12Size(SIDE, SIDE);
  ASSERT_EQ(frames.size(), std::size(expected) * frameBytes);
  for (size_t i = 0; i < std::size(expected); ++i) {
    auto luma = frames.begin() + static_cast<long>(i * frameBytes);
    double mean = std::accumulate(luma, luma + SIDE * SIDE, 0.0) / (SIDE * SIDE);
    // Successive pictures differ by 14, so a tolerance of 4 absorbs coding loss without mistaking
    // one picture for the next.
    EXPECT_NEAR(mean, 16 + 14 * expected[i], 4) << "slot " << i;
  }
}

TEST_F(SinkTest, APictureAfterASecondsGapFillsEverySlotOfTheGap) {
  Start();
  EXPECT_EQ(Feed(0.0, 50), 1u);
  EXPECT_EQ(Feed(1.0, 200), 15u);  // slots 66666 ... 999990
}

// A picture whose time does not reach the next slot only replaces the waiting picture.
TEST_F(SinkTest, PicturesBetweenTwoSlotsAreNotEncoded) {
  Start();
  EXPECT_EQ(Feed(0.0, 50), 1u);
  EXPECT_EQ(Feed(0.02, 60), 0u);
  EXPECT_EQ(Feed(0.05, 70), 0u);
  EXPECT_EQ(Feed(0.07, 80), 1u);
}

TEST_F(SinkTest, TheFirstSampleAndAtLeastEveryTwelfthAreSyncSamples) {
  Start();
  std::mt19937 random(7);
  std::vector<uint8_t> picture(Yv12Size(SIDE, SIDE));
  for (int k = 0; k < 40; ++k) {
    for (uint8_t& byte : picture) byte = static_cast<uint8_t>(random());
    // k / 15 s is never earlier than k x 66666 microseconds and stays short of the following slot,
    // so each picture fills exactly one.
    EXPECT_EQ(FeedBytes(k / 15.0, picture), 1u) << k;
  }
  sink_.FinishSegment();
  const std::vector<uint32_t>& sync = sink_.SyncSamples();
  ASSERT_FALSE(sync.empty());
  EXPECT_EQ(sync.front(), 1u);
  for (size_t i = 1; i < sync.size(); ++i) EXPECT_LE(sync[i] - sync[i - 1], 12u);
  // The tail obeys the same limit as the gaps: with 40 samples, the last sync sample must be
  // number 29 or later.
  EXPECT_LE(sink_.SampleCount() - sync.back(), 11u);
  EXPECT_EQ(sink_.EncodedData().size(),
            std::accumulate(sink_.SampleSizes().begin(), sink_.SampleSizes().end(), size_t{0}));
}

TEST_F(SinkTest, ASourceOfTwiceTheSizeIsScaledDown) {
  Start(2 * SIDE);
  EXPECT_EQ(Feed(0.0, 90), 1u);
  EXPECT_EQ(Feed(0.1, 90), 1u);
}

TEST_F(SinkTest, ShortPicturesAreIgnoredAndTheCaptionShowsTheSampleTime) {
  Start();
  std::vector<uint8_t> shortPicture(Yv12Size(SIDE, SIDE) - 1, 40);
  EXPECT_EQ(FeedBytes(61.5, shortPicture), 0u);
  // Slots count from the first accepted picture. Counted from zero, 61.5 s would lie more than 900
  // slots on, yet this picture and the next add one sample each.
  EXPECT_EQ(Feed(61.5, 40), 1u);
  EXPECT_EQ(Feed(61.6, 40), 1u);
  ASSERT_FALSE(ui_.titles.empty());
  EXPECT_EQ(ui_.titles.back(), "file:000000 video 変換中 sampletime:01:01");
}

}  // namespace
