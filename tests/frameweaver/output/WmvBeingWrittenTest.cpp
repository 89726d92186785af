// Reading the WMV reelpress writes while it grows: a real reelpress WMV is laid down step by
// step the way reelpress lays it down (header with the sizes still open, data packets in
// pieces, the index, the header again, the rename), and the reader must hand out the header
// it first saw, then whole packets only, never the index, and end where the data ends.

#include "frameweaver/output/WmvBeingWritten.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::NativeOf;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using testing_support::TempFolder;

uint64_t Le64(const std::vector<uint8_t>& bytes, size_t at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | bytes[at + static_cast<size_t>(i)];
  return value;
}

// A WMV of reelpress and where its parts lie.
struct WmvLayout {
  std::vector<uint8_t> file;
  size_t headerEnd = 0;  // the first packet
  size_t dataEnd = 0;    // the index follows
  size_t packetSize = 0;
};

class WmvBeingWrittenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string avi = NativeOf(folder_.File("show.avi")), wmv = NativeOf(folder_.File("made.wmv"));
    ASSERT_EQ(RunCommand("ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=12 -f lavfi -i sine=frequency=500 "
                         "-t 4 -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le " + ShellQuote(avi) + " && " +
                         ShellQuote(REELPRESS) + " " + ShellQuote(avi) + " " + ShellQuote(wmv) + " 160 120 160 120")
                  .exitCode,
              0);
    wmv_.file = folder_.Read("made.wmv");
    size_t header = static_cast<size_t>(Le64(wmv_.file, 16));
    wmv_.headerEnd = header + 50;
    wmv_.dataEnd = header + static_cast<size_t>(Le64(wmv_.file, header + 16));
    wmv_.packetSize = 3200;
    ASSERT_EQ((wmv_.dataEnd - wmv_.headerEnd) % wmv_.packetSize, 0u);
    ASSERT_GE((wmv_.dataEnd - wmv_.headerEnd) / wmv_.packetSize, 6u);
    ASSERT_GT(wmv_.file.size(), wmv_.dataEnd);  // an index follows the data
    // The header as reelpress first writes it: the data object's size still open.
    firstHeader_.assign(wmv_.file.begin(), wmv_.file.begin() + static_cast<ptrdiff_t>(wmv_.headerEnd));
    std::memset(&firstHeader_[header + 16], 0, 8);
    firstHeader_[header + 16] = 50;
  }

  std::string Target() const { return NativeOf(folder_.File("movie.wmv")); }
  std::string Part() const { return Target() + ".partAbC123"; }

  void Append(const std::string& path, size_t from, size_t to) const {
    AppendBytes(path, Bytes(from, to));
  }
  static void AppendBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
  }
  void WriteFirstHeader() const {
    FILE* file = std::fopen(Part().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(firstHeader_.data(), 1, firstHeader_.size(), file), firstHeader_.size());
    std::fclose(file);
  }
  // The header written again with its sizes, and the rename.
  void Finish() const {
    FILE* file = std::fopen(Part().c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(wmv_.file.data(), 1, wmv_.headerEnd, file), wmv_.headerEnd);
    std::fclose(file);
    ASSERT_EQ(std::rename(Part().c_str(), Target().c_str()), 0);
  }

  // Reads exactly count bytes (each read must give some).
  static std::vector<uint8_t> ReadExactly(WmvBeingWritten& reader, size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t got = 0; got < count;) {
      int n = reader.Read(bytes.data() + got, static_cast<int>(std::min<size_t>(count - got, 1000)));
      if (n <= 0) {
        ADD_FAILURE() << "read gave " << n << " after " << got << " of " << count << " bytes";
        return {};
      }
      got += static_cast<size_t>(n);
    }
    return bytes;
  }

  std::vector<uint8_t> Bytes(size_t from, size_t to) const {
    return {wmv_.file.begin() + static_cast<ptrdiff_t>(from), wmv_.file.begin() + static_cast<ptrdiff_t>(to)};
  }

  TempFolder folder_;
  WmvLayout wmv_;
  std::vector<uint8_t> firstHeader_;
};

// Each read is made only when the bytes it must give are there, so none waits.
TEST_F(WmvBeingWrittenTest, GivesTheFirstHeaderThenWholePacketsAndEndsWhereTheDataEnds) {
  folder_.WriteText("movie.wmv.partOld999", "left by a run killed outright");
  WmvBeingWritten reader(Target(), nullptr);
  WriteFirstHeader();
  size_t packet = wmv_.packetSize, written = wmv_.headerEnd + 2 * packet + packet / 2;
  Append(Part(), wmv_.headerEnd, written);
  EXPECT_EQ(ReadExactly(reader, wmv_.headerEnd + 2 * packet),
            [&] {
              auto expected = firstHeader_;
              auto packets = Bytes(wmv_.headerEnd, wmv_.headerEnd + 2 * packet);
              expected.insert(expected.end(), packets.begin(), packets.end());
              return expected;
            }());

  // The rest of the packets and the index, as long as the index of an hour-long show (more
  // than a packet): only the packets may be read.
  Append(Part(), written, wmv_.dataEnd);
  std::vector<uint8_t> index = Bytes(wmv_.dataEnd, wmv_.file.size());
  index.resize(2 * packet);
  AppendBytes(Part(), index);
  EXPECT_EQ(ReadExactly(reader, wmv_.dataEnd - (wmv_.headerEnd + 2 * packet)),
            Bytes(wmv_.headerEnd + 2 * packet, wmv_.dataEnd));
  Finish();
  reader.WriterEnded(true);
  uint8_t byte = 0;
  EXPECT_EQ(reader.Read(&byte, 1), 0);  // the end: the index is never handed out
  EXPECT_FALSE(reader.WriterFailed().load());
}

TEST_F(WmvBeingWrittenTest, AWriterThatFailsOrACancelEndsTheReadAfterWhatWasWhole) {
  for (bool cancelled : {false, true}) {
    std::remove(Part().c_str());
    std::atomic<bool> cancel{false};
    WmvBeingWritten reader(Target(), &cancel);
    WriteFirstHeader();
    Append(Part(), wmv_.headerEnd, wmv_.headerEnd + 3 * wmv_.packetSize + 10);
    EXPECT_EQ(ReadExactly(reader, wmv_.headerEnd + 3 * wmv_.packetSize).size(), wmv_.headerEnd + 3 * wmv_.packetSize);
    if (cancelled) {
      cancel.store(true);
    } else {
      std::remove(Part().c_str());  // as reelpress removes its part file when it fails
      reader.WriterEnded(false);
    }
    uint8_t byte = 0;
    EXPECT_EQ(reader.Read(&byte, 1), -1) << cancelled;
    EXPECT_EQ(reader.WriterFailed().load(), !cancelled);
  }
}

// The whole file, index included, is there before the first read: the header may be being
// written again, so the reader waits for the writer's end and reads the final file, however
// the two threads meet.
TEST_F(WmvBeingWrittenTest, AFileWhoseIndexIsAlreadyWrittenIsReadOnceItsWriterHasEnded) {
  WmvBeingWritten reader(Target(), nullptr);
  WriteFirstHeader();
  Append(Part(), wmv_.headerEnd, wmv_.file.size());
  std::thread writer([&] {
    Finish();
    reader.WriterEnded(true);
  });
  std::vector<uint8_t> got(wmv_.file.size() + 1);
  size_t total = 0;
  for (int n; (n = reader.Read(got.data() + total, static_cast<int>(got.size() - total))) > 0;) {
    total += static_cast<size_t>(n);
  }
  writer.join();
  got.resize(total);
  EXPECT_EQ(got, Bytes(0, wmv_.dataEnd));
}

TEST_F(WmvBeingWrittenTest, WhatIsNotAWmvIsRefused) {
  WmvBeingWritten reader(Target(), nullptr);
  folder_.WriteText("movie.wmv.partXyZ789", std::string(4096, 'x'));
  uint8_t byte = 0;
  EXPECT_EQ(reader.Read(&byte, 1), -1);
}

}  // namespace
