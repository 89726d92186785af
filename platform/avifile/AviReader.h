#pragma once
// Reads the streams of an AVI file (also its OpenDML "AVIX" parts), or of a WAV file seen
// as a file with one audio stream. Sizes and counts from the file are checked against the
// file before use; a damaged file does not open.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/avifile/AviTypes.h"

namespace platform {

class AviReader {
 public:
  // A file-system path; nothing when the file is not a readable AVI or WAV file.
  static std::unique_ptr<AviReader> Open(const std::string& nativePath);
  ~AviReader();
  AviReader(const AviReader&) = delete;
  AviReader& operator=(const AviReader&) = delete;

  int StreamCount() const { return static_cast<int>(streams_.size()); }
  // The stream number of the index-th stream of a type ("vids", "auds"), or -1.
  int FindStream(uint32_t fccType, int index = 0) const;
  // The header as the file states it, with length counted from the data present.
  const AviStreamHeader& Header(int stream) const { return streams_.at(static_cast<size_t>(stream)).header; }
  const std::vector<uint8_t>& Format(int stream) const { return streams_.at(static_cast<size_t>(stream)).format; }
  uint32_t Start(int stream) const { return Header(stream).start; }
  uint32_t Length(int stream) const { return Header(stream).length; }

  // Reads the convenient block at sample position: one chunk of the stream (for a WAV file
  // a piece of its data). samples tells how many samples the bytes hold; false past the end
  // or when the file cannot be read.
  bool ReadBlock(int stream, uint32_t position, std::vector<uint8_t>& data, uint32_t& samples);

 private:
  struct Chunk {
    uint64_t offset;  // of the data
    uint32_t size;
    uint32_t firstSample;
    uint32_t samples;
  };
  struct Stream {
    AviStreamHeader header;
    std::vector<uint8_t> format;
    std::vector<Chunk> chunks;
  };

  explicit AviReader(std::FILE* file, uint64_t size) : file_(file), size_(size) {}
  bool ReadAvi();
  bool ReadWav();
  bool ReadAt(uint64_t offset, void* buffer, size_t size);
  bool ReadHeaderList(uint64_t start, uint64_t end);
  void CollectChunks(uint64_t start, uint64_t end);
  uint32_t SamplesIn(const Stream& stream, uint32_t bytes) const;

  std::FILE* file_;
  uint64_t size_;
  std::vector<Stream> streams_;
};

}  // namespace platform
