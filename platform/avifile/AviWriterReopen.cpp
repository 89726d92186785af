// Reopening a file AviWriter made: its streams, formats and indexes are read back, the
// indexes at the end of its last part are cut off, and writing goes on from there. Only the
// layout this writer produces is accepted; anything else gives nothing.

#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/avifile/AviLayout.h"
#include "platform/avifile/AviWriter.h"
#include "platform/avifile/RiffBytes.h"

namespace platform {

using riff::Get16;
using riff::Get32;

namespace {

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
uint64_t Get64(const uint8_t* p) { return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }

}  // namespace

std::unique_ptr<AviWriter> AviWriter::Reopen(const std::string& nativePath, uint64_t partLimit) {
  // Opens without truncating. ReadBack changes the file only in its last step, so one refused by
  // the checks before that keeps its content.
  std::FILE* file = std::fopen(nativePath.c_str(), "r+b");
  if (file == nullptr) return nullptr;
  std::unique_ptr<AviWriter> writer(new AviWriter(file, partLimit));
  if (!writer->ReadBack()) {
    writer->closed_ = true;  // nothing of it is to be written back
    // With closed_ set the destructor does not call Close, so the file is closed here.
    std::fclose(writer->file_);
    return nullptr;
  }
  return writer;
}

bool AviWriter::ReadBytes(uint64_t offset, void* buffer, size_t size) {
  return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(buffer, 1, size, file_) == size;
}

// Restores the state the writer had just before its last EndPart: first the parts, then the
// streams from the header list, then the chunks from the ix chunks. Writing and closing then work
// as in a new file.
bool AviWriter::ReadBack() {
  if (fseeko(file_, 0, SEEK_END) != 0) return false;
  uint64_t fileSize = static_cast<uint64_t>(ftello(file_));

  // The RIFF parts: where each begins and where its movie list begins.
  struct Part {
    uint64_t riff;
    uint64_t movi;
  };
  std::vector<Part> parts;
  for (uint64_t at = 0; at + 24 <= fileSize;) {
    uint8_t head[12];
    if (!ReadBytes(at, head, sizeof head) || Get32(head) != FourCC("RIFF")) return false;
    bool first = parts.empty();
    if (Get32(head + 8) != FourCC(first ? "AVI " : "AVIX")) return false;
    // The first movi list has a fixed place behind the reserved room, 12 + 16060 = 16072; in later
    // parts it follows the 12-byte RIFF header directly.
    uint64_t movi = first ? 12 + avi_layout::HEADER_SPACE : at + 12;
    uint8_t list[12];
    if (!ReadBytes(movi, list, sizeof list) || Get32(list) != FourCC("LIST") || Get32(list + 8) != FourCC("movi")) {
      return false;
    }
    parts.push_back({at, movi});
    // No pad is needed between parts, because this writer pads its chunks and its indexes have
    // even sizes.
    at += 8 + static_cast<uint64_t>(Get32(head + 4));
  }
  if (parts.empty() || parts.size() > avi_layout::MAX_PARTS) return false;

  // The header list in the reserved room: each stream's header, format and super index.
  uint8_t hdrl[12];
  if (!ReadBytes(12, hdrl, sizeof hdrl) || Get32(hdrl) != FourCC("LIST") || Get32(hdrl + 8) != FourCC("hdrl")) {
    return false;
  }
  uint64_t hdrlEnd = 20 + static_cast<uint64_t>(Get32(hdrl + 4));
  if (hdrlEnd > 12 + avi_layout::HEADER_SPACE) return false;
  // Holds the children of hdrl without its 12-byte header, so index 0 is file offset 24.
  std::vector<uint8_t> list(hdrlEnd - 24);
  if (!ReadBytes(24, list.data(), list.size())) return false;
  for (size_t at = 0; at + 8 <= list.size();) {
    uint32_t id = Get32(&list[at]);
    size_t size = Get32(&list[at + 4]);
    if (at + 8 + size > list.size()) return false;
    if (id == FourCC("LIST") && size >= 4 && Get32(&list[at + 8]) == FourCC("strl")) {
      Stream stream;
      bool hasHeader = false, hasIndex = false;
      for (size_t in = at + 12; in + 8 <= at + 8 + size;) {
        uint32_t subId = Get32(&list[in]);
        size_t subSize = Get32(&list[in + 4]);
        if (in + 8 + subSize > at + 8 + size) return false;
        const uint8_t* body = &list[in + 8];
        if (subId == FourCC("strh") && subSize >= 56) {
          stream.header = ParseStreamHeader(body, subSize);
          hasHeader = true;
        } else if (subId == FourCC("strf")) {
          stream.format.assign(body, body + subSize);
        } else if (subId == FourCC("indx") && subSize >= 24) {
          uint32_t entries = Get32(body + 4);
          // The entry count is limited before it is multiplied, so the product cannot overflow; 3
          // entries need 72 bytes.
          if (Get16(body) != 4 || body[3] != 0 || entries > avi_layout::MAX_PARTS || 24 + 16 * entries > subSize) return false;
          for (uint32_t e = 0; e < entries; ++e) {
            const uint8_t* entry = body + 24 + 16 * e;
            stream.parts.push_back({Get64(entry), Get32(entry + 8), Get32(entry + 12)});
          }
          hasIndex = true;
        }
        in += 8 + subSize + (subSize % 2);
      }
      if (!hasHeader || !hasIndex || streams_.size() >= MAX_STREAMS) return false;
      int index = static_cast<int>(streams_.size());
      // Stream numbers follow the order of the strl lists, as in AddStream. The id is computed
      // again and compared with the one in each ix chunk below.
      stream.chunkId = avi_layout::ChunkIdOf(index, stream.header.fccType);
      stream.length = stream.header.length;
      streams_.push_back(std::move(stream));
    }
    at += 8 + size + (size % 2);
  }

  // Every chunk back from the part indexes; those of the last part are indexed again when
  // the file is closed.
  std::map<uint64_t, int> partOfMovi;
  // An ix chunk names its part only through its base offset, and streams may lack entries for some
  // parts, so the part is looked up by where its movi list begins.
  for (size_t p = 0; p < parts.size(); ++p) partOfMovi[parts[p].movi] = static_cast<int>(p);
  partNumber_ = static_cast<int>(parts.size()) - 1;
  riffStart_ = parts.back().riff;
  moviStart_ = parts.back().movi;
  // Just behind the "movi" code, which is where writing resumes if the last part holds no chunks.
  uint64_t cut = moviStart_ + 12;
  std::vector<std::pair<ChunkEntry, int>> firstPart;
  for (size_t s = 0; s < streams_.size(); ++s) {
    Stream& stream = streams_[s];
    std::vector<PartIndex> kept;
    for (const PartIndex& part : stream.parts) {
      // 32 bytes are the ix header and fixed fields; the upper bound keeps a damaged size from
      // asking for a huge buffer.
      if (part.size < 32 || part.size > fileSize) return false;
      std::vector<uint8_t> ix(part.size);
      if (!ReadBytes(part.offset, ix.data(), ix.size())) return false;
      uint32_t entries = Get32(&ix[12]);
      uint64_t base = Get64(&ix[20]);
      auto which = partOfMovi.find(base);
      if (Get16(&ix[8]) != 2 || ix[11] != 1 || Get32(&ix[16]) != stream.chunkId || which == partOfMovi.end() ||
          32 + 8 * static_cast<uint64_t>(entries) > ix.size()) {
        return false;
      }
      for (uint32_t e = 0; e < entries; ++e) {
        uint32_t offset = Get32(&ix[32 + 8 * e]);
        uint32_t size = Get32(&ix[36 + 8 * e]);
        // Undoes the conversion in EndPart: base 16072 and offset 20 give the chunk header at
        // 16084, and size 0x80000064 gives 100 bytes without the keyframe flag.
        ChunkEntry chunk{base + offset - 8, size & ~avi_layout::NOT_KEYFRAME_BIT,
                         (size & avi_layout::NOT_KEYFRAME_BIT) ? 0u : AVIIF_KEYFRAME};
        if (chunk.offset + 8 + chunk.size > fileSize) return false;
        stream.largestChunk = std::max(stream.largestChunk, chunk.size);
        if (which->second == 0) {
          firstPart.push_back({chunk, static_cast<int>(s)});
          // Counted again because Close writes a new avih; largestChunk is rebuilt for the same
          // reason.
          if (stream.header.fccType == STREAM_VIDEO) ++stream.framesInFirstPart;
        }
        if (which->second == partNumber_) {
          stream.partChunks.push_back(chunk);
          // The furthest chunk end over all streams, pad byte included, so the cut removes indexes
          // but no samples.
          cut = std::max(cut, chunk.offset + 8 + chunk.size + (chunk.size % 2));
        }
      }
      // EndPart will add the last part's entry again, so it is dropped here and only its duration
      // is carried on.
      if (which->second == partNumber_) {
        stream.partSamples = part.duration;
      } else {
        kept.push_back(part);
      }
    }
    stream.parts = std::move(kept);
  }
  // Only while the first part is still open does idx1 have to be written again; otherwise it stays
  // in the file. The chunks were gathered stream by stream, and sorting by offset restores the
  // order they were written in.
  if (partNumber_ == 0) {
    std::sort(firstPart.begin(), firstPart.end(),
              [](const auto& a, const auto& b) { return a.first.offset < b.first.offset; });
    for (const auto& [chunk, stream] : firstPart) {
      legacyIndex_.push_back(chunk);
      legacyStreams_.push_back(stream);
    }
  }

  // Writing goes on where the last part's data ends.
  std::fflush(file_);
  // Cuts off the ix chunks and idx1 of the last part. The sizes in its RIFF and LIST headers are
  // out of date until EndPart patches them, and the seek puts the position where Write expects it.
  return ::ftruncate(fileno(file_), static_cast<off_t>(cut)) == 0 && fseeko(file_, static_cast<off_t>(cut), SEEK_SET) == 0;
}

}  // namespace platform
