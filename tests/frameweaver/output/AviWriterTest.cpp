// AVI files of ours, read back by ffprobe and ffmpeg.

#include <gtest/gtest.h>

#include <cstring>

#include "common/ByteWriter.h"
#include "frameweaver/output/AviFrameWriter.h"
#include "frameweaver/output/AviSoundMerge.h"
#include "frameweaver/output/FrameFiles.h"
#include "platform/avifile/AviReader.h"
#include "platform/avifile/AviWriter.h"
#include "platform/text/Cp932.h"
#include "platform/ui/RecordingUi.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempFolder;

// A 24-bit bottom-up BMP whose pixels depend on the seed; colours adds a colour table.
std::vector<uint8_t> MakeBmp(int width, int height, int seed, uint32_t colours = 0) {
  // BMP rows fill up to a multiple of 4 bytes: width 5 gives 15 bytes of pixels and a stride of
  // 16, while width 4 gives 12 and needs no padding.
  size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  // The 14-byte file header and the 40-byte info header end at 54. A colour table adds 4 bytes per
  // entry, so two colours move the pixels to 62.
  uint32_t pixelsAt = 54 + 4 * colours;
  ByteWriter out;
  out.Text("BM");
  out.LE32(static_cast<uint32_t>(pixelsAt + stride * static_cast<size_t>(height)));
  out.LE32(0);
  out.LE32(pixelsAt);
  out.LE32(40);
  out.LE32(static_cast<uint32_t>(width));
  // A positive height marks the rows as bottom-up, which TopDownPixels relies on when it turns
  // them round.
  out.LE32(static_cast<uint32_t>(height));
  out.LE16(1);
  out.LE16(24);
  // Compression 0 means plain pixels, for which the image size field after it may stay 0 too.
  out.LE32(0);
  out.LE32(0);
  out.LE32(0);
  out.LE32(0);
  out.LE32(colours);
  out.LE32(0);
  out.Zeros(4 * colours);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The casts wrap at 256. At x = 0, y = 0 the third byte is the seed itself, so frames with
      // different seeds below 256 differ from the first pixel on.
      out.U8(static_cast<uint8_t>(seed * 31 + x * 7));
      out.U8(static_cast<uint8_t>(seed * 17 + y * 5));
      out.U8(static_cast<uint8_t>(x * y + seed));
    }
    out.Zeros(stride - static_cast<size_t>(width) * 3);
  }
  return out.Take();
}

// The picture of a bottom-up BMP as top-down BGR rows without padding, as ffmpeg gives it.
std::string TopDownPixels(const std::vector<uint8_t>& bmp, int width, int height) {
  size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  // Two bytes of the little-endian offset are enough for the small values MakeBmp writes, such as
  // 54 or 62.
  uint32_t pixelsAt = bmp[10] | (bmp[11] << 8);
  std::string rows;
  // The last stored row is the top of the picture, so the walk goes backwards and copies only the
  // pixel bytes, without the row padding.
  for (int y = height - 1; y >= 0; --y) {
    rows.append(reinterpret_cast<const char*>(&bmp[pixelsAt + static_cast<size_t>(y) * stride]),
                static_cast<size_t>(width) * 3);
  }
  return rows;
}

// A PCM WAV file: 16-bit stereo 44100 Hz.
std::vector<uint8_t> MakeWav(int frames) {
  ByteWriter out;
  out.Text("RIFF");
  // The RIFF size leaves out its own 8 bytes: the 44 header bytes less 8 make 36, plus 4 bytes per
  // stereo frame.
  out.LE32(static_cast<uint32_t>(36 + frames * 4));
  out.Text("WAVEfmt ");
  out.LE32(16);
  out.LE16(1);
  out.LE16(2);
  out.LE32(44100);
  out.LE32(44100 * 4);
  out.LE16(4);
  out.LE16(16);
  out.Text("data");
  out.LE32(static_cast<uint32_t>(frames * 4));
  // One value per channel, so two per frame; they wrap at 16 bits, which does no harm as the tests
  // compare bytes.
  for (int i = 0; i < frames * 2; ++i) out.LE16(static_cast<uint16_t>(i * 37));
  return out.Take();
}

// With -count_frames ffprobe decodes the stream, so nb_read_frames is what could really be read
// and not what a header claims. Values come in ffprobe's own field order, whatever the order of
// the entries: asking for "codec_type,codec_name" answers "rawvideo,video".
std::string Probe(const std::string& path, const std::string& entries, const std::string& stream) {
  return RunCommand("ffprobe -v error -count_frames -select_streams " + stream + " -show_entries stream=" +
                    entries + " -of csv=p=0 " + ShellQuote(path))
      .output;
}

// The header of an uncompressed 12 fps video stream of the given frame size.
platform::AviStreamHeader VideoStreamHeader(int width, int height) {
  platform::AviStreamHeader header;
  header.fccType = platform::STREAM_VIDEO;
  header.fccHandler = platform::FourCC("DIB ");
  header.rate = 12;
  // The frame rectangle has 16-bit fields, so sizes must stay below 32768.
  header.frameRight = static_cast<int16_t>(width);
  header.frameBottom = static_cast<int16_t>(height);
  return header;
}

// Frame files go into a temporary folder under the names the writer looks for, and a recording UI
// keeps messages for the tests to compare. FrameName gives a name relative to the folder, for
// Write and Read; Prefix gives the same start with the folder's path, for the code under test.
class AviWriterTest : public ::testing::Test {
 protected:
  // Frames seq_bmp_000.bmp ... of the given size.
  void WriteFrames(int count, int width, int height) {
    // The frame number is the seed, so a frame that is lost, repeated or swapped shows up in its
    // pixels.
    for (int i = 0; i < count; ++i) dir_.Write(FrameName(i), MakeBmp(width, height, i));
  }
  std::string FrameName(int i) const { return FileNameOfFrame(i); }
  static std::string FileNameOfFrame(int i) { return FrameFilePath("seq_bmp_", i); }
  std::string Prefix() const { return dir_.File("seq_bmp_"); }

  // Declared ahead of scope_, which is built from it and must be destroyed first.
  platform::RecordingUi ui_;
  platform::ScopedUi scope_{ui_};
  TempFolder dir_;
};

// Three digits are a minimum width and not a limit: 7 is padded to 007, and 1000 keeps all four
// digits.
TEST_F(AviWriterTest, FrameNamesHaveThreeDigitsThenFour) {
  EXPECT_EQ(FrameFilePath("t/seq_bmp_", 7), "t/seq_bmp_007.bmp");
  EXPECT_EQ(FrameFilePath("t/seq_bmp_", 1000), "t/seq_bmp_1000.bmp");
}

TEST_F(AviWriterTest, FfmpegDecodesEveryFrameAsWrittenAndTheMergedSound) {
  const int width = 5, height = 4, count = 10;  // 5 pixels make padded rows
  WriteFrames(count, width, height);
  // The result is 1 when all the frames went in, and 0 in the tests below where one is missing or
  // unreadable.
  ASSERT_EQ(WriteFramesToAvi(dir_.File("temp.avi"), Prefix(), 12, count), 1);
  // The upper-case extension is deliberate in effect: the sound must still be taken as a WAV.
  // 22050 frames last half a second.
  dir_.Write("temp.WAV", MakeWav(22050));
  ASSERT_TRUE(MergeSoundIntoAvi(dir_.File("out.avi"), dir_.File("temp.avi"), dir_.File("temp.WAV")));

  std::string out = NativeOf(dir_.File("out.avi"));
  EXPECT_EQ(Probe(out, "codec_type,codec_name,width,height,r_frame_rate,nb_read_frames", "v:0"),
            "rawvideo,video,5,4,12/1,10\n");
  EXPECT_EQ(Probe(out, "codec_type,codec_name,sample_rate,channels,bits_per_sample", "a:0"),
            "pcm_s16le,audio,44100,2,16\n");

  auto frames = RunCommand("ffmpeg -v error -i " + ShellQuote(out) + " -map 0:v -f rawvideo -pix_fmt bgr24 -");
  ASSERT_EQ(frames.exitCode, 0);
  // 5 * 4 * 3 = 60 bytes a frame, since ffmpeg's raw output has no row padding; ten frames make
  // 600.
  size_t frameBytes = static_cast<size_t>(width * height * 3);
  ASSERT_EQ(frames.output.size(), frameBytes * count);
  for (int k = 0; k < count; ++k) {
    EXPECT_EQ(frames.output.substr(frameBytes * static_cast<size_t>(k), frameBytes),
              TopDownPixels(dir_.Read(FrameName(k)), width, height))
        << "frame " << k;
  }
  auto audio = RunCommand("ffmpeg -v error -i " + ShellQuote(out) + " -map 0:a -f s16le -");
  auto wav = MakeWav(22050);
  // The samples start after MakeWav's 44 header bytes and must come back unchanged.
  EXPECT_EQ(audio.output, std::string(wav.begin() + 44, wav.end()));
}

TEST_F(AviWriterTest, AMissingFrameEndsTheFileAfterTheFramesBeforeIt) {
  WriteFrames(10, 4, 4);
  dir_.Write(FrameName(5), {});
  // The file must be gone altogether; an empty one would be a frame that exists but cannot be
  // read.
  std::remove(NativeOf(dir_.File(FrameName(5))).c_str());
  EXPECT_EQ(WriteFramesToAvi(dir_.File("temp.avi"), Prefix(), 12, 10), 0);
  // Frames 0 to 4 stay readable although the call reported failure, so the file was still finished
  // properly.
  EXPECT_EQ(Probe(NativeOf(dir_.File("temp.avi")), "nb_read_frames", "v:0"), "5\n");
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(AviWriterTest, AnUnreadableFrameShowsItsMessageOnceAndFails) {
  WriteFrames(4, 4, 4);
  dir_.Write(FrameName(3), std::vector<uint8_t>(20, 'B'));
  EXPECT_EQ(WriteFramesToAvi(dir_.File("temp.avi"), Prefix(), 12, 4), 0);
  // Comparing the whole list also fails on a second message, not just on a wrong text.
  EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"Size of BITMAPFILEHEADER not correct for frame #3.\n"});
}

TEST_F(AviWriterTest, FrameZeroMustBeABitmap) {
  // 100 bytes are more than the 54 of both headers, but they do not begin with "BM".
  dir_.Write(FrameName(0), std::vector<uint8_t>(100, 7));
  EXPECT_EQ(WriteFramesToAvi(dir_.File("temp.avi"), Prefix(), 12, 1), 0);
}

TEST_F(AviWriterTest, AColourTableIsSkippedAndTheFormatStays40Bytes) {
  // Two colours put the pixels at 62, where the expected sample starts.
  auto frame = MakeBmp(4, 2, 3, 2);
  dir_.Write(FrameName(0), frame);
  ASSERT_EQ(WriteFramesToAvi(dir_.File("temp.avi"), Prefix(), 12, 1), 1);
  auto reader = platform::AviReader::Open(NativeOf(dir_.File("temp.avi")));
  ASSERT_TRUE(reader);
  // Only the info header is stored as the stream format; the 8 bytes of colour table are not.
  EXPECT_EQ(reader->Format(0).size(), 40u);
  std::vector<uint8_t> sample;
  uint32_t samples = 0;
  ASSERT_TRUE(reader->ReadBlock(0, 0, sample, samples));
  EXPECT_EQ(sample, std::vector<uint8_t>(frame.begin() + 62, frame.end()));
  EXPECT_EQ(reader->Header(0).fccHandler, platform::FourCC("DIB "));
  // In an AVI stream header, -1 stands for the default quality.
  EXPECT_EQ(reader->Header(0).quality, -1);
}

TEST_F(AviWriterTest, OnlyAWavOrATwoStreamFileGivesTheSoundTrack) {
  WriteFrames(2, 4, 4);
  ASSERT_EQ(WriteFramesToAvi(dir_.File("temp.avi"), Prefix(), 12, 2), 1);
  dir_.Write("sound.dat", MakeWav(100));
  // The merge succeeds even when it takes no sound, so only the stream count tells whether there
  // is a track.
  ASSERT_TRUE(MergeSoundIntoAvi(dir_.File("a.avi"), dir_.File("temp.avi"), dir_.File("sound.dat")));
  EXPECT_EQ(platform::AviReader::Open(NativeOf(dir_.File("a.avi")))->StreamCount(), 1);

  // a.avi has just its video stream, so it has no sound to give.
  ASSERT_TRUE(MergeSoundIntoAvi(dir_.File("b.avi"), dir_.File("temp.avi"), dir_.File("a.avi")));
  EXPECT_EQ(platform::AviReader::Open(NativeOf(dir_.File("b.avi")))->StreamCount(), 1);

  EXPECT_FALSE(MergeSoundIntoAvi(dir_.File("c.avi"), dir_.File("temp.avi"), dir_.File("none.wav")));
  // A failed merge must leave no output file behind.
  EXPECT_FALSE(dir_.Has("c.avi"));
}

// Also for repeated frames left as empty chunks, as the output job leaves them for reelpress.
TEST_F(AviWriterTest, MovingTheVideoFileGivesTheSameFileAsCopyingIt) {
  WriteFrames(6, 5, 4);
  dir_.Write("temp.wav", MakeWav(3000));
  // Both passes write temp.avi afresh, because the merge that moves it takes it away.
  for (bool emptyRepeats : {false, true}) {
    if (emptyRepeats) {
      auto avi = AviFrameStream::Create(dir_.File("temp.avi"), 12);
      ASSERT_TRUE(avi);
      auto first = MakeBmp(5, 4, 0), last = MakeBmp(5, 4, 1);
      // Bytes 14 to 53 of the BMP are its info header, which serves as the stream format; the
      // pixels follow at 54.
      ASSERT_TRUE(avi->Begin(std::span(first.data() + 14, 40)));
      ASSERT_TRUE(avi->Add(std::span(first.data() + 54, first.size() - 54)));
      ASSERT_TRUE(avi->AddRepeat() && avi->AddRepeat());
      ASSERT_TRUE(avi->Add(std::span(last.data() + 54, last.size() - 54)));
      ASSERT_TRUE(avi->Close());
    } else {
      ASSERT_EQ(WriteFramesToAvi(dir_.File("temp.avi"), Prefix(), 12, 6), 1);
    }
    // The copy has to be made before the moving merge, which uses up temp.avi.
    dir_.Write("copy.avi", dir_.Read("temp.avi"));
    ASSERT_TRUE(MergeSoundIntoAvi(dir_.File("copied.avi"), dir_.File("copy.avi"), dir_.File("temp.wav")));
    ASSERT_TRUE(MergeSoundIntoMovedAvi(dir_.File("moved.avi"), dir_.File("temp.avi"), dir_.File("temp.wav")));
    EXPECT_FALSE(dir_.Has("temp.avi"));
    EXPECT_EQ(dir_.Read("moved.avi"), dir_.Read("copied.avi")) << emptyRepeats;
    std::string moved = NativeOf(dir_.File("moved.avi"));
    EXPECT_EQ(Probe(moved, "codec_name,sample_rate", "a:0"), "pcm_s16le,44100\n");
    // Repeats count as frames although their chunks are empty: one picture, two repeats and
    // another picture make 4.
    EXPECT_EQ(platform::AviReader::Open(moved)->Length(0), emptyRepeats ? 4u : 6u);
  }
}

TEST_F(AviWriterTest, AVideoFileNotOfOursIsCopiedNotMoved) {
  std::string theirs = NativeOf(dir_.File("theirs.avi"));
  ASSERT_EQ(RunCommand("ffmpeg -v error -f lavfi -i testsrc=s=16x16:r=12 -frames:v 3 -c:v rawvideo -pix_fmt bgr24 " +
                       ShellQuote(theirs)).exitCode,
            0);
  // Reopen refuses a file from another writer, so the merge below has to copy, and the source
  // stays where it was.
  EXPECT_FALSE(platform::AviWriter::Reopen(theirs));
  dir_.Write("s.wav", MakeWav(100));
  ASSERT_TRUE(MergeSoundIntoMovedAvi(dir_.File("out.avi"), dir_.File("theirs.avi"), dir_.File("s.wav")));
  EXPECT_TRUE(dir_.Has("theirs.avi"));
  EXPECT_EQ(Probe(NativeOf(dir_.File("out.avi")), "nb_read_frames", "v:0"), "3\n");
}

// Parts of a few kilobytes exercise the same code as parts of 1 GiB.
TEST_F(AviWriterTest, OpenDmlPartsKeepEveryFrameReachable) {
  std::string path = NativeOf(dir_.File("parts.avi"));
  const int width = 16, height = 16, count = 40;
  {
    // A frame takes 16 * 16 * 3 = 768 bytes, so 40 of them make 30720, far beyond one part of
    // 8192.
    auto writer = platform::AviWriter::Create(path, 8 * 1024);
    ASSERT_TRUE(writer);
    auto bmp = MakeBmp(width, height, 0);
    int stream = writer->AddStream(VideoStreamHeader(width, height), std::span(bmp.data() + 14, 40));
    for (int k = 0; k < count; ++k) {
      auto frame = MakeBmp(width, height, k);
      ASSERT_TRUE(writer->Write(stream, std::span(frame.data() + 54, frame.size() - 54), 1, platform::AVIIF_KEYFRAME));
    }
    ASSERT_TRUE(writer->Close());
  }
  auto frames = RunCommand("ffmpeg -v error -i " + ShellQuote(path) + " -f rawvideo -pix_fmt bgr24 -");
  ASSERT_EQ(frames.exitCode, 0);
  size_t frameBytes = width * height * 3;
  ASSERT_EQ(frames.output.size(), frameBytes * count);
  // The last frame lies furthest from the first part, so its pixels show that the later parts are
  // found and in order.
  EXPECT_EQ(frames.output.substr(frameBytes * (count - 1)), TopDownPixels(MakeBmp(width, height, count - 1), width, height));
  EXPECT_EQ(platform::AviReader::Open(path)->Length(0), static_cast<uint32_t>(count));
}

// Sound added to a reopened file of several parts lands as if it had been written at once.
TEST_F(AviWriterTest, AReopenedFileOfManyPartsEqualsOneWrittenAtOnce) {
  const int width = 16, height = 16, count = 30;
  auto bmp = MakeBmp(width, height, 0);
  // A little-endian PCM format: tag 1, 2 channels, 0xAC44 = 44100 Hz, 0x2B110 = 176400 bytes a
  // second, 4 bytes per sample frame, 16 bits.
  std::vector<uint8_t> audioFormat = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
  platform::AviStreamHeader audio;
  audio.fccType = platform::STREAM_AUDIO;
  // Rate over scale gives the sample rate, 176400 / 4 = 44100. With 4 bytes a sample, the
  // 1000-byte chunks below hold 250 samples.
  audio.scale = 4;
  audio.rate = 44100 * 4;
  audio.sampleSize = 4;
  // ASSERT macros need a function that returns void, and on failure they leave only the lambda,
  // not the test.
  auto writeVideo = [&](platform::AviWriter& writer) {
    int stream = writer.AddStream(VideoStreamHeader(width, height), std::span(bmp.data() + 14, 40));
    for (int k = 0; k < count; ++k) {
      auto frame = MakeBmp(width, height, k);
      ASSERT_TRUE(writer.Write(stream, std::span(frame.data() + 54, frame.size() - 54), 1, platform::AVIIF_KEYFRAME));
    }
  };
  auto writeAudio = [&](platform::AviWriter& writer) {
    int stream = writer.AddStream(audio, audioFormat);
    for (int k = 0; k < 8; ++k) ASSERT_TRUE(writer.Write(stream, std::vector<uint8_t>(1000, static_cast<uint8_t>(k)), 250, platform::AVIIF_KEYFRAME));
  };
  std::string once = NativeOf(dir_.File("once.avi")), twice = NativeOf(dir_.File("twice.avi"));
  {
    // All three writers get the same part size, as the places where parts begin show in the bytes
    // compared at the end.
    auto writer = platform::AviWriter::Create(once, 8 * 1024);
    writeVideo(*writer);
    writeAudio(*writer);
    ASSERT_TRUE(writer->Close());
  }
  {
    auto writer = platform::AviWriter::Create(twice, 8 * 1024);
    writeVideo(*writer);
    ASSERT_TRUE(writer->Close());
  }
  {
    auto writer = platform::AviWriter::Reopen(twice, 8 * 1024);
    ASSERT_TRUE(writer);
    // The video is already known after reopening, so only the sound is written.
    EXPECT_EQ(writer->Length(0), static_cast<uint32_t>(count));
    writeAudio(*writer);
    ASSERT_TRUE(writer->Close());
  }
  EXPECT_EQ(dir_.Read("twice.avi"), dir_.Read("once.avi"));
  EXPECT_EQ(RunCommand("ffmpeg -v error -i " + ShellQuote(twice) + " -f null -").exitCode, 0);
}

// A file past 1 GiB is still read to its last frame.
TEST_F(AviWriterTest, AShowLargerThanOneGibibyteDecodesToItsLastFrame) {
  // 1920 * 1080 * 3 = 6220800 bytes a frame; 200 frames make 1244160000, more than the 1073741824
  // of 1 GiB.
  const int width = 1920, height = 1080, count = 200;
  std::string path = NativeOf(dir_.File("big.avi"));
  auto bmp = MakeBmp(width, height, 1);
  {
    // No part size is passed here, so the writer's default is what gets tested.
    auto writer = platform::AviWriter::Create(path);
    int stream = writer->AddStream(VideoStreamHeader(width, height), std::span(bmp.data() + 14, 40));
    std::span<const uint8_t> pixels(bmp.data() + 54, bmp.size() - 54);
    for (int k = 0; k < count - 1; ++k) ASSERT_TRUE(writer->Write(stream, pixels, 1, platform::AVIIF_KEYFRAME));
    // A different seed sets the final frame apart from the 199 equal ones before it.
    auto last = MakeBmp(width, height, 9);
    ASSERT_TRUE(writer->Write(stream, std::span(last.data() + 54, last.size() - 54), 1, platform::AVIIF_KEYFRAME));
    ASSERT_TRUE(writer->Close());
  }
  EXPECT_EQ(Probe(path, "nb_read_frames", "v:0"), "200\n");
  // Frames count from 0, so n = 199 is the last of 200. The backslash keeps the comma inside the
  // filter expression, and -vsync 0 stops ffmpeg from filling the time before the frame with
  // copies.
  auto frame = RunCommand("ffmpeg -v error -i " + ShellQuote(path) +
                          " -vf select='eq(n\\,199)' -vsync 0 -f rawvideo -pix_fmt bgr24 -");
  // Compared with == so that a failure does not print two strings of 6 MB.
  EXPECT_TRUE(frame.output == TopDownPixels(MakeBmp(width, height, 9), width, height));
}

}  // namespace
