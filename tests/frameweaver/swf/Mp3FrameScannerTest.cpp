/*
 * Checks ScanMp3Frames in three ways: on small files put together by hand, on pseudo-random bytes,
 * and on files encoded by lame, where ffprobe supplies the expected frame count. Frame, Id3Tag and
 * Join build the first kind from real header bytes, so a table row can state exactly which frames,
 * samples, rate code and channel mode must come out. The frames in the result point into the
 * scanned buffer and are not copies, so each test keeps that buffer alive while it looks at them.
 * The encoder test needs sox, lame and ffprobe to be installed.
 */
#include "frameweaver/swf/Mp3FrameScanner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "tests/platform/image/ExternalTool.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::RunTool;
using testing_support::TempFolder;

// One frame: the four header bytes, then filler that holds no sync.
std::vector<uint8_t> Frame(uint8_t b1, uint8_t b2, uint8_t b3, size_t length) {
  // The four header bytes are written without a check, so length must be at least 4.
  std::vector<uint8_t> frame(length, 0x11);
  frame[0] = 0xFF, frame[1] = b1, frame[2] = b2, frame[3] = b3;
  return frame;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// An ID3v2.3 tag whose body is size bytes with false syncs in it, as album art has.
std::vector<uint8_t> Id3Tag(size_t size) {
  // An ID3v2 size is stored as four groups of 7 bits, highest first, with the top bit of each byte
  // clear. For 20000 the bytes are 0, 1, 28 and 32: 16384 + 28 * 128 + 32. The 10 header bytes are
  // not part of that size.
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, uint8_t(size >> 21 & 0x7F), uint8_t(size >> 14 & 0x7F),
                              uint8_t(size >> 7 & 0x7F), uint8_t(size & 0x7F)};
  // Every 97th byte is 0xFF and the one after it has its top three bits set, as in FF E1 at the
  // start. That is the 11-bit pattern that opens an MPEG frame, so a scanner that searched the tag
  // instead of skipping it would keep meeting false starts.
  for (size_t i = 0; i < size; ++i) tag.push_back(i % 97 == 0 ? 0xFF : uint8_t(0xE0 + i % 7));
  return tag;
}

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz: 417 bytes, 418 with padding.
const std::vector<uint8_t> STEREO = Frame(0xFB, 0x90, 0x00, 417);
// 144 * 128000 / 44100 is 417.9, cut to 417. The 0x02 bit in the third byte is the padding flag,
// which makes the frame one byte longer.
const std::vector<uint8_t> PADDED = Frame(0xFB, 0x92, 0x00, 418);
// The top two bits of the fourth byte hold the channel mode, and 11 means a single channel.
const std::vector<uint8_t> MONO = Frame(0xFB, 0x90, 0xC0, 417);
// MPEG-2 Layer III, 64 kbit/s, 22.05 kHz: 72 * 64000 / 22050 = 208 bytes.
const std::vector<uint8_t> MPEG2 = Frame(0xF3, 0x80, 0x00, 208);
// MPEG-2.5 Layer III, 32 kbit/s, 11.025 kHz: 72 * 32000 / 11025 = 208 bytes.
const std::vector<uint8_t> MPEG25 = Frame(0xE3, 0x40, 0x00, 208);
// MPEG-1 Layer II.
const std::vector<uint8_t> LAYER2 = Frame(0xFD, 0x90, 0x00, 417);

TEST(Mp3FrameScannerTest, FramesSamplesRateAndChannels) {
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    size_t frames;
    // An MPEG-1 Layer III frame counts 1152 samples and an MPEG-2 or 2.5 frame 576, so three of
    // the first give 3456 and two of the second 1152.
    uint32_t samples;
    // The expected code is 3 for 44.1 kHz, 2 for 22.05 kHz and 1 for 11.025 kHz. Input without any
    // frame has to give 3 and stereo.
    int rate;
    bool stereo;
  } cases[] = {
      {"three MPEG-1 frames, one padded", Join({STEREO, PADDED, STEREO}), 3, 3456, 3, true},
      {"the last frame decides mono", Join({STEREO, MONO}), 2, 2304, 3, false},
      {"junk before the first frame", Join({std::vector<uint8_t>(1000, 0x20), STEREO}), 1, 1152, 3, true},
      {"junk past the search limit", Join({std::vector<uint8_t>(5000, 0x20), STEREO}), 0, 0, 3, true},
      {"a Layer II frame ends the sound", Join({STEREO, LAYER2, STEREO}), 1, 1152, 3, true},
      {"a cut-off last frame is left out", Join({STEREO, std::vector<uint8_t>(STEREO.begin(), STEREO.begin() + 100)}),
       1, 1152, 3, true},
      {"MPEG-2 frames hold 576 samples", Join({MPEG2, MPEG2}), 2, 1152, 2, true},
      {"MPEG-2.5", Join({MPEG25}), 1, 576, 1, true},
      {"an ID3v2 tag longer than the search", Join({Id3Tag(20000), STEREO, STEREO}), 2, 2304, 3, true},
      {"an ID3v2 tag that claims more than the file", Join({Id3Tag(10), STEREO}), 1, 1152, 3, true},
      {"an implausible header is stepped over", Join({Frame(0xFB, 0xF0, 0x00, 20), STEREO}), 1, 1152, 3, true},
      {"empty", {}, 0, 0, 3, true},
  };
  for (const auto& c : cases) {
    Mp3FrameRun run = ScanMp3Frames(c.file);
    EXPECT_EQ(run.frames.size(), c.frames) << c.name;
    EXPECT_EQ(run.sampleCount, c.samples) << c.name;
    EXPECT_EQ(run.rateCode, c.rate) << c.name;
    EXPECT_EQ(run.stereo, c.stereo) << c.name;
  }
  // Frames are taken whole, in order.
  std::vector<uint8_t> tagged = Join({Id3Tag(20000), STEREO, PADDED});
  Mp3FrameRun run = ScanMp3Frames(tagged);
  ASSERT_EQ(run.frames.size(), 2u);
  // The padded frame must come back with all 418 bytes; taking 417 would lose its last one.
  EXPECT_EQ(std::vector<uint8_t>(run.frames[1].begin(), run.frames[1].end()), PADDED);
}

TEST(Mp3FrameScannerTest, TagClaimingTooMuchIsNotSkippedPastTheFile) {
  // The declared size runs past the end: nothing after it can be audio.
  std::vector<uint8_t> tag = Id3Tag(10);
  tag[9] = 0x7F;
  EXPECT_TRUE(ScanMp3Frames(Join({tag, STEREO})).frames.empty());
}

TEST(Mp3FrameScannerTest, RandomBytesGiveFramesInsideTheData) {
  // A fixed seed makes every run see the same bytes, so a failing round can be repeated.
  uint32_t state = 7;
  for (int round = 0; round < 200; ++round) {
    // The multiplication and remainder come before the addition, so sizes run from 1 to at most
    // 5000 and the data is never empty.
    std::vector<uint8_t> data(1 + round * 37 % 5000);
    for (uint8_t& byte : data) {
      state = state * 1103515245u + 12345u;
      byte = uint8_t(state >> 24) | (round % 2 ? 0xE0 : 0);  // many syncs on odd rounds
    }
    Mp3FrameRun run = ScanMp3Frames(data);
    for (auto frame : run.frames) {
      // Both ends are checked: a frame may end exactly at the end of the data but not beyond it.
      ASSERT_GE(frame.data(), data.data());
      ASSERT_LE(frame.data() + frame.size(), data.data() + data.size());
    }
  }
}

// The MP3 encoder a user would pick, read back by ffprobe.
TEST(Mp3FrameScannerTest, FindsEveryFrameThatFfprobeFindsInEncoderOutput) {
  TempFolder dir;
  ASSERT_EQ(RunTool({"sox", "-n", "-r", "44100", "-c", "2", dir.File("tone.wav"), "synth", "1.3", "sine", "440"}), 0);
  const struct {
    const char* name;
    std::vector<std::string> options;
    int rate;
  } cases[] = {
      {"44k.mp3", {"-b", "128"}, 3},
      {"22k.mp3", {"--resample", "22.05", "-b", "64"}, 2},
      {"11k.mp3", {"--resample", "11.025", "-b", "32", "-m", "m"}, 1},
      {"vbr.mp3", {"-V", "4", "--add-id3v2", "--tt", std::string(300, 'x')}, 3},
  };
  for (const auto& c : cases) {
    // With -t lame leaves out its own information frame, which looks like a frame but carries no
    // sound and could make the two counts differ.
    std::vector<std::string> lame = {"lame", "--quiet", "-t"};
    lame.insert(lame.end(), c.options.begin(), c.options.end());
    lame.insert(lame.end(), {dir.File("tone.wav"), dir.File(c.name)});
    ASSERT_EQ(RunTool(lame), 0) << c.name;
    ASSERT_EQ(RunTool({"ffprobe", "-v", "error", "-select_streams", "a", "-count_packets", "-show_entries",
                       "stream=nb_read_packets", "-of", "csv=p=0", "-o", dir.File("count.txt"), dir.File(c.name)}),
              0);
    std::vector<uint8_t> text = dir.Read("count.txt");
    // The csv form with p=0 prints the bare number, so stoi can read it directly.
    int packets = std::stoi(std::string(text.begin(), text.end()));
    std::vector<uint8_t> file = dir.Read(c.name);
    Mp3FrameRun run = ScanMp3Frames(file);
    EXPECT_EQ(int(run.frames.size()), packets) << c.name;
    EXPECT_EQ(run.rateCode, c.rate) << c.name;
    size_t bytes = std::accumulate(run.frames.begin(), run.frames.end(), size_t{0},
                                   [](size_t sum, auto frame) { return sum + frame.size(); });
    // Every byte is audio but the tags at either end.
    size_t tags = 0;
    if (file[0] == 'I' && file[1] == 'D' && file[2] == '3') {
      // The same 7-bit groups that Id3Tag writes, plus the 10 header bytes.
      tags += 10 + (size_t(file[6]) << 21 | size_t(file[7]) << 14 | size_t(file[8]) << 7 | file[9]);
    }
    // An ID3v1 tag takes the last 128 bytes and starts with TAG. The size test keeps the index
    // from wrapping below zero on a short file.
    if (file.size() > 128 && file[file.size() - 128] == 'T' && file[file.size() - 127] == 'A') tags += 128;
    // A matching count alone could hide wrong lengths; the byte sum also fails if a frame is cut
    // short or runs into its neighbour.
    EXPECT_EQ(bytes, file.size() - tags) << c.name;
  }
}

}  // namespace
