/*
 * Writes an AVI file front to back in RIFF parts, going back only to fill in sizes and the header
 * list. Create begins the first part, Write appends chunks and notes each in its stream's
 * partChunks, and EndPart turns those notes into index chunks behind the data. Close ends the last
 * part and writes the header list, whose lengths and super indexes are known only then. A failure
 * stays in ok_: Write then refuses and Close merely closes the file. Between calls the file
 * position must be at the end of what was written, because offsets are taken from it.
 */
#include "platform/avifile/AviWriter.h"

#include <algorithm>

#include "platform/avifile/AviLayout.h"
#include "platform/avifile/RiffBytes.h"

namespace platform {

using avi_layout::ChunkIdOf;
using avi_layout::DMLH_BYTES;
using avi_layout::HEADER_SPACE;
using avi_layout::MAX_FORMAT_BYTES;
using avi_layout::MAX_PARTS;
using avi_layout::NOT_KEYFRAME_BIT;

namespace {

using riff::Put16;
using riff::Put32;
using riff::Put64;

// Can be set in every file, since EndPart writes an idx1 for the first part even when it holds no
// chunks.
constexpr uint32_t AVIF_HASINDEX = 0x10;

uint32_t IndexChunkIdOf(int stream) {
  char id[4] = {'i', 'x', static_cast<char>('0' + stream / 10), static_cast<char>('0' + stream % 10)};
  return FourCC(std::string_view(id, 4));
}

void PutChunkHeader(std::vector<uint8_t>& out, uint32_t id, uint32_t size) {
  Put32(out, id);
  Put32(out, size);
}

// Appends a chunk whose size is patched once its body is complete.
template <typename Body>
void PutChunk(std::vector<uint8_t>& out, uint32_t id, Body body) {
  // An offset is kept, not a pointer, because body appends to the same vector and may move its
  // storage.
  size_t at = out.size();
  PutChunkHeader(out, id, 0);
  body();
  // Leaves out the 8 header bytes and the pad: a body of 3 bytes states 3 and takes 12 in the
  // file. Pads of nested chunks do count, as they are in out by now.
  uint32_t size = static_cast<uint32_t>(out.size() - at - 8);
  for (int i = 0; i < 4; ++i) out[at + 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
  if (size % 2 != 0) out.push_back(0);
}

template <typename Body>
void PutList(std::vector<uint8_t>& out, uint32_t type, Body body) {
  // The type code belongs to the list's body, so the stated size is 4 more than its children take.
  PutChunk(out, FourCC("LIST"), [&] {
    Put32(out, type);
    body();
  });
}


}  // namespace

std::unique_ptr<AviWriter> AviWriter::Create(const std::string& nativePath, uint64_t partLimit) {
  std::FILE* file = std::fopen(nativePath.c_str(), "w+b");
  if (file == nullptr) return nullptr;
  std::unique_ptr<AviWriter> writer(new AviWriter(file, partLimit));
  if (!writer->BeginPart()) return nullptr;
  return writer;
}

AviWriter::AviWriter(std::FILE* file, uint64_t partLimit) : file_(file), partLimit_(partLimit) {}

AviWriter::~AviWriter() {
  // Completes a file the caller did not close; the result is lost, so callers who need it call
  // Close themselves.
  if (!closed_) Close();
}

int AviWriter::AddStream(const AviStreamHeader& header, std::span<const uint8_t> format) {
  // HEADER_SPACE is computed from these two limits, so a stream beyond them could make the header
  // list outgrow its room. Streams may still be added after samples were written, as the list is
  // written last.
  if (closed_ || streams_.size() >= MAX_STREAMS || format.size() > MAX_FORMAT_BYTES) return -1;
  int index = static_cast<int>(streams_.size());
  Stream stream;
  stream.header = header;
  stream.format.assign(format.begin(), format.end());
  // The index fixes the id of the stream's chunks: an audio stream added second gets "01wb".
  stream.chunkId = ChunkIdOf(index, header.fccType);
  streams_.push_back(std::move(stream));
  return index;
}

uint32_t AviWriter::Length(int stream) const { return streams_.at(static_cast<size_t>(stream)).length; }

bool AviWriter::BeginPart() {
  // The super index of a stream has MAX_PARTS entries, so a further part could not be listed.
  if (partNumber_ >= static_cast<int>(MAX_PARTS)) return ok_ = false;
  std::vector<uint8_t> head;
  riffStart_ = static_cast<uint64_t>(ftello(file_));
  PutChunkHeader(head, FourCC("RIFF"), 0);
  Put32(head, FourCC(partNumber_ == 0 ? "AVI " : "AVIX"));
  if (partNumber_ == 0) {
    // Placeholder for the header list, filled in when the file is closed.
    PutChunkHeader(head, FourCC("JUNK"), static_cast<uint32_t>(HEADER_SPACE - 8));
    // Together with the 8 bytes of the JUNK header this makes exactly HEADER_SPACE, so the first
    // movi list begins at 12 + HEADER_SPACE. ReadBack relies on that position.
    head.resize(head.size() + HEADER_SPACE - 8, 0);
  }
  // Taken before the LIST header is added, so it points at that header; PatchSize and the index
  // offsets count from there.
  moviStart_ = riffStart_ + head.size();
  PutChunkHeader(head, FourCC("LIST"), 0);
  Put32(head, FourCC("movi"));
  ok_ = ok_ && std::fwrite(head.data(), 1, head.size(), file_) == head.size();
  return ok_;
}

bool AviWriter::Write(int stream, std::span<const uint8_t> data, uint32_t sampleCount, uint32_t flags) {
  // The size limit keeps bit 31 clear, which the ix entries use to mark chunks that are not
  // keyframes.
  if (closed_ || !ok_ || stream < 0 || stream >= static_cast<int>(streams_.size()) ||
      data.size() > 0x7FFFFFF0u) {
    return false;
  }
  // A new part begins before the chunk and the part's indexes would pass the limit.
  uint64_t position = static_cast<uint64_t>(ftello(file_));
  // Estimates the indexes with the new chunk counted in, for simplicity in every stream. In the
  // first part, with 10 and 20 chunks in two streams, that is 16 * 31 + (32 + 8 * 11) + (32 + 8 *
  // 21) = 816 bytes.
  uint64_t indexes = partNumber_ == 0 ? 16 * (legacyIndex_.size() + 1) : 0;
  bool partHasChunks = false;
  for (const Stream& s : streams_) {
    indexes += 32 + 8 * (s.partChunks.size() + 1);
    partHasChunks = partHasChunks || !s.partChunks.empty();
  }
  // A part without chunks is never ended, so a chunk larger than partLimit still gets written, in
  // a part of its own if need be.
  if (partHasChunks && position - riffStart_ + 8 + data.size() + indexes > partLimit_) {
    if (!EndPart() || !BeginPart()) return false;
    position = static_cast<uint64_t>(ftello(file_));
  }

  Stream& s = streams_[static_cast<size_t>(stream)];
  std::vector<uint8_t> head;
  PutChunkHeader(head, s.chunkId, static_cast<uint32_t>(data.size()));
  const uint8_t pad = 0;
  ok_ = std::fwrite(head.data(), 1, head.size(), file_) == head.size() &&
        std::fwrite(data.data(), 1, data.size(), file_) == data.size() &&
        (data.size() % 2 == 0 || std::fwrite(&pad, 1, 1, file_) == 1);
  if (!ok_) return false;

  // Noted only after the write succeeded, so the indexes list no chunk that failed. The offset is
  // that of the chunk header, and EndPart converts it for each index.
  ChunkEntry entry{position, static_cast<uint32_t>(data.size()), flags};
  s.partChunks.push_back(entry);
  if (partNumber_ == 0) {
    legacyIndex_.push_back(entry);
    legacyStreams_.push_back(stream);
    if (s.header.fccType == STREAM_VIDEO) ++s.framesInFirstPart;
  }
  // length runs over the whole file, while partSamples starts again in each part and becomes the
  // duration in the super index.
  s.length += sampleCount;
  s.partSamples += sampleCount;
  s.largestChunk = std::max(s.largestChunk, entry.size);
  return true;
}

// Gathers the indexes in memory and writes them in one go behind the data, then patches the sizes
// left at 0 by BeginPart.
bool AviWriter::EndPart() {
  std::vector<uint8_t> tail;
  uint64_t position = static_cast<uint64_t>(ftello(file_));
  for (size_t i = 0; i < streams_.size(); ++i) {
    Stream& s = streams_[i];
    // A stream without chunks in this part gets no entry, so the n-th entry of parts need not
    // belong to the n-th RIFF part.
    if (s.partChunks.empty()) continue;
    uint64_t at = position + tail.size();
    PutChunk(tail, IndexChunkIdOf(static_cast<int>(i)), [&] {
      Put16(tail, 2);                                           // wLongsPerEntry
      tail.push_back(0);                                        // bIndexSubType
      tail.push_back(1);                                        // bIndexType: index of chunks
      Put32(tail, static_cast<uint32_t>(s.partChunks.size()));  // nEntriesInUse
      Put32(tail, s.chunkId);                                   // dwChunkId
      Put64(tail, moviStart_);                                  // qwBaseOffset
      Put32(tail, 0);                                           // dwReserved
      for (const ChunkEntry& c : s.partChunks) {
        // The first chunk of a part has its header 12 bytes after moviStart_, so its entry is 20.
        Put32(tail, static_cast<uint32_t>(c.offset - moviStart_ + 8));  // dwOffset, to the data
        // A 100-byte keyframe is stored as 100, any other 100-byte chunk as 0x80000064.
        Put32(tail, c.size | ((c.flags & AVIIF_KEYFRAME) ? 0 : NOT_KEYFRAME_BIT));  // dwSize
      }
    });
    s.parts.push_back({at, static_cast<uint32_t>(position + tail.size() - at), s.partSamples});
    s.partChunks.clear();
    s.partSamples = 0;
  }
  // The ix chunks lie inside the movi list; idx1 follows it, so the list ends here and the RIFF
  // part later.
  uint64_t moviEnd = position + tail.size();

  if (partNumber_ == 0) {
    // The legacy index of the first part, offsets from the "movi" type code.
    PutChunk(tail, FourCC("idx1"), [&] {
      for (size_t e = 0; e < legacyIndex_.size(); ++e) {
        const ChunkEntry& c = legacyIndex_[e];
        Put32(tail, streams_[static_cast<size_t>(legacyStreams_[e])].chunkId);  // ckid
        Put32(tail, c.flags);                                                  // dwFlags
        // Points at the chunk header, unlike the ix entries: the first chunk of the part gets 4.
        Put32(tail, static_cast<uint32_t>(c.offset - (moviStart_ + 8)));       // dwChunkOffset
        Put32(tail, c.size);                                                   // dwChunkLength
      }
    });
  }
  uint64_t riffEnd = position + tail.size();
  ok_ = ok_ && std::fwrite(tail.data(), 1, tail.size(), file_) == tail.size();
  // The RIFF size goes last because PatchSize leaves the file position at the end it is given,
  // which is where the next part begins.
  ok_ = ok_ && PatchSize(moviStart_, moviEnd) && PatchSize(riffStart_, riffEnd);
  ++partNumber_;
  return ok_;
}

bool AviWriter::PatchSize(uint64_t chunkStart, uint64_t chunkEnd) {
  std::vector<uint8_t> size;
  Put32(size, static_cast<uint32_t>(chunkEnd - chunkStart - 8));
  return fseeko(file_, static_cast<off_t>(chunkStart + 4), SEEK_SET) == 0 &&
         std::fwrite(size.data(), 1, 4, file_) == 4 &&
         fseeko(file_, static_cast<off_t>(chunkEnd), SEEK_SET) == 0;
}

std::vector<uint8_t> AviWriter::HeaderList() const {
  const Stream* video = nullptr;
  uint32_t largest = 0;
  for (const Stream& s : streams_) {
    if (video == nullptr && s.header.fccType == STREAM_VIDEO) video = &s;
    largest = std::max(largest, s.largestChunk);
  }
  std::vector<uint8_t> out;
  PutList(out, FourCC("hdrl"), [&] {
    PutChunk(out, FourCC("avih"), [&] {
      // Rate 30000 with scale 1001 gives 33366. The product is formed in 64 bits, as a scale above
      // 4294 would overflow 32.
      uint32_t microSecPerFrame =
          video != nullptr && video->header.rate != 0
              ? static_cast<uint32_t>(1000000ull * video->header.scale / video->header.rate)
              : 0;
      Put32(out, microSecPerFrame);                                // dwMicroSecPerFrame
      Put32(out, 0);                                               // dwMaxBytesPerSec
      Put32(out, 0);                                               // dwPaddingGranularity
      Put32(out, AVIF_HASINDEX);                                   // dwFlags
      // Covers the first part only; the total over all parts goes into dmlh below.
      Put32(out, video != nullptr ? video->framesInFirstPart : 0); // dwTotalFrames
      Put32(out, 0);                                               // dwInitialFrames
      Put32(out, static_cast<uint32_t>(streams_.size()));          // dwStreams
      Put32(out, largest);                                         // dwSuggestedBufferSize
      Put32(out, video != nullptr ? static_cast<uint32_t>(video->header.frameRight - video->header.frameLeft) : 0);
      Put32(out, video != nullptr ? static_cast<uint32_t>(video->header.frameBottom - video->header.frameTop) : 0);
      for (int i = 0; i < 4; ++i) Put32(out, 0);                   // dwReserved
    });
    for (const Stream& s : streams_) {
      PutList(out, FourCC("strl"), [&] {
        AviStreamHeader header = s.header;
        // The caller's length is replaced by the count of samples written.
        header.length = s.length;
        PutChunk(out, FourCC("strh"), [&] { AppendStreamHeader(out, header); });
        PutChunk(out, FourCC("strf"), [&] { out.insert(out.end(), s.format.begin(), s.format.end()); });
        PutChunk(out, FourCC("indx"), [&] {
          Put16(out, 4);                                        // wLongsPerEntry
          out.push_back(0);                                     // bIndexSubType
          out.push_back(0);                                     // bIndexType: index of indexes
          Put32(out, static_cast<uint32_t>(s.parts.size()));    // nEntriesInUse
          Put32(out, s.chunkId);                                // dwChunkId
          for (int i = 0; i < 3; ++i) Put32(out, 0);            // dwReserved
          // All MAX_PARTS entries are written, unused ones as zeros, so the list's size does not
          // depend on the number of parts.
          for (size_t i = 0; i < MAX_PARTS; ++i) {
            PartIndex part = i < s.parts.size() ? s.parts[i] : PartIndex{0, 0, 0};
            Put64(out, part.offset);                            // qwOffset
            Put32(out, part.size);                              // dwSize
            Put32(out, part.duration);                          // dwDuration
          }
        });
      });
    }
    PutList(out, FourCC("odml"), [&] {
      PutChunk(out, FourCC("dmlh"), [&] {
        Put32(out, video != nullptr ? video->length : 0);  // dwTotalFrames
        out.resize(out.size() + DMLH_BYTES - 4, 0);
      });
    });
  });
  return out;
}

bool AviWriter::Close() {
  if (closed_) return ok_;
  closed_ = true;
  // Has to run before HeaderList, as it adds the last part to each stream's super index.
  if (ok_) EndPart();
  if (ok_) {
    std::vector<uint8_t> header = HeaderList();
    // A longer list would overwrite the movi list. Three streams with formats of 1024 bytes fill
    // the room exactly and leave a JUNK chunk of size 0.
    if (header.size() + 8 > HEADER_SPACE) {
      ok_ = false;
    } else {
      // What the header list leaves of the reserved room stays a JUNK chunk.
      PutChunkHeader(header, FourCC("JUNK"), static_cast<uint32_t>(HEADER_SPACE - header.size() - 8));
      ok_ = fseeko(file_, 12, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), file_) == header.size();
    }
  }
  // fclose stands first so that the file is closed even after a failure.
  ok_ = std::fclose(file_) == 0 && ok_;
  return ok_;
}

}  // namespace platform
