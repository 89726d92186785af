// Loading: the RIFF/WAVE chunk walk of both programs. Every size comes from outside, so each
// chunk is checked against the bytes that remain, in 64-bit arithmetic, before it is used.

#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "common/ByteReader.h"
#include "common/FileUtil.h"
#include "common/WaveSound.h"

namespace {

struct Chunk {
  char id[5] = {};       // four characters and a terminator
  uint32_t size = 0;     // payload bytes as declared
  uint64_t payload = 0;  // offset of the payload
  uint64_t next = 0;     // offset of the following chunk (even, as RIFF pads)

  bool Is(const char* name) const { return std::memcmp(id, name, 4) == 0; }
};

// Chunks Tonesmith steps over silently, each at most once and only in this order.
constexpr std::array<const char*, 5> TONESMITH_KNOWN = {"PAD ", "bext", "minf", "elm1", "vphd"};
// Chunks Frameweaver steps over silently, any number in any order.
constexpr std::array<const char*, 11> FRAMEWEAVER_KNOWN = {
    "PAD ", "bext", "minf", "elm1", "vphd", "sav1", "pad ", "elmo", "regn", "ovwf", "umid"};

class ChunkWalk {
 public:
  enum class Result { Ok, End, Damaged };

  explicit ChunkWalk(std::span<const uint8_t> file) : file_(file) {}

  // Reads the chunk header at the walk's position into current(). End when fewer than 8
  // bytes remain; Damaged when the declared payload runs past the end of the file.
  Result Read() {
    if (position_ > file_.size() || file_.size() - position_ < 8) return Result::End;
    ByteReader reader(file_.subspan(static_cast<size_t>(position_)));
    auto id = reader.Bytes(4);
    std::memcpy(current_.id, id.data(), 4);
    current_.size = reader.LE32();
    current_.payload = position_ + 8;
    current_.next = current_.payload + current_.size + (current_.size & 1u);
    if (current_.size > file_.size() - current_.payload) return Result::Damaged;
    return Result::Ok;
  }

  // Moves past the current chunk and reads the next one.
  Result Step() {
    position_ = current_.next;
    return Read();
  }

  const Chunk& current() const { return current_; }
  std::span<const uint8_t> Payload() const {
    return file_.subspan(static_cast<size_t>(current_.payload), current_.size);
  }

 private:
  std::span<const uint8_t> file_;
  uint64_t position_ = 12;  // the first chunk follows "RIFF", its size and "WAVE"
  Chunk current_;
};

bool StartsWith(std::span<const uint8_t> file, size_t at, const char* text) {
  return file.size() >= at + 4 && std::memcmp(file.data() + at, text, 4) == 0;
}

}  // namespace

bool CWaveSound::Load(const std::string& path) {
  Clear();
  if (!FileExists(path)) {
    ErrorMsg(0);
    return false;
  }
  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, file, 0xFFFFFFFFu)) return false;  // shown there

  if (!StartsWith(file, 0, "RIFF")) {
    ShowTagMessage("RIFF");
    return false;
  }
  if (!StartsWith(file, 8, "WAVE")) {
    ShowTagMessage("WAVE");
    return false;
  }

  ChunkWalk walk(file);
  using Result = ChunkWalk::Result;
  // Ends the load on a chunk that runs past the end of the file, or on a walk that ran out
  // of chunks where missingTag was still to come.
  auto failed = [&](Result result, const char* missingTag) {
    if (result == Result::Ok) return false;
    if (result == Result::Damaged) {
      ShowDamagedMessage(walk.current().id);
    } else if (std::strcmp(missingTag, "data") == 0) {
      ShowDamagedMessage(missingTag);
    } else {
      ShowTagMessage(missingTag);
    }
    return true;
  };

  Result result = walk.Read();
  if (failed(result, "fmt ")) return false;
  if (walk.current().Is("PAD ") && failed(result = walk.Step(), "fmt ")) return false;
  for (const char* name : {"bext", "minf", "elm1"}) {
    if (walk.current().Is(name) && failed(result = walk.Step(), "fmt ")) return false;
  }

  if (!walk.current().Is("fmt ") || walk.current().size < 16) {
    ShowTagMessage("fmt ");
    return false;
  }
  ByteReader fmt(walk.Payload());
  format_.format_tag = fmt.LE16();
  format_.channels = fmt.LE16();
  format_.sample_rate = fmt.LE32();
  format_.byte_rate = fmt.LE32();
  format_.block_align = fmt.LE16();
  format_.bits_per_sample = fmt.LE16();
  if (failed(walk.Step(), "data")) return false;

  if (walk.current().Is("fact")) {
    if (walk.current().size != 4) {
      ShowTagMessage("fact");
      return false;
    }
    if (failed(walk.Step(), "data")) return false;
  }

  if (program_ == WaveProgram::Tonesmith) {
    for (const char* name : TONESMITH_KNOWN) {
      if (walk.current().Is(name) && failed(walk.Step(), "data")) return false;
    }
  } else {
    auto known = [&] {
      for (const char* name : FRAMEWEAVER_KNOWN) {
        if (walk.current().Is(name)) return true;
      }
      return false;
    };
    while (known()) {
      if (failed(walk.Step(), "data")) return false;
    }
  }

  // Every chunk from here up to "data" is reported and stepped over; the load goes on.
  while (!walk.current().Is("data")) {
    ShowTagMessage(walk.current().id);
    if (failed(walk.Step(), "data")) return false;
  }

  auto payload = walk.Payload();
  samples_.assign(payload.begin(), payload.end());
  return true;
}
