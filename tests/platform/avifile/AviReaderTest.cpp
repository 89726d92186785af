// The AVI reader on files it did not write: a WAV seen as one audio stream, and damaged
// files, which open or not but never read past what the file holds.

#include "platform/avifile/AviReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/avifile/AviWriter.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::TempFolder;

// Reads in binary mode so that no byte is altered. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Opening truncates the file, so a shorter round leaves no tail of the one before. The stream
// closes on return, which puts every byte in the file before a reader opens it.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A small two-stream file of ours.
std::vector<uint8_t> SampleAvi(const TempFolder& dir) {
  // The file stays in the folder after its bytes are returned, and the reader test opens it there
  // by this name.
  std::string path = dir.File("sample.avi");
  auto writer = platform::AviWriter::Create(path, 4096);
  platform::AviStreamHeader video;
  video.fccType = platform::STREAM_VIDEO;
  video.rate = 12;
  std::vector<uint8_t> format(40, 0);
  int v = writer->AddStream(video, format);
  platform::AviStreamHeader audio;
  audio.fccType = platform::STREAM_AUDIO;
  audio.sampleSize = 4;
  int a = writer->AddStream(audio, std::vector<uint8_t>(16, 1));
  // Each video write is one sample, so ten writes give a length of 10. Each audio write is 400
  // bytes of 4-byte samples, that is 100, so five give 500.
  for (int i = 0; i < 10; ++i) writer->Write(v, std::vector<uint8_t>(300, static_cast<uint8_t>(i)), 1, platform::AVIIF_KEYFRAME);
  for (int i = 0; i < 5; ++i) writer->Write(a, std::vector<uint8_t>(400, 9), 100, platform::AVIIF_KEYFRAME);
  writer->Close();
  return ReadAll(path);
}

TEST(AviReader, AWavFileIsOneAudioStreamOfWholeBlocks) {
  TempFolder dir;
  std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                              1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a'};
  uint32_t bytes = 70000 * 4 + 3;  // a broken last block is left out
  // RIFF stores its numbers low byte first. The chunk declares 280003 bytes, which is 70000 blocks
  // of 4 with 3 bytes over.
  for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(bytes >> (8 * i)));
  wav.resize(wav.size() + bytes, 5);
  WriteAll(dir.File("s.wav"), wav);

  auto reader = platform::AviReader::Open(dir.File("s.wav"));
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->StreamCount(), 1);
  EXPECT_EQ(reader->Header(0).fccType, platform::STREAM_AUDIO);
  EXPECT_EQ(reader->Length(0), 70000u);
  uint32_t total = 0, samples = 0;
  std::vector<uint8_t> block;
  // ReadBlock chooses how much to hand out and reports it in samples; stepping by that count joins
  // the blocks without gap or overlap. The loop relies on a false result at the end of the stream.
  while (reader->ReadBlock(0, total, block, samples)) {
    EXPECT_EQ(block.size(), samples * 4u);
    total += samples;
  }
  EXPECT_EQ(total, 70000u);
}

TEST(AviReader, DamagedFilesNeverReadPastTheirEnd) {
  TempFolder dir;
  auto valid = SampleAvi(dir);
  auto reader = platform::AviReader::Open(dir.File("sample.avi"));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->Length(0), 10u);
  EXPECT_EQ(reader->Length(1), 500u);

  // The fixed seed makes the same damage in each run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    auto bytes = valid;
    // Every fourth round cuts the file to a random length, possibly zero. The others overwrite
    // three bytes, which may hit frame data or even write the same value, so some of these files
    // still open properly.
    if (round % 4 == 0) {
      bytes.resize(random() % bytes.size());
    } else {
      for (int e = 0; e < 3; ++e) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    }
    WriteAll(dir.File("bad.avi"), bytes);
    auto damaged = platform::AviReader::Open(dir.File("bad.avi"));
    if (!damaged) continue;
    for (int s = 0; s < damaged->StreamCount(); ++s) {
      std::vector<uint8_t> block;
      uint32_t samples = 0;
      // A damaged header may promise more than the file holds, so a false ReadBlock ends the
      // stream early. The test for zero samples is needed because p would otherwise stand still
      // and the loop never end.
      for (uint32_t p = 0; p < damaged->Length(s) && damaged->ReadBlock(s, p, block, samples) && samples > 0; p += samples) {
        // No honest block can be larger than the whole file, so a bigger one would mean a size was
        // taken from a damaged field unchecked.
        EXPECT_LE(block.size(), bytes.size());
      }
    }
  }
}

// Reopen has to judge a file before changing it, because a refusal must leave the bytes on disk
// untouched.
TEST(AviWriterReopen, DamagedFilesAreRefusedOrCompletedWithoutStrayWrites) {
  TempFolder dir;
  auto valid = SampleAvi(dir);
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    auto bytes = valid;
    if (round % 3 == 0) {
      bytes.resize(random() % bytes.size());
    } else {
      for (int e = 0; e < 3; ++e) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    }
    WriteAll(dir.File("bad.avi"), bytes);
    auto writer = platform::AviWriter::Reopen(dir.File("bad.avi"), 4096);
    if (!writer) {
      EXPECT_EQ(ReadAll(dir.File("bad.avi")), bytes);  // refused files stay as they were
      continue;
    }
    // Once the file is accepted, one more frame and the closing exercise the positions taken from
    // the damaged file. The results are not compared, as what can be saved depends on the damage.
    writer->Write(0, std::vector<uint8_t>(300, 1), 1, platform::AVIIF_KEYFRAME);
    writer->Close();
  }
}

}  // namespace
