/*
 * Checks creating, converting, copying, appending and overlaying sounds, down to the bytes and the
 * header fields. Sounds are made in memory with given samples, or written as WAV files into a
 * temporary folder for the overlay tests. The fixture records messages, so a refused operation can
 * be checked for both its text and the untouched sound. Format fields are compared next to the
 * samples because byte rate and block align have to follow each change of rate, width or channels.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/WaveSound.h"
#include "platform/ui/RecordingUi.h"
#include "tests/common/WaveFixtures.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::TempFolder;
using wave_fixtures::Le16Bytes;
using wave_fixtures::MonoSound;
using wave_fixtures::RiffBuilder;
using wave_fixtures::Samples16;

class WaveSoundFormatTest : public ::testing::Test {
 protected:
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
};

// Builds a sound of any shape from raw bytes, including widths and channel counts that the
// operations refuse.
CWaveSound Sound(uint16_t channels, uint32_t rate, uint16_t bits, std::vector<uint8_t> bytes) {
  CWaveSound sound(WaveProgram::Frameweaver);
  sound.SetSamples(channels, rate, bits, std::move(bytes));
  return sound;
}

// Copies the samples into a vector, so they compare with an expected list and do not depend on the
// sound's lifetime.
std::vector<uint8_t> Bytes(const CWaveSound& sound) {
  return {sound.Samples().begin(), sound.Samples().end()};
}

TEST_F(WaveSoundFormatTest, SilenceHasTheFramesOfItsDuration) {
  CWaveSound track(WaveProgram::Frameweaver);
  ASSERT_TRUE(track.CreateSilence(1500, 2, 44100, 16));
  // 1500 ms at 44100 Hz are 66150 frames; at 4 bytes each that makes 264600 bytes.
  EXPECT_EQ(track.Frames(), 66150u);
  EXPECT_EQ(track.SampleLength(), 264600u);
  EXPECT_EQ(track.Format().format_tag, 1);
  EXPECT_EQ(track.Format().byte_rate, 176400u);
  EXPECT_EQ(track.Format().block_align, 4);
  EXPECT_TRUE(std::all_of(track.Samples().begin(), track.Samples().end(), [](uint8_t b) { return b == 0; }));

  ASSERT_TRUE(track.CreateSilence(-5, 1, 8000, 16));  // a negative duration is empty
  EXPECT_EQ(track.SampleLength(), 0u);
  // More than a WAV file can hold: the no-memory message, and the sound is kept.
  ASSERT_TRUE(track.CreateSilence(20, 1, 8000, 16));
  // 2,000,000 s * 192000 frames * 4 bytes is about 1.5 * 10^12 bytes, far beyond the 32-bit sizes
  // of a WAV file.
  EXPECT_FALSE(track.CreateSilence(2000000000, 2, 192000, 16));
  // Still the 20 ms made before: 160 frames of 2 bytes.
  EXPECT_EQ(track.SampleLength(), 320u);
  // Exactly one message also shows that the negative duration above was accepted without one.
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text.substr(0, 12), "GENE01000002");
}

TEST_F(WaveSoundFormatTest, ResamplingInterpolatesAndRepeatsTheLastFrameAtTheEnd) {
  // A ramp at 22050 Hz: doubling the rate puts each new frame half way between two old ones.
  std::vector<int16_t> ramp(1000);
  for (int i = 0; i < 1000; ++i) ramp[i] = static_cast<int16_t>(10 * i - 5000);
  CWaveSound sound = MonoSound(ramp, 22050);
  sound.Resample(44100);
  auto out = Samples16(sound);
  ASSERT_EQ(sound.Frames(), 2000u);
  EXPECT_EQ(sound.Format().sample_rate, 44100u);
  EXPECT_EQ(sound.Format().byte_rate, 88200u);
  // New frame i lies at old position i / 2: frame 1 is half way between -5000 and -4990, so -4995.
  // The loop stops at 1998, where the old sound has no following frame to interpolate with.
  for (int i = 0; i < 1998; ++i) ASSERT_EQ(out[i], 5 * i - 5000) << i;
  EXPECT_EQ(out[1998], ramp[999]);
  // Position 999.5 would need a frame 1000, so the last one is repeated.
  EXPECT_EQ(out[1999], ramp[999]);

  // One second stays one second: 48000 frames become 44100.
  CWaveSound down = MonoSound(std::vector<int16_t>(48000, 100), 48000);
  down.Resample(44100);
  EXPECT_EQ(down.Format().byte_rate, 88200u);
  EXPECT_EQ(down.Frames(), 44100u);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(WaveSoundFormatTest, ResamplingKeepsStereoChannelsApartAnd8BitSamplesUnsigned) {
  std::vector<uint8_t> frames;
  for (int i = 0; i < 100; ++i) {
    frames.push_back(200);
    frames.push_back(static_cast<uint8_t>(i));  // right: a rising ramp
  }
  CWaveSound sound = Sound(2, 8000, 8, frames);
  sound.Resample(16000);
  auto out = Bytes(sound);
  ASSERT_EQ(out.size(), 400u);
  EXPECT_EQ(sound.Format().byte_rate, 32000u);
  for (size_t i = 0; i < 200; ++i) {
    // A steady left channel beside a moving right one would show any mixing of neighbouring bytes
    // from different channels.
    ASSERT_EQ(out[2 * i], 200) << i;
    // Frame 3 lies at position 1.5, between the values 1 and 2, and is cut to 1.
    ASSERT_EQ(out[2 * i + 1], std::min<size_t>(i / 2, 99)) << i;  // trunc of half steps
  }
}

TEST_F(WaveSoundFormatTest, ResamplingAFormatItDoesNotHandleShowsWhichAndChangesNothing) {
  CWaveSound wide = Sound(1, 8000, 24, std::vector<uint8_t>(30, 1));
  wide.Resample(16000);
  CWaveSound many = Sound(3, 8000, 16, std::vector<uint8_t>(36, 1));
  many.Resample(16000);
  // One message per refused call, in call order: the 24-bit sound names its width, the
  // three-channel sound its channels.
  EXPECT_EQ(ui_.MessageTexts(),
            (std::vector<std::string>{WaveTagMessageText(WaveProgram::Frameweaver, "bitswidth"),
                                      WaveTagMessageText(WaveProgram::Frameweaver, "channels")}));
  EXPECT_EQ(wide.SampleLength(), 30u);
  EXPECT_EQ(wide.Format().sample_rate, 8000u);
  EXPECT_EQ(many.SampleLength(), 36u);
}

TEST_F(WaveSoundFormatTest, BitWidthAndChannelChangesGiveTheDefinedSamples) {
  // One conversion with its input, the expected bytes and the header fields that must change with
  // them.
  struct Case {
    const char* name;
    CWaveSound sound;
    void (*change)(CWaveSound&);
    std::vector<uint8_t> expected;
    uint16_t channels, bits, blockAlign;
    uint32_t byteRate;
  };
  // To mono is the average, cut toward zero: (-3 + 0) / 2 gives -1. For 8 bits this happens around
  // the midpoint 128: 0 and 255 are -128 and 127, whose average -0.5 becomes 0, stored as 128. 16
  // to 8 keeps the upper byte and adds 128, so -1 gives 127 and 255 gives 128. 8 to 16 is (value -
  // 128) * 256, so 255 gives 32512. 24 to 16 drops the lowest of each three bytes.
  Case cases[] = {
      {"16 to mono", Sound(2, 100, 16, Le16Bytes({-3, 0, 32767, 32767, -32768, -32767})),
       [](CWaveSound& s) { s.ToMono(); }, Le16Bytes({-1, 32767, -32767}), 1, 16, 2, 200},
      {"8 to mono", Sound(2, 100, 8, {0, 255, 0, 0, 255, 255, 10, 20}), [](CWaveSound& s) { s.ToMono(); },
       {128, 0, 255, 15}, 1, 8, 1, 100},
      {"24 to mono", Sound(2, 100, 24, {0, 0, 0x80, 0xFF, 0xFF, 0xFF}), [](CWaveSound& s) { s.ToMono(); },
       {0, 0, 0xC0}, 1, 24, 3, 300},
      {"mono to mono", Sound(1, 100, 16, Le16Bytes({5})), [](CWaveSound& s) { s.ToMono(); },
       Le16Bytes({5}), 1, 16, 2, 200},
      {"to stereo", Sound(1, 100, 16, Le16Bytes({1, -2})), [](CWaveSound& s) { s.ToStereo(); },
       Le16Bytes({1, 1, -2, -2}), 2, 16, 4, 400},
      {"16 to 8", Sound(1, 100, 16, Le16Bytes({-32768, -1, 0, 255, 256, 32767})),
       [](CWaveSound& s) { s.Convert16To8(); }, {0, 127, 128, 128, 129, 255}, 1, 8, 1, 100},
      {"8 to 16", Sound(1, 100, 8, {0, 128, 255}), [](CWaveSound& s) { s.Convert8To16(); },
       Le16Bytes({-32768, 0, 32512}), 1, 16, 2, 200},
      {"24 to 16", Sound(2, 100, 24, {0x12, 0x34, 0x56, 0xFF, 0x00, 0x80}),
       [](CWaveSound& s) { s.Convert24To16(); }, {0x34, 0x56, 0x00, 0x80}, 2, 16, 4, 400},
      {"Tonesmith's 8 to 16", Sound(1, 100, 8, {128}), [](CWaveSound& s) { s.ChangeBitWidth(16); },
       Le16Bytes({0}), 1, 16, 2, 200},
      {"Tonesmith's 16 to 16", Sound(1, 100, 16, Le16Bytes({7})), [](CWaveSound& s) { s.ChangeBitWidth(16); },
       Le16Bytes({7}), 1, 16, 2, 200},
      {"Tonesmith's 24 to 8 is not done", Sound(1, 100, 24, {1, 2, 3}),
       [](CWaveSound& s) { s.ChangeBitWidth(8); }, {1, 2, 3}, 1, 24, 3, 300},
  };
  // By non-const reference, because each change works in place on the sound held in the table.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(c.sound);
    EXPECT_EQ(Bytes(c.sound), c.expected);
    EXPECT_EQ(c.sound.Format().channels, c.channels);
    EXPECT_EQ(c.sound.Format().bits_per_sample, c.bits);
    EXPECT_EQ(c.sound.Format().block_align, c.blockAlign);
    EXPECT_EQ(c.sound.Format().byte_rate, c.byteRate);
    EXPECT_EQ(c.sound.Format().sample_rate, 100u);
  }
}

TEST_F(WaveSoundFormatTest, CopiesAreDeepAndRangesCountFramesWithZeroForTheEnd) {
  CWaveSound source = Sound(2, 100, 16, Le16Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
  CWaveSound copy = source;
  // Writing through the copy must not reach the source; shared sample storage would show 99 in
  // both.
  copy.MutableSamples()[0] = 99;
  EXPECT_EQ(Samples16(source)[0], 1);

  // The start is included and the end is not: 1 to 3 takes frames 1 and 2, that is samples 3 to 6
  // in stereo.
  EXPECT_EQ(Samples16(CWaveSound::CopyRange(source, 1, 3)), (std::vector<int16_t>{3, 4, 5, 6}));
  // An end of 0 means up to the last frame.
  EXPECT_EQ(Samples16(CWaveSound::CopyRange(source, 2, 0)), (std::vector<int16_t>{5, 6, 7, 8}));
  CWaveSound range = CWaveSound::CopyRange(source, 3, 4);
  EXPECT_EQ(range.Format().channels, 2);
  EXPECT_EQ(range.Format().sample_rate, 100u);
  EXPECT_EQ(range.Frames(), 1u);
  // Past the end: only what exists.
  EXPECT_EQ(CWaveSound::CopyRange(source, 3, 9).Frames(), 1u);
  // A start behind the four frames gives an empty sound rather than a negative count.
  EXPECT_EQ(CWaveSound::CopyRange(source, 5, 9).Frames(), 0u);
}

TEST_F(WaveSoundFormatTest, AppendJoinsOnly16BitMonoSoundsOfOneRate) {
  CWaveSound a = MonoSound({1, 2}), b = MonoSound({3}), slow = MonoSound({9}, 22050);
  a.Append(b);
  EXPECT_EQ(Samples16(a), (std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(Samples16(b), (std::vector<int16_t>{3}));
  // Another rate or a second channel is refused without converting, and the sound keeps its three
  // samples.
  a.Append(slow);
  a.Append(Sound(2, 44100, 16, Le16Bytes({4, 4})));
  EXPECT_EQ(Samples16(a), (std::vector<int16_t>{1, 2, 3}));
}

// Lays WAV files onto a longer track. It builds on the format fixture for its temporary folder and
// recorded messages.
class WaveOverlayTest : public WaveSoundFormatTest {
 protected:
  // A 3-second 44.1 kHz stereo soundtrack, as Frameweaver makes it.
  CWaveSound Track() {
    CWaveSound track(WaveProgram::Frameweaver);
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void.
    EXPECT_TRUE(track.CreateSilence(3000, 2, 44100, 16));
    return track;
  }
  // Frames of the track whose left or right sample is not silent: [first, last].
  static std::pair<size_t, size_t> SoundingFrames(const CWaveSound& track) {
    // Samples alternate left and right, so index / 2 is the frame. A silent track returns
    // {SIZE_MAX, 0}, which cannot be taken for a real range.
    auto s = Samples16(track);
    size_t first = SIZE_MAX, last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] != 0) {
        first = std::min(first, i / 2);
        last = i / 2;
      }
    }
    return {first, last};
  }
};

TEST_F(WaveOverlayTest, ASoundRunningPastTheEndFillsOnlyTheRestOfTheTrack) {
  // 2 s of a steady level, 8-bit mono at 22050 Hz: converted to the track's format first.
  dir_.Write("scene.wav", RiffBuilder().Fmt(1, 22050, 8).Chunk("data", std::vector<uint8_t>(44100, 200)).Bytes());
  CWaveSound track = Track();
  track.OverlayFile(dir_.File("scene.wav"), 1500);
  auto [first, last] = SoundingFrames(track);
  // 1500 ms is frame 66150 of 132300. The sound lasts 2 s but only 1.5 s remain, so it is cut at
  // the last frame.
  EXPECT_EQ(first, 66150u);
  EXPECT_EQ(last, 132299u);
  auto s = Samples16(track);
  // The mono level 200 becomes 72 * 256 = 18432 and appears on both channels.
  EXPECT_EQ(s[2 * 66150], (200 - 128) * 256);
  EXPECT_EQ(s[2 * 66150 + 1], (200 - 128) * 256);
  // The track has not grown: 132300 frames of 4 bytes.
  EXPECT_EQ(track.SampleLength(), 529200u);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(WaveOverlayTest, ALaterSoundReplacesTheTailOfAnEarlierOne) {
  dir_.Write("a.wav", RiffBuilder().Fmt(2, 44100, 16).Chunk("data", Le16Bytes(std::vector<int16_t>(2 * 44100, 1000))).Bytes());
  // 24-bit stereo onto the 16-bit track: the upper two bytes of each sample.
  std::vector<uint8_t> wide;
  // Little-endian, so 0x77 is the lowest byte and goes; 10 00 remains, which reads as 0x0010.
  for (int i = 0; i < 2 * 4410; ++i) wide.insert(wide.end(), {0x77, 0x10, 0x00});
  dir_.Write("b.wav", RiffBuilder().Fmt(2, 44100, 24).Chunk("data", wide).Bytes());
  CWaveSound track = Track();
  track.OverlayFile(dir_.File("a.wav"), 0);
  track.OverlayFile(dir_.File("b.wav"), 500);
  auto s = Samples16(track);
  // The later sound covers 4410 frames from 500 ms on, frames 22050 to 26459. The checks sit on
  // both sides of each edge, and at frame 44100, where the first sound has ended.
  EXPECT_EQ(s[2 * 22049], 1000);
  EXPECT_EQ(s[2 * 22050], 0x0010);  // replaced, not mixed
  EXPECT_EQ(s[2 * 26459 + 1], 0x0010);
  EXPECT_EQ(s[2 * 26460], 1000);
  EXPECT_EQ(s[2 * 44100], 0);
}

TEST_F(WaveOverlayTest, OverlaysThatCannotBeDoneLeaveTheTrackUnchanged) {
  dir_.Write("mono.wav", RiffBuilder().Fmt(1, 44100, 16).Chunk("data", Le16Bytes(std::vector<int16_t>(100, 5))).Bytes());
  // 60 bytes are ten whole frames of three 16-bit channels, so the channel count is what gets the
  // file refused.
  dir_.Write("three.wav", RiffBuilder().Fmt(3, 44100, 16).Chunk("data", std::vector<uint8_t>(60, 5)).Bytes());
  dir_.Write("twelve.wav", RiffBuilder().Fmt(1, 44100, 12).Chunk("data", std::vector<uint8_t>(60, 5)).Bytes());
  // Compressed data in the track's own shape was laid on as noise.
  dir_.Write("adpcm.wav", RiffBuilder().FmtOf(2, 2, 44100, 16).Chunk("data", std::vector<uint8_t>(60, 5)).Bytes());
  // The reference for each case: a track on which nothing was laid.
  const CWaveSound untouched = Track();
  struct Case {
    const char* name;
    std::string file;
    int32_t offsetMs;
    std::vector<std::string> messages;
  };
  // An offset outside the track is no error and shows nothing; 3000 ms is already the first frame
  // behind its end. A file that cannot be used does show a message, while the track stays as it
  // was.
  const Case cases[] = {
      {"past the end", "mono.wav", 3000, {}},
      {"far past the end", "mono.wav", 2000000000, {}},
      {"before the start", "mono.wav", -100, {}},
      {"three channels", "three.wav", 0, {"フォーマットが違う音声ファイルを処理しようとしました。"}},
      {"12 bits", "twelve.wav", 0, {"フォーマットが違う音声ファイルを処理しようとしました。"}},
      {"not PCM", "adpcm.wav", 0, {"フォーマットが違う音声ファイルを処理しようとしました。"}},
      {"missing file", "none.wav", 0, {"ファイルが見つかりませんでした。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder is shared by all cases, so messages of the previous one have to go first.
    ui_.messages.clear();
    // A new track per case, so a change made by one case cannot show up in the next.
    CWaveSound track = Track();
    track.OverlayFile(dir_.File(c.file), c.offsetMs);
    EXPECT_EQ(Bytes(track), Bytes(untouched));
    EXPECT_EQ(ui_.MessageTexts(), c.messages);
  }
}

}  // namespace
