// The play buffer: the chosen frames of a sound between the silent lead and tail, sized by
// the sound's channels and sample width, with the device format taken from the sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "platform/ui/RecordingUi.h"
#include "tests/common/WaveFixtures.h"
#include "tonesmith/PlayBuffer.h"

namespace {

// Copies the bytes from begin up to but not including end; both must lie within the vector, with
// begin not past end.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t begin, size_t end) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(begin),
          bytes.begin() + static_cast<std::ptrdiff_t>(end)};
}

TEST(PlayBuffer, SixteenBitMonoHasSixteenKilobytesOfLeadAndThirtyTwoOfTail) {
  std::vector<int16_t> frames(1000);
  // Frames count from 1 to 1000, so none is zero and a shift by even one frame against the silence
  // would show.
  std::iota(frames.begin(), frames.end(), int16_t{1});
  CWaveSound sound = wave_fixtures::MonoSound(frames, 22050);
  auto play = MakePlayBuffer(sound);
  ASSERT_TRUE(play.has_value());
  const std::vector<uint8_t> soundBytes = wave_fixtures::Le16Bytes(frames);
  // For one channel of two-byte samples the lead is 1 * 32768 / 2 = 16384 bytes and the tail 1 *
  // 65536 / 2 = 32768, which are the 8192 and 16384 frames counted below.
  ASSERT_EQ(play->samples.size(), 16384 + soundBytes.size() + 32768);
  EXPECT_EQ(play->totalFrames, 8192u + 1000 + 16384);
  EXPECT_EQ(Slice(play->samples, 0, 16384), std::vector<uint8_t>(16384, 0));
  EXPECT_EQ(Slice(play->samples, 16384, 16384 + 2000), soundBytes);
  EXPECT_EQ(Slice(play->samples, 16384 + 2000, play->samples.size()),
            std::vector<uint8_t>(32768, 0));
  EXPECT_EQ(play->format.format_tag, 1);
  EXPECT_EQ(play->format.channels, 1);
  EXPECT_EQ(play->format.sample_rate, 22050u);
  EXPECT_EQ(play->format.byte_rate, 44100u);
  EXPECT_EQ(play->format.block_align, 2);
  EXPECT_EQ(play->format.bits_per_sample, 16);
  EXPECT_EQ(play->format.extra_size, 0);
}

TEST(PlayBuffer, RangeTakesFramesFromStartUpToEndOrToTheEndOfTheSound) {
  std::vector<int16_t> frames(1000);
  std::iota(frames.begin(), frames.end(), int16_t{1});
  CWaveSound sound = wave_fixtures::MonoSound(frames);
  struct Case {
    uint32_t start, end;
    size_t firstFrame, count;
  };
  // An end of 0 means the end of the sound, and an end past it, such as 5000, is cut back to frame
  // 1000. A start past the end, or equal to the end, selects nothing, yet the buffer is still made
  // with its lead and tail. For those cases firstFrame is 0 only to keep the iterators below
  // valid.
  const Case cases[] = {
      {100, 200, 100, 100}, {900, 0, 900, 100}, {900, 5000, 900, 100}, {1200, 0, 0, 0},
      {300, 300, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.start << ", " << c.end << ")");
    auto play = MakePlayBuffer(sound, c.start, c.end);
    ASSERT_TRUE(play.has_value());
    EXPECT_EQ(play->totalFrames, 8192u + c.count + 16384);
    std::vector<int16_t> expected(frames.begin() + static_cast<std::ptrdiff_t>(c.firstFrame),
                                  frames.begin() + static_cast<std::ptrdiff_t>(c.firstFrame + c.count));
    EXPECT_EQ(Slice(play->samples, 16384, 16384 + 2 * c.count), wave_fixtures::Le16Bytes(expected));
  }
}

TEST(PlayBuffer, EightBitStereoLeadAndTailFollowTheFormulaAndAreSilent) {
  CWaveSound sound(WaveProgram::Tonesmith);
  // Ten bytes are five stereo frames. The value 200 differs from 0x80, so the count of silent
  // bytes below can't include any of the sound.
  sound.SetSamples(2, 8000, 8, std::vector<uint8_t>(10, 200));
  auto play = MakePlayBuffer(sound);
  ASSERT_TRUE(play.has_value());
  // lead 2 * 32768 / 1 bytes, tail 2 * 65536 / 1 bytes
  ASSERT_EQ(play->samples.size(), 65536u + 10 + 131072);
  // A frame is two bytes here, one for each channel, so 196618 bytes make 98309 frames.
  EXPECT_EQ(play->totalFrames, (65536u + 10 + 131072) / 2);
  // Eight-bit PCM in WAV is unsigned with its midpoint at 0x80, so silence is 0x80 and a fill of
  // zeros would be the lowest level instead.
  EXPECT_EQ(std::count(play->samples.begin(), play->samples.end(), 0x80), 65536 + 131072);
  EXPECT_EQ(Slice(play->samples, 65536, 65546), std::vector<uint8_t>(10, 200));
}

}  // namespace
