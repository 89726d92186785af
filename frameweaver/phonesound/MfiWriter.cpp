// MakeMld: the MFi (".mld") file of docomo phones. All numbers are big-endian.

#include <algorithm>
#include <new>

#include "common/ByteWriter.h"
#include "common/PathUtil.h"
#include "frameweaver/phonesound/G726Encoder.h"
#include "frameweaver/phonesound/PhoneSound.h"
#include "frameweaver/phonesound/PhoneSoundMessages.h"

namespace {

constexpr const char* MFI_VERSION = "0300";
constexpr uint8_t MFI_RATE_CODE_8000 = 0x45;
// The ADPCM data is cut into blocks of at most this many bytes (L = block + 9 fits 16 bits).
constexpr size_t MFI_BLOCK_BYTES = 65526;
// Track ticks are 1/128 s; the ADPCM runs 4000 bytes a second.
constexpr uint64_t MFI_TICKS_PER_SECOND = 128;
constexpr uint64_t MFI_ADPCM_BYTES_PER_SECOND = 4000;

// Patches the 32-bit size field at sizeAt with the number of bytes written after it.
void PatchSizeFrom(ByteWriter& out, size_t sizeAt) {
  out.PatchBE32(sizeAt, static_cast<uint32_t>(out.Size() - sizeAt - 4));
}

// "sorc", "titl" and "vers": the header's information records.
void WriteInfoRecords(ByteWriter& out, const std::string& title) {
  out.Text("sorc");
  out.BE16(1);  // length
  out.U8(0);    // source: the file was made here
  out.Text("titl");
  out.BE16(static_cast<uint16_t>(title.size()));
  out.Text(title);
  out.Text("vers");
  out.BE16(4);
  out.Text(MFI_VERSION);
}

// Track events 1 to 4: fixed as the phones expect them.
void WriteTrackSetup(ByteWriter& out) {
  static constexpr uint8_t SETUP[] = {
      0x00, 0xFF, 0xD0, 0x00,                                      // 1
      0x00, 0xFF, 0xCA, 0x80,                                      // 2
      0x00, 0xFF, 0xFF, 0x00, 0x0E, 0x71, 0x8F, 0x81, 0x01, 0x01,  // 3: 14 bytes of data
      0x89, 0x01, 0x01, 0x83, 0x01, 0x01, 0x8B, 0x01, 0x01,        //
      0x00, 0xFF, 0xFF, 0x00, 0x03, 0x71, 0x81, 0x3F,              // 4
  };
  out.Bytes(SETUP);
}

// One ADPCM block: an extended event holding part of the data.
void WriteAdpcmBlock(ByteWriter& out, std::span<const uint8_t> block, bool more, uint32_t total,
                     bool first) {
  out.U8(0x00);  // delta time
  out.U8(0xFF);
  out.U8(0xFF);  // extended event
  out.BE16(static_cast<uint16_t>(block.size() + 9));  // L: the bytes that follow
  out.U8(0x71);
  out.U8(0x84);
  out.U8(0x00);
  out.U8(MFI_RATE_CODE_8000);
  out.U8(more ? 0x01 : 0x00);  // continuation
  out.BE32(first ? total : 0);  // T: the whole ADPCM size, in the first block only
  out.Bytes(block);
}

// Events 5 to 8: the ADPCM blocks, then the waits that cover the sound's length and the end.
void WriteTrackSound(ByteWriter& out, const std::vector<uint8_t>& adpcm) {
  const size_t total = adpcm.size();
  size_t offset = 0;
  do {
    size_t length = std::min(MFI_BLOCK_BYTES, total - offset);
    bool more = offset + length < total;
    WriteAdpcmBlock(out, std::span(adpcm).subspan(offset, length), more,
                    static_cast<uint32_t>(total), offset == 0);
    offset += length;
  } while (offset < total);

  out.Bytes(std::vector<uint8_t>{0x00, 0xFF, 0xDE, 0x00});
  size_t seconds = total / MFI_ADPCM_BYTES_PER_SECOND;
  size_t waits = seconds >= 2 ? seconds / 2 : 0;
  for (size_t i = 0; i < waits; ++i) out.Bytes(std::vector<uint8_t>{0xFF, 0xFF, 0xDE, 0x00});
  // The end of the track comes after the ticks left over from the waits (modulo 256).
  uint64_t ticks = uint64_t{total} * MFI_TICKS_PER_SECOND / MFI_ADPCM_BYTES_PER_SECOND;
  out.U8(static_cast<uint8_t>(ticks % 256));
  out.Bytes(std::vector<uint8_t>{0xFF, 0xDF, 0x00});
}

std::vector<uint8_t> BuildMldImage(const std::string& title, const std::vector<uint8_t>& adpcm) {
  ByteWriter info;
  WriteInfoRecords(info, title);

  ByteWriter out;
  out.Text("melo");
  size_t fileSizeAt = out.Size();
  out.BE32(0);                                        // file length - 8
  out.BE16(static_cast<uint16_t>(3 + info.Size()));  // H: the bytes from here up to "trac"
  out.U8(0x01);                                       // data type major
  out.U8(0x01);                                       // data type minor
  out.U8(0x01);                                       // number of tracks
  out.Bytes(info.Data());

  out.Text("trac");
  size_t trackSizeAt = out.Size();
  out.BE32(0);  // track length
  WriteTrackSetup(out);
  WriteTrackSound(out, adpcm);
  PatchSizeFrom(out, trackSizeAt);
  PatchSizeFrom(out, fileSizeAt);
  return out.Take();
}

}  // namespace

bool PhoneSound::MakeMld(int deviceModel, uint32_t rate, int divisor, const std::string& outputPath) {
  static_cast<void>(deviceModel);  // every model gets the one profile
  try {
    if (!CopyFromSource()) return false;
    if (format.bits_per_sample != 16) {
      ShowPhoneSoundMessage(PHONE_BAD_BITS);
      return false;
    }
    if (!SetChannels(1) || !Resample(rate)) return false;
    Normalize(divisor);

    // N = data bytes / 4: two 16-bit samples make one byte, a last odd sample is dropped.
    size_t samples = std::min<size_t>(data.size(), data_size / 4 * 2);
    std::vector<uint8_t> adpcm = EncodeG721(std::span(data).first(samples));
    if (adpcm.size() > size_limit) ShowPhoneSoundMessage(PHONE_OVER_SIZE_LIMIT);

    std::string name = title.empty() ? StripExtension(FileNameOf(outputPath)) : title;
    if (!TakeImage(BuildMldImage(name, adpcm))) return false;
  } catch (const std::bad_alloc&) {
    ShowPhoneSoundMessage(PHONE_NO_MEMORY);
    return false;
  }
  return WriteOutput(outputPath);
}
