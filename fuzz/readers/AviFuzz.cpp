// Our AVI reader (also WAV files as one audio stream): the file is opened and the first
// blocks of every stream are read.

#include <vector>

#include "fuzz/FuzzReaders.h"
#include "fuzz/FuzzScratch.h"
#include "platform/avifile/AviReader.h"

namespace fuzzing {
namespace {

// Enough blocks to reach the index entries after the first few, few enough to stay fast on
// a stream that claims millions of samples.
constexpr int BLOCKS_READ = 64;

}  // namespace

FuzzOutcome ReadAviFile(std::span<const uint8_t> input) {
  auto reader = platform::AviReader::Open(WriteScratchInput("movie.avi", input));
  if (!reader) return FuzzOutcome::Refused;
  std::vector<uint8_t> block;
  for (int stream = 0; stream < reader->StreamCount(); ++stream) {
    uint32_t position = reader->Start(stream);
    for (int i = 0; i < BLOCKS_READ; ++i) {
      uint32_t samples = 0;
      if (!reader->ReadBlock(stream, position, block, samples) || samples == 0) break;
      position += samples;
    }
  }
  return FuzzOutcome::Accepted;
}

}  // namespace fuzzing
