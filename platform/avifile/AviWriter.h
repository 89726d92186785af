#pragma once
// Writes an AVI file: streams are added with their header and format, samples are appended
// in any order of streams. Closing completes the file, so what was written stays readable
// after a failure. Files past 1 GiB continue in OpenDML "AVIX" parts with a super index, so
// every sample stays reachable; the legacy index covers the first part.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/avifile/AviTypes.h"

namespace platform {

class AviWriter {
 public:
  static constexpr uint64_t PART_LIMIT = uint64_t{1} << 30;
  static constexpr int MAX_STREAMS = 3;

  // Creates or truncates the file (a file-system path); nothing when it cannot be created.
  // partLimit is the size at which a new RIFF part begins (smaller only in tests).
  static std::unique_ptr<AviWriter> Create(const std::string& nativePath, uint64_t partLimit = PART_LIMIT);
  // Opens a file this writer made and completed, to add streams and samples as if it had
  // never been closed. Nothing when the file is not laid out as this writer lays files out.
  static std::unique_ptr<AviWriter> Reopen(const std::string& nativePath, uint64_t partLimit = PART_LIMIT);
  ~AviWriter();
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // The stream's index, or -1 when no more streams fit. length is kept by the writer.
  int AddStream(const AviStreamHeader& header, std::span<const uint8_t> format);
  // Appends one chunk holding sampleCount samples of the stream.
  bool Write(int stream, std::span<const uint8_t> data, uint32_t sampleCount, uint32_t flags);
  // Samples written to the stream so far: the position of the next write.
  uint32_t Length(int stream) const;
  // Writes the indexes and headers. False when the file could not be completed.
  bool Close();

 private:
  struct ChunkEntry {
    uint64_t offset;  // of the chunk header in the file
    uint32_t size;
    uint32_t flags;
  };
  struct PartIndex {
    uint64_t offset;  // of the part's ix chunk
    uint32_t size;
    uint32_t duration;
  };
  struct Stream {
    AviStreamHeader header;
    std::vector<uint8_t> format;
    uint32_t chunkId;
    uint32_t length = 0;
    uint32_t largestChunk = 0;
    uint32_t framesInFirstPart = 0;
    uint32_t partSamples = 0;            // samples in the current part
    std::vector<ChunkEntry> partChunks;  // chunks of the current part
    std::vector<PartIndex> parts;
  };

  explicit AviWriter(std::FILE* file, uint64_t partLimit);
  bool BeginPart();
  bool EndPart();
  bool PatchSize(uint64_t chunkStart, uint64_t chunkEnd);
  bool ReadBack();
  bool ReadBytes(uint64_t offset, void* buffer, size_t size);
  std::vector<uint8_t> HeaderList() const;

  std::FILE* file_;
  uint64_t partLimit_;
  bool ok_ = true;
  bool closed_ = false;
  std::vector<Stream> streams_;
  int partNumber_ = 0;
  uint64_t riffStart_ = 0;
  uint64_t moviStart_ = 0;  // the part's 'LIST' of movi
  std::vector<ChunkEntry> legacyIndex_;
  std::vector<int> legacyStreams_;
};

}  // namespace platform
