// MakeMmf: the SMAF (".mmf") file of au and SoftBank phones. All numbers are big-endian; a
// chunk's size counts the bytes after its size field.

#include <algorithm>
#include <array>
#include <new>

#include "common/ByteWriter.h"
#include "common/PathUtil.h"
#include "frameweaver/phonesound/PhoneSound.h"
#include "frameweaver/phonesound/PhoneSoundMessages.h"
#include "frameweaver/phonesound/SmafFormat.h"
#include "frameweaver/phonesound/YamahaAdpcm.h"

namespace {

using ChunkId = std::array<uint8_t, 4>;

constexpr ChunkId FILE_CHUNK = {'M', 'M', 'M', 'D'};
constexpr ChunkId CONTENTS_INFO = {'C', 'N', 'T', 'I'};
constexpr ChunkId OPTIONAL_DATA = {'O', 'P', 'D', 'A'};
constexpr ChunkId OPTIONAL_TEXT = {'D', 'c', 'h', 0x80};
constexpr ChunkId SCORE_TRACK_5 = {'M', 'T', 'R', 0x05};
constexpr ChunkId SETUP_DATA = {'M', 't', 's', 'u'};
constexpr ChunkId SEQUENCE_DATA = {'M', 't', 's', 'q'};
constexpr ChunkId STREAM_PCM = {'M', 't', 's', 'p'};
constexpr ChunkId WAVE_DATA_1 = {'M', 'w', 'a', 0x01};

constexpr const char* UNTITLED = "Untitled";
// Ticks of the sequence are 4 ms.
constexpr uint64_t TICKS_PER_SECOND = 250;

// Writes the id and a size to be patched by EndChunk; gives where the size is.
size_t BeginChunk(ByteWriter& out, const ChunkId& id) {
  out.Bytes(id);
  size_t sizeAt = out.Size();
  out.BE32(0);
  return sizeAt;
}

void EndChunk(ByteWriter& out, size_t sizeAt) {
  out.PatchBE32(sizeAt, static_cast<uint32_t>(out.Size() - sizeAt - 4));
}

void WriteContentsInfo(ByteWriter& out) {
  size_t at = BeginChunk(out, CONTENTS_INFO);
  out.U8(0x00);  // contents class
  out.U8(0x32);  // contents type
  out.U8(0x01);  // code type
  out.U8(0xFC);  // copy status
  out.U8(0x00);  // copy counts
  EndChunk(out, at);
}

void WriteOptionalData(ByteWriter& out, const std::string& title) {
  size_t at = BeginChunk(out, OPTIONAL_DATA);
  size_t text = BeginChunk(out, OPTIONAL_TEXT);
  out.Text("ST");  // song title
  out.BE16(static_cast<uint16_t>(title.size()));
  out.Text(title);
  EndChunk(out, text);
  EndChunk(out, at);
}

void WriteSetupData(ByteWriter& out) {
  static constexpr uint8_t SETUP[] = {0xF0, 0x06, 0x43, 0x79, 0x06, 0x7F, 0x7F, 0xF7, 0xF0,
                                      0x07, 0x43, 0x79, 0x06, 0x7F, 0x07, 0x01, 0xF7};
  size_t at = BeginChunk(out, SETUP_DATA);
  out.Bytes(SETUP);
  EndChunk(out, at);
}

// One note that plays wave 1 for gate ticks, then the end of the sequence after as many.
void WriteSequenceData(ByteWriter& out, uint32_t gate) {
  static constexpr uint8_t HEAD[] = {
      0x00, 0xF0, 0x07, 0x43, 0x79, 0x06, 0x7F, 0x00, 0x7F, 0xF7,  // exclusive message
      0x00, 0xB0, 0x00, 0x7D,                                      // bank select
      0x00, 0xB0, 0x20, 0x00,                                      // bank select, low
      0x00, 0xC0, 0x00,                                            // program change
      0x00, 0x90, 0x00, 0x7F,                                      // note on
  };
  std::vector<uint8_t> gateTime = SmafVariableLength(gate);
  size_t at = BeginChunk(out, SEQUENCE_DATA);
  out.Bytes(HEAD);
  out.Bytes(gateTime);  // the note's gate time
  out.Bytes(gateTime);  // delta time of the end of sequence
  out.U8(0xFF);
  out.U8(0x2F);
  out.U8(0x00);  // end of sequence
  EndChunk(out, at);
}

void WriteStreamPcm(ByteWriter& out, uint32_t rate, const std::vector<uint8_t>& adpcm) {
  size_t at = BeginChunk(out, STREAM_PCM);
  size_t wave = BeginChunk(out, WAVE_DATA_1);
  out.U8(0x20);  // wave type: mono, 4-bit ADPCM
  out.BE16(static_cast<uint16_t>(rate));
  out.Bytes(adpcm);
  EndChunk(out, wave);
  EndChunk(out, at);
}

void WriteScoreTrack(ByteWriter& out, uint32_t gate, uint32_t rate, const std::vector<uint8_t>& adpcm) {
  size_t at = BeginChunk(out, SCORE_TRACK_5);
  out.U8(0x02);  // format type
  out.U8(0x00);  // sequence type
  out.U8(0x02);  // time base D
  out.U8(0x02);  // time base G
  out.Zeros(16);  // channel status
  WriteSetupData(out);
  WriteSequenceData(out, gate);
  WriteStreamPcm(out, rate, adpcm);
  EndChunk(out, at);
}

std::vector<uint8_t> BuildMmfImage(const std::string& title, uint32_t gate, uint32_t rate,
                                   const std::vector<uint8_t>& adpcm) {
  ByteWriter out;
  size_t fileSizeAt = BeginChunk(out, FILE_CHUNK);
  WriteContentsInfo(out);
  WriteOptionalData(out, title);
  WriteScoreTrack(out, gate, rate, adpcm);
  // The file chunk ends with the CRC, which covers the size written here.
  out.PatchBE32(fileSizeAt, static_cast<uint32_t>(out.Size() - fileSizeAt - 4 + 2));
  out.BE16(SmafCrc16(out.Data()));
  out.U8(0x1D);  // trailer, outside the file chunk
  out.U8(0x0F);
  return out.Take();
}

}  // namespace

uint16_t SmafCrc16(std::span<const uint8_t> bytes) {
  uint16_t crc = 0xFFFF;
  for (uint8_t byte : bytes) {
    crc = static_cast<uint16_t>(crc ^ (byte << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return static_cast<uint16_t>(~crc);
}

std::vector<uint8_t> SmafVariableLength(uint32_t value) {
  if (value < 128) return {static_cast<uint8_t>(value)};
  if (value < 16384) return {static_cast<uint8_t>(0x80 | (value / 128)), static_cast<uint8_t>(value % 128)};
  return {static_cast<uint8_t>(0x80 | (value / 16384)), static_cast<uint8_t>(0x80 | ((value / 128) % 128)),
          static_cast<uint8_t>(value % 128)};
}

bool PhoneSound::MakeMmf(uint32_t rate, int stereo) {
  static_cast<void>(stereo);  // the phones get mono
  try {
    if (!CopyFromSource()) return false;
    if (FileNameOf(file_name).find('.') == std::string::npos) return false;
    std::string outputPath = WithExtension(file_name, ".mmf");
    // Other sample sizes would be encoded as noise.
    if (format.bits_per_sample != 16) {
      ShowPhoneSoundMessage(PHONE_BAD_BITS);
      return false;
    }
    if (!SetChannels(1) || !Resample(rate)) return false;

    // The byte rate of the prepared sound, as a valid header also gives it.
    uint64_t byteRate = uint64_t{format.sample_rate} * format.channels * 2;
    uint32_t gate = static_cast<uint32_t>(uint64_t{data_size} * TICKS_PER_SECOND / byteRate + 1);
    size_t samples = std::min<size_t>(data.size(), data_size / 4 * 2);
    std::vector<uint8_t> adpcm = EncodeYamahaAdpcm(std::span(data).first(samples));

    if (!TakeImage(BuildMmfImage(title.empty() ? UNTITLED : title, gate, format.sample_rate, adpcm))) {
      return false;
    }
    return WriteOutput(outputPath);
  } catch (const std::bad_alloc&) {
    ShowPhoneSoundMessage(PHONE_NO_MEMORY);
    return false;
  }
}
