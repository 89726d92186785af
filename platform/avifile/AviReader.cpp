/*
 * Turns a RIFF file into per-stream lists of chunks, each with file offset, size and sample range,
 * from which blocks are later read by sample position. Open checks the outer form and hands over
 * to ReadAvi or ReadWav, which load headers and formats but leave the sample data on disk. In an
 * AVI file the header list has to come before the movie data, because CollectChunks files chunks
 * under streams already known. Contents are read through ReadAt, which seeks each time, so no read
 * depends on where the last one ended.
 */
#include "platform/avifile/AviReader.h"

#include <algorithm>

#include "platform/avifile/RiffBytes.h"

namespace platform {
namespace {

using riff::Get16;
using riff::Get32;

constexpr uint32_t WAV_BLOCK_BYTES = 64 * 1024;
constexpr size_t MAX_STREAMS = 64;
// Caps what a size field can make the reader allocate; ReadWav sizes the format buffer before
// ReadAt has checked that the bytes exist.
constexpr uint32_t MAX_READ_FORMAT_BYTES = 64 * 1024;


// The stream number of a data chunk id such as "01wb", or -1.
int StreamOfChunkId(uint32_t id) {
  // FourCC puts the first character in the lowest byte, so "01wb" gives '0' and '1', stream 1. Ids
  // such as "ix00" or "JUNK" fail the digit test.
  char a = static_cast<char>(id & 0xFF);
  char b = static_cast<char>((id >> 8) & 0xFF);
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

}  // namespace

std::unique_ptr<AviReader> AviReader::Open(const std::string& nativePath) {
  std::FILE* file = std::fopen(nativePath.c_str(), "rb");
  if (file == nullptr) return nullptr;
  if (fseeko(file, 0, SEEK_END) != 0) {
    std::fclose(file);
    return nullptr;
  }
  uint64_t size = static_cast<uint64_t>(ftello(file));
  // From here the reader owns the file, so the returns below close it through the destructor. The
  // constructor is private, hence new instead of make_unique.
  std::unique_ptr<AviReader> reader(new AviReader(file, size));
  uint8_t head[12];
  if (!reader->ReadAt(0, head, sizeof head) || Get32(head) != FourCC("RIFF")) return nullptr;
  bool ok = Get32(head + 8) == FourCC("AVI ")  ? reader->ReadAvi()
            : Get32(head + 8) == FourCC("WAVE") ? reader->ReadWav()
                                                : false;
  if (!ok) return nullptr;
  return reader;
}

AviReader::~AviReader() { std::fclose(file_); }

bool AviReader::ReadAt(uint64_t offset, void* buffer, size_t size) {
  // Compared by subtraction so that a huge size cannot wrap: in a 100-byte file, 20 bytes at
  // offset 90 fail because only 10 remain.
  if (offset > size_ || size > size_ - offset) return false;
  return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0 &&
         std::fread(buffer, 1, size, file_) == size;
}

int AviReader::FindStream(uint32_t fccType, int index) const {
  for (size_t i = 0; i < streams_.size(); ++i) {
    // index counts down only on a type match, as && stops early: for vids, auds, auds, index 1 of
    // "auds" gives 2. A negative index finds nothing.
    if (streams_[i].header.fccType == fccType && index-- == 0) return static_cast<int>(i);
  }
  return -1;
}

uint32_t AviReader::SamplesIn(const Stream& stream, uint32_t bytes) const {
  // With a sampleSize of 0 the whole chunk is one sample, even an empty one. Otherwise a partial
  // sample is rounded away: 10 bytes at 4 give 2.
  return stream.header.sampleSize > 0 ? bytes / stream.header.sampleSize : 1;
}

bool AviReader::ReadAvi() {
  // Each RIFF part in turn: the first holds the headers, every part holds movie data.
  uint64_t part = 0;
  bool headers = false;
  while (part + 12 <= size_) {
    uint8_t head[12];
    if (!ReadAt(part, head, sizeof head) || Get32(head) != FourCC("RIFF")) break;
    uint64_t end = std::min<uint64_t>(part + 8 + Get32(head + 4), size_);
    for (uint64_t at = part + 12; at + 8 <= end;) {
      uint8_t chunk[12];
      if (!ReadAt(at, chunk, 8)) break;
      uint32_t id = Get32(chunk);
      uint64_t chunkEnd = at + 8 + Get32(chunk + 4);
      if (chunkEnd > end) chunkEnd = end;  // a part cut short still gives what it holds
      if (id == FourCC("LIST") && ReadAt(at + 8, chunk + 8, 4)) {
        uint32_t type = Get32(chunk + 8);
        // Only the first part's header list counts. Movie data met before it would be dropped,
        // since streams_ is still empty then.
        if (type == FourCC("hdrl") && part == 0) headers = ReadHeaderList(at + 12, chunkEnd);
        if (type == FourCC("movi")) CollectChunks(at + 12, chunkEnd);
      }
      at = chunkEnd + (chunkEnd % 2);
    }
    part = end + (end % 2);
  }
  if (!headers) return false;
  for (Stream& s : streams_) {
    // Replaces the length the header stated, so positions run exactly as far as the chunks found.
    s.header.length = s.chunks.empty() ? 0 : s.chunks.back().firstSample + s.chunks.back().samples;
  }
  return true;
}

bool AviReader::ReadHeaderList(uint64_t start, uint64_t end) {
  for (uint64_t at = start; at + 8 <= end;) {
    uint8_t chunk[12];
    if (!ReadAt(at, chunk, 8)) return false;
    uint64_t chunkEnd = at + 8 + Get32(chunk + 4);
    if (chunkEnd > end) return false;
    if (Get32(chunk) == FourCC("LIST") && ReadAt(at + 8, chunk + 8, 4) && Get32(chunk + 8) == FourCC("strl")) {
      Stream stream;
      bool hasHeader = false;
      for (uint64_t in = at + 12; in + 8 <= chunkEnd;) {
        uint8_t sub[8];
        if (!ReadAt(in, sub, 8)) return false;
        uint32_t size = Get32(sub + 4);
        if (in + 8 + size > chunkEnd) return false;
        if (Get32(sub) == FourCC("strh") && size >= 48) {
          std::vector<uint8_t> body(size);
          if (!ReadAt(in + 8, body.data(), size)) return false;
          stream.header = ParseStreamHeader(body.data(), body.size());
          hasHeader = true;
        } else if (Get32(sub) == FourCC("strf") && size <= MAX_READ_FORMAT_BYTES) {
          stream.format.resize(size);
          if (!ReadAt(in + 8, stream.format.data(), size)) return false;
        }
        in += 8 + size + (size % 2);
      }
      // A stream list without a usable header fails the open instead of being skipped: skipping it
      // would shift later streams in streams_ away from the numbers in their chunk ids.
      if (!hasHeader || streams_.size() >= MAX_STREAMS) return false;
      streams_.push_back(std::move(stream));
    }
    at = chunkEnd + (chunkEnd % 2);
  }
  return !streams_.empty();
}

void AviReader::CollectChunks(uint64_t start, uint64_t end) {
  for (uint64_t at = start; at + 8 <= end;) {
    uint8_t chunk[12];
    if (!ReadAt(at, chunk, 8)) return;
    uint32_t id = Get32(chunk);
    uint32_t size = Get32(chunk + 4);
    if (at + 8 + size > end) return;  // a chunk cut short is not data
    if (id == FourCC("LIST") && size >= 4) {
      CollectChunks(at + 12, at + 8 + size);  // "rec " groups
    } else {
      int stream = StreamOfChunkId(id);
      if (stream >= 0 && static_cast<size_t>(stream) < streams_.size()) {
        Stream& s = streams_[static_cast<size_t>(stream)];
        // Chunks are appended in file order and each starts where the last one ended, which keeps
        // firstSample ascending for the search in ReadBlock.
        uint32_t first = s.chunks.empty() ? 0 : s.chunks.back().firstSample + s.chunks.back().samples;
        s.chunks.push_back({at + 8, size, first, SamplesIn(s, size)});
      }
    }
    at += 8 + static_cast<uint64_t>(size) + (size % 2);
  }
}

bool AviReader::ReadWav() {
  Stream stream;
  bool hasFormat = false;
  for (uint64_t at = 12; at + 8 <= size_;) {
    uint8_t chunk[8];
    if (!ReadAt(at, chunk, 8)) return false;
    uint32_t id = Get32(chunk);
    uint32_t size = Get32(chunk + 4);
    if (id == FourCC("fmt ") && size >= 16 && size <= MAX_READ_FORMAT_BYTES) {
      stream.format.resize(size);
      if (!ReadAt(at + 8, stream.format.data(), size)) return false;
      hasFormat = true;
    } else if (id == FourCC("data") && hasFormat) {
      uint32_t blockAlign = Get16(stream.format.data() + 12);
      uint32_t bytesPerSecond = Get32(stream.format.data() + 8);
      if (blockAlign == 0) return false;
      uint64_t available = std::min<uint64_t>(size, size_ - (at + 8));
      // Drops a trailing partial sample: 1003 bytes with a blockAlign of 4 leave 1000, or 250
      // samples.
      uint32_t usable = static_cast<uint32_t>(available - available % blockAlign);
      AviStreamHeader& h = stream.header;
      h.fccType = STREAM_AUDIO;
      // rate over scale is samples per second: 176400 bytes per second over 4 bytes per sample is
      // 44100.
      h.scale = blockAlign;
      h.rate = bytesPerSecond;
      h.sampleSize = blockAlign;
      h.length = usable / blockAlign;
      h.quality = -1;
      // The data is offered in blocks of whole samples, as one chunk would be.
      uint32_t block = std::max(blockAlign, WAV_BLOCK_BYTES - WAV_BLOCK_BYTES % blockAlign);
      for (uint32_t done = 0; done < usable; done += block) {
        uint32_t bytes = std::min(block, usable - done);
        stream.chunks.push_back({at + 8 + done, bytes, done / blockAlign, bytes / blockAlign});
      }
      streams_.push_back(std::move(stream));
      return true;
    }
    at += 8 + static_cast<uint64_t>(size) + (size % 2);
  }
  return false;
}

bool AviReader::ReadBlock(int stream, uint32_t position, std::vector<uint8_t>& data, uint32_t& samples) {
  if (stream < 0 || stream >= StreamCount()) return false;
  const std::vector<Chunk>& chunks = streams_[static_cast<size_t>(stream)].chunks;
  // Finds the first chunk starting after position, so the one before it is the candidate: with
  // starts 0, 100 and 200, position 150 lands on 100. Where a chunk of no samples shares its start
  // with the next one, the later chunk is taken.
  auto it = std::upper_bound(chunks.begin(), chunks.end(), position,
                             [](uint32_t p, const Chunk& c) { return p < c.firstSample; });
  if (it == chunks.begin()) return false;
  const Chunk& c = *(it - 1);
  if (position >= c.firstSample + c.samples) return false;
  // From the position to the end of its chunk.
  uint32_t skipSamples = position - c.firstSample;
  uint32_t sampleBytes = c.samples > 0 ? c.size / c.samples : c.size;
  uint32_t skip = skipSamples * sampleBytes;
  data.resize(c.size - skip);
  samples = c.samples - skipSamples;
  return ReadAt(c.offset + skip, data.data(), data.size());
}

}  // namespace platform
