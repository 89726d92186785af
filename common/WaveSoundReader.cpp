// Loading: the RIFF/WAVE chunk walk of both programs. Every size comes from outside, so each
// chunk is checked against the bytes that remain, in 64-bit arithmetic, before it is used.

#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "common/ByteReader.h"
#include "common/FileUtil.h"
#include "common/G711.h"
#include "common/WaveChunkRules.h"
#include "common/WaveSound.h"
#include "common/WaveSoundSamples.h"

namespace {

struct Chunk {
  char id[5] = {};       // four characters and a terminator
  uint32_t size = 0;     // payload bytes as declared
  uint64_t length = 0;   // payload bytes as read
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

  explicit ChunkWalk(std::span<const uint8_t> file) : file_(file) {
    ByteReader header(file);
    header.Skip(4);  // "RIFF"
    riff_size_ = header.LE32();
  }

  // Frames of the data are whole blocks of this many bytes (from the "fmt " chunk).
  void SetBlockAlign(uint16_t blockAlign) { block_align_ = blockAlign; }

  // Reads the chunk header at the walk's position into current(). End when fewer than 8
  // bytes remain; Damaged when the declared payload runs past the end of the file, except
  // for "data", whose size may be unknown to a streaming writer.
  Result Read() {
    if (position_ > file_.size() || file_.size() - position_ < 8) return Result::End;
    ByteReader reader(file_.subspan(static_cast<size_t>(position_)));
    auto id = reader.Bytes(4);
    std::memcpy(current_.id, id.data(), 4);
    current_.size = reader.LE32();
    current_.payload = position_ + 8;
    if (current_.Is("data")) {
      current_.length = DataChunkLength(current_.size, current_.payload, file_.size(), riff_size_,
                                        block_align_);
    } else if (current_.size > file_.size() - current_.payload) {
      return Result::Damaged;
    } else {
      current_.length = current_.size;
    }
    current_.next = current_.payload + current_.length + (current_.length & 1u);
    return Result::Ok;
  }

  // Moves past the current chunk and reads the next one.
  Result Step() {
    position_ = current_.next;
    return Read();
  }

  const Chunk& current() const { return current_; }
  std::span<const uint8_t> Payload() const {
    return file_.subspan(static_cast<size_t>(current_.payload), static_cast<size_t>(current_.length));
  }

 private:
  std::span<const uint8_t> file_;
  uint32_t riff_size_ = 0;
  uint16_t block_align_ = 0;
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
  fmt.Skip(2);  // the format tag, taken below with what an extensible block says
  format_.format_tag = SampleFormatTag(walk.Payload());
  format_.channels = fmt.LE16();
  format_.sample_rate = fmt.LE32();
  format_.byte_rate = fmt.LE32();
  format_.block_align = fmt.LE16();
  format_.bits_per_sample = fmt.LE16();
  walk.SetBlockAlign(format_.block_align);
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
  if (IsCompanded(format_.format_tag) && format_.bits_per_sample == 8) return InstallExpanded(payload);
  samples_.assign(payload.begin(), payload.end());
  return true;
}

bool CWaveSound::InstallExpanded(std::span<const uint8_t> codes) {
  auto expanded = wave_samples::NewSampleBuffer(uint64_t{codes.size()} * 2);
  if (!expanded) {
    Clear();
    return false;
  }
  for (size_t i = 0; i < codes.size(); ++i) {
    wave_samples::WriteS16(expanded->data() + 2 * i, ExpandCompanded(format_.format_tag, codes[i]));
  }
  Install(wave_samples::PcmFormat(format_.channels, format_.sample_rate, 16), std::move(*expanded));
  return true;
}
