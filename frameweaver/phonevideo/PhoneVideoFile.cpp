#include "frameweaver/phonevideo/PhoneVideoFile.h"

#include <algorithm>
#include <ctime>

#include "common/ByteWriter.h"
#include "common/FileUtil.h"
#include "frameweaver/phonevideo/ConverterOptions.h"
#include "platform/ui/Ui.h"

namespace {

// Seconds from 1904-01-01 00:00 UTC, the epoch of the boxes' times, to 1970-01-01 00:00 UTC.
constexpr uint64_t SECONDS_1904_TO_1970 = 2082844800;
constexpr uint16_t LANGUAGE_ENG = 0x15C7;
constexpr uint16_t TITLE_LANGUAGE_JPN = 0x2A0E;
constexpr uint16_t DCMD_ODD_LENGTH = 0x0D0C;
constexpr uint16_t DCMD_EVEN_LENGTH = 0x0908;
constexpr size_t MEDIA_DATA_HEADER = 24;
constexpr size_t FREE_BOX = 8;
constexpr uint8_t COMPRESSOR_NAME_BYTES = 32;

// What the boxes share, and where moov is patched once the file layout is known.
struct Movie {
  const PhoneVideoTrack& track;
  bool is3gp;
  uint32_t creation;
  uint32_t duration;
  uint32_t sampleDelta;
  const std::string& title;
  size_t chunkOffsetsAt = 0;  // position in moov of the first "stco" entry
  size_t dcmdValueAt = 0;     // position in moov of the "dcmd" payload (3GP)
};

// Starts a box with a zero size, patched by CloseBox.
size_t OpenBox(ByteWriter& out, const char* type) {
  size_t at = out.Size();
  out.BE32(0);                          // size
  out.Text(std::string_view(type, 4));  // type
  return at;
}

void CloseBox(ByteWriter& out, size_t at) { out.PatchBE32(at, static_cast<uint32_t>(out.Size() - at)); }

void PutBE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void PutBE16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<uint8_t>(value);
}

// { a, b, u, c, d, v, x, y, w }: a point (p, q) of the picture is shown at
// (a p + c q + x, b p + d q + y); a, b, c, d, x, y are 16.16 and u, v, w 2.30 numbers.
void WriteMatrix(ByteWriter& out, int32_t a, int32_t b, int32_t c, int32_t d, int32_t x) {
  const int32_t matrix[9] = {a, b, 0, c, d, 0, x, 0, 0x40000000};
  for (int32_t value : matrix) out.BE32(static_cast<uint32_t>(value));
}

void WriteIdentityMatrix(ByteWriter& out) { WriteMatrix(out, 0x00010000, 0, 0, 0x00010000, 0); }

// A quarter turn clockwise, (p, q) shown at (height - q, p): the stored turned stage upright.
void WriteQuarterTurnMatrix(ByteWriter& out, int height) {
  WriteMatrix(out, 0, 0x00010000, -0x00010000, 0, height * 0x00010000);
}

void WriteFtypTag(ByteWriter& out, bool is3gp) {
  size_t box = OpenBox(out, "ftyp");
  if (is3gp) {
    out.Text("mmp4");  // major brand
    out.BE32(1);       // minor version
    out.Text("mmp4");  // compatible brands
    out.Text("3gp5");
    out.Text("3gp4");
  } else {
    out.Text("3g2a");   // major brand
    out.BE32(0x200);    // minor version
    out.Text("3g2a");   // compatible brand
  }
  CloseBox(out, box);
}

// One "mdat" of 24 + D bytes that covers a "wide" box and its own second header.
void WriteMediaDataHeader(ByteWriter& out, uint32_t dataLength) {
  out.BE32(static_cast<uint32_t>(MEDIA_DATA_HEADER) + dataLength);  // size
  out.Text("mdat");
  out.BE32(8);  // wide: size
  out.Text("wide");
  out.BE32(0);  // size 0: the rest of the file
  out.Text("mdat");
}

void WriteFreeTag(ByteWriter& out) { CloseBox(out, OpenBox(out, "free")); }

void WriteMvhdTag(ByteWriter& out, const Movie& m) {
  size_t box = OpenBox(out, "mvhd");
  out.BE32(0);                       // version & flags
  out.BE32(m.creation);              // creation time
  out.BE32(m.creation);              // modification time
  out.BE32(PHONE_VIDEO_TIMESCALE);   // timescale
  out.BE32(m.duration);              // duration
  out.BE32(0x00010000);              // rate 1.0
  out.BE16(0x0100);                  // volume 1.0
  out.Zeros(10);                     // reserved
  WriteIdentityMatrix(out);          // matrix
  out.Zeros(24);                     // pre-defined
  out.BE32(2);                       // next track ID
  CloseBox(out, box);
}

void WriteDcmdTag(ByteWriter& out, Movie& m) {
  size_t box = OpenBox(out, "dcmd");
  m.dcmdValueAt = out.Size();
  out.BE16(0);  // length parity mark, filled in when the file length is known
  CloseBox(out, box);
}

void WriteDrmTag(ByteWriter& out, Movie& m) {
  size_t box = OpenBox(out, "drm ");
  WriteDcmdTag(out, m);
  CloseBox(out, box);
}

void WriteTkhdTag(ByteWriter& out, const Movie& m) {
  size_t box = OpenBox(out, "tkhd");
  out.BE32(0x0000000F);  // version & flags: enabled, in movie, in preview, in poster
  out.BE32(m.creation);  // creation time
  out.BE32(m.creation);  // modification time
  out.BE32(1);           // track ID
  out.BE32(0);           // reserved
  out.BE32(m.duration);  // duration
  out.Zeros(8);          // reserved
  out.BE16(0);           // layer
  out.BE16(0);           // alternate group
  out.BE16(0);           // volume
  out.BE16(0);           // reserved
  if (m.track.portrait) {
    WriteQuarterTurnMatrix(out, m.track.height);  // matrix
  } else {
    WriteIdentityMatrix(out);
  }
  out.BE32(static_cast<uint32_t>(m.track.width) << 16);   // width, 16.16
  out.BE32(static_cast<uint32_t>(m.track.height) << 16);  // height, 16.16
  CloseBox(out, box);
}

void WriteElstTag(ByteWriter& out, const Movie& m) {
  size_t box = OpenBox(out, "elst");
  out.BE32(0);           // version & flags
  out.BE32(1);           // entry count
  out.BE32(m.duration);  // segment duration
  out.BE32(0);           // media time
  out.BE32(0x00010000);  // media rate 1.0
  CloseBox(out, box);
}

void WriteEdtsTag(ByteWriter& out, const Movie& m) {
  size_t box = OpenBox(out, "edts");
  WriteElstTag(out, m);
  CloseBox(out, box);
}

void WriteMdhdTag(ByteWriter& out, const Movie& m) {
  size_t box = OpenBox(out, "mdhd");
  out.BE32(0);                      // version & flags
  out.BE32(m.creation);             // creation time
  out.BE32(m.creation);             // modification time
  out.BE32(PHONE_VIDEO_TIMESCALE);  // timescale
  out.BE32(m.duration);             // duration
  out.BE16(LANGUAGE_ENG);           // language
  out.BE16(0);                      // pre-defined
  CloseBox(out, box);
}

void WriteHdlrTag(ByteWriter& out) {
  size_t box = OpenBox(out, "hdlr");
  out.BE32(0);         // version & flags
  out.BE32(0);         // pre-defined
  out.Text("vide");    // handler type
  out.Zeros(12);       // reserved
  out.U8(12);          // name length
  out.Text("VideoHandler");
  CloseBox(out, box);
}

void WriteVmhdTag(ByteWriter& out) {
  size_t box = OpenBox(out, "vmhd");
  out.BE32(1);  // version & flags
  out.BE16(0);  // graphics mode
  out.BE16(0);  // opcolor
  out.BE16(0);
  out.BE16(0);
  CloseBox(out, box);
}

void WriteUrlTag(ByteWriter& out) {
  size_t box = OpenBox(out, "url ");
  out.BE32(1);  // version & flags: media in this file
  CloseBox(out, box);
}

void WriteDrefTag(ByteWriter& out) {
  size_t box = OpenBox(out, "dref");
  out.BE32(0);  // version & flags
  out.BE32(1);  // entry count
  WriteUrlTag(out);
  CloseBox(out, box);
}

void WriteDinfTag(ByteWriter& out) {
  size_t box = OpenBox(out, "dinf");
  WriteDrefTag(out);
  CloseBox(out, box);
}

void WriteEsdsTag(ByteWriter& out, const Movie& m) {
  uint8_t infoLength = static_cast<uint8_t>(m.track.decoderInfo.size());
  size_t box = OpenBox(out, "esds");
  out.BE32(0);                      // version & flags
  out.U8(0x03);                     // ES descriptor
  out.U8(23 + infoLength);          // length
  out.BE16(0);                      // ES ID
  out.U8(0);                        // flags
  out.U8(0x04);                     // decoder configuration descriptor
  out.U8(15 + infoLength);          // length
  out.U8(0x20);                     // object type: MPEG-4 visual
  out.U8(0x11);                     // stream type visual, reserved bit
  out.U8(0x00);                     // buffer size (24 bits): 6144
  out.BE16(0x1800);
  out.BE32(m.track.bitRate);        // maximum bit rate
  out.BE32(m.track.bitRate);        // average bit rate
  out.U8(0x05);                     // decoder-specific info
  out.U8(infoLength);               // length
  out.Bytes(m.track.decoderInfo);
  out.U8(0x06);                     // SL configuration descriptor
  out.U8(1);                        // length
  out.U8(2);                        // predefined: MP4 files
  CloseBox(out, box);
}

void WriteMp4vTag(ByteWriter& out, const Movie& m) {
  size_t box = OpenBox(out, "mp4v");
  out.Zeros(6);                                       // reserved
  out.BE16(1);                                        // data reference index
  out.BE16(0);                                        // version
  out.BE16(0);                                        // revision level
  out.Text("MMMM");                                   // vendor
  out.BE32(512);                                      // temporal quality
  out.BE32(512);                                      // spatial quality
  out.BE16(static_cast<uint16_t>(m.track.width));     // width
  out.BE16(static_cast<uint16_t>(m.track.height));    // height
  out.BE32(0x00480000);                               // horizontal resolution, 72 dpi
  out.BE32(0x00480000);                               // vertical resolution
  out.BE32(0);                                        // data size
  out.BE16(1);                                        // frame count
  size_t nameLength = std::min<size_t>(m.track.codecName.size(), COMPRESSOR_NAME_BYTES - 1);
  out.U8(static_cast<uint8_t>(nameLength));           // compressor name: length,
  out.Text(std::string_view(m.track.codecName).substr(0, nameLength));  // text,
  out.Zeros(COMPRESSOR_NAME_BYTES - 1 - nameLength);  // zero padding
  out.BE16(0x0018);                                   // depth
  out.BE16(0xFFFF);                                   // colour table ID: none
  WriteEsdsTag(out, m);
  CloseBox(out, box);
}

void WriteStsdTag(ByteWriter& out, const Movie& m) {
  size_t box = OpenBox(out, "stsd");
  out.BE32(0);  // version & flags
  out.BE32(1);  // entry count
  WriteMp4vTag(out, m);
  CloseBox(out, box);
}

void WriteSttsTag(ByteWriter& out, const Movie& m) {
  size_t box = OpenBox(out, "stts");
  out.BE32(0);                                                     // version & flags
  out.BE32(1);                                                     // entry count
  out.BE32(static_cast<uint32_t>(m.track.sampleSizes.size()));     // sample count
  out.BE32(m.sampleDelta);                                         // sample delta
  CloseBox(out, box);
}

void WriteStssTag(ByteWriter& out, const Movie& m) {
  size_t box = OpenBox(out, "stss");
  out.BE32(0);                                                   // version & flags
  out.BE32(static_cast<uint32_t>(m.track.syncSamples.size()));   // entry count
  for (uint32_t sample : m.track.syncSamples) out.BE32(sample);  // sample numbers
  CloseBox(out, box);
}

void WriteStscTag(ByteWriter& out) {
  size_t box = OpenBox(out, "stsc");
  out.BE32(0);  // version & flags
  out.BE32(1);  // entry count
  out.BE32(1);  // first chunk
  out.BE32(1);  // samples per chunk
  out.BE32(1);  // sample description index
  CloseBox(out, box);
}

void WriteStszTag(ByteWriter& out, const Movie& m) {
  size_t box = OpenBox(out, "stsz");
  out.BE32(0);                                                   // version & flags
  out.BE32(0);                                                   // sample size: listed
  out.BE32(static_cast<uint32_t>(m.track.sampleSizes.size()));   // sample count
  for (uint32_t size : m.track.sampleSizes) out.BE32(size);      // entry sizes
  CloseBox(out, box);
}

void WriteStcoTag(ByteWriter& out, Movie& m) {
  size_t box = OpenBox(out, "stco");
  out.BE32(0);                                                   // version & flags
  out.BE32(static_cast<uint32_t>(m.track.sampleSizes.size()));   // entry count
  m.chunkOffsetsAt = out.Size();
  out.Zeros(4 * m.track.sampleSizes.size());                     // chunk offsets, patched later
  CloseBox(out, box);
}

void WriteStblTag(ByteWriter& out, Movie& m) {
  size_t box = OpenBox(out, "stbl");
  WriteStsdTag(out, m);
  WriteSttsTag(out, m);
  WriteStssTag(out, m);
  WriteStscTag(out);
  WriteStszTag(out, m);
  WriteStcoTag(out, m);
  CloseBox(out, box);
}

void WriteMinfTag(ByteWriter& out, Movie& m) {
  size_t box = OpenBox(out, "minf");
  WriteVmhdTag(out);
  WriteDinfTag(out);
  WriteStblTag(out, m);
  CloseBox(out, box);
}

void WriteMdiaTag(ByteWriter& out, Movie& m) {
  size_t box = OpenBox(out, "mdia");
  WriteMdhdTag(out, m);
  WriteHdlrTag(out);
  WriteMinfTag(out, m);
  CloseBox(out, box);
}

void WriteTrakTag(ByteWriter& out, Movie& m) {
  size_t box = OpenBox(out, "trak");
  WriteTkhdTag(out, m);
  if (m.is3gp) WriteEdtsTag(out, m);
  WriteMdiaTag(out, m);
  CloseBox(out, box);
}

void WriteTitlTag(ByteWriter& out, const Movie& m) {
  size_t box = OpenBox(out, "titl");
  out.BE32(0);                   // version & flags
  out.BE16(TITLE_LANGUAGE_JPN);  // pad bit and language
  out.Text(m.title);             // title, in the program's code page,
  out.U8(0);                     // ending with a zero
  CloseBox(out, box);
}

void WriteUdtaTag(ByteWriter& out, const Movie& m) {
  size_t box = OpenBox(out, "udta");
  WriteTitlTag(out, m);
  CloseBox(out, box);
}

void WriteMoovTag(ByteWriter& out, Movie& m) {
  size_t box = OpenBox(out, "moov");
  WriteMvhdTag(out, m);
  if (m.is3gp) WriteDrmTag(out, m);
  WriteTrakTag(out, m);
  if (m.is3gp) WriteUdtaTag(out, m);
  CloseBox(out, box);
}

}  // namespace

std::vector<uint8_t> BuildPhoneVideoFile(const PhoneVideoTrack& track, int container,
                                         const std::string& title, uint32_t creationTime) {
  if (track.frameRate <= 0 || track.decoderInfo.size() > MAX_DECODER_INFO) return {};
  uint32_t delta = PHONE_VIDEO_TIMESCALE / static_cast<uint32_t>(track.frameRate);
  uint64_t duration = static_cast<uint64_t>(track.sampleSizes.size()) * PHONE_VIDEO_TIMESCALE /
                      static_cast<uint64_t>(track.frameRate);
  if (duration > 0xFFFFFFFFu) return {};
  bool is3gp = container != CONTAINER_3G2;
  Movie movie{track, is3gp, creationTime, static_cast<uint32_t>(duration), delta, title};

  ByteWriter ftyp;
  WriteFtypTag(ftyp, is3gp);
  ByteWriter moovWriter;
  WriteMoovTag(moovWriter, movie);
  std::vector<uint8_t> moov = moovWriter.Take();
  size_t frees = is3gp ? 2 * FREE_BOX : 0;

  uint64_t firstOffset = ftyp.Size() + MEDIA_DATA_HEADER + (is3gp ? moov.size() + frees : 0);
  uint64_t total = ftyp.Size() + moov.size() + frees + MEDIA_DATA_HEADER + track.data.size();
  if (total > 0xFFFFFFFFu) return {};

  uint64_t offset = firstOffset;
  for (size_t i = 0; i < track.sampleSizes.size(); ++i) {
    PutBE32(moov, movie.chunkOffsetsAt + 4 * i, static_cast<uint32_t>(offset));
    offset += track.sampleSizes[i];
  }
  if (is3gp) PutBE16(moov, movie.dcmdValueAt, total % 2 == 1 ? DCMD_ODD_LENGTH : DCMD_EVEN_LENGTH);

  ByteWriter file;
  file.Bytes(ftyp.Data());
  if (is3gp) {
    file.Bytes(moov);
    WriteFreeTag(file);
    WriteFreeTag(file);
  }
  WriteMediaDataHeader(file, static_cast<uint32_t>(track.data.size()));
  file.Bytes(track.data);
  if (!is3gp) file.Bytes(moov);
  return file.Take();
}

uint32_t PhoneVideoCreationTime() {
  return static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) + SECONDS_1904_TO_1970);
}

uint32_t WritePhoneVideoFile(const PhoneVideoTrack& track, const std::string& path, int container,
                             const std::string& title) {
  std::vector<uint8_t> bytes = BuildPhoneVideoFile(track, container, title, PhoneVideoCreationTime());
  if (bytes.empty() || !WriteFileQuiet(path, bytes)) {
    platform::CurrentUi().ShowMessage("ファイル書き込み失敗[" + path + "]", platform::MessageStyle::Ok);
    return 0;
  }
  return static_cast<uint32_t>(bytes.size());
}
