#include "tests/support/ForgedPictures.h"

#include <string>

#include "common/ByteWriter.h"

namespace testing_support {
namespace {

uint32_t Crc32(const std::vector<uint8_t>& bytes, size_t from) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = from; i < bytes.size(); ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PngChunk(ByteWriter& out, const char* type, const std::vector<uint8_t>& body) {
  out.BE32(static_cast<uint32_t>(body.size()));  // length
  ByteWriter typed;
  typed.Text(type);  // chunk type
  typed.Bytes(body);
  std::vector<uint8_t> crcInput = typed.Take();
  out.Bytes(crcInput);
  out.BE32(Crc32(crcInput, 0));  // CRC of type and data
}

}  // namespace

std::vector<uint8_t> BmpWithHeaderSize(uint32_t headerSize, size_t fileSize) {
  ByteWriter out;
  out.Text("BM");
  out.LE32(static_cast<uint32_t>(fileSize));  // bfSize
  out.LE32(0);                                // bfReserved1, bfReserved2
  out.LE32(118);                              // bfOffBits: after a 16-colour table
  out.LE32(headerSize);                       // biSize
  out.LE32(20);                               // biWidth
  out.LE32(20);                               // biHeight
  out.LE16(1);                                // biPlanes
  out.LE16(4);                                // biBitCount
  out.Zeros(24);                              // compression, sizes, resolutions, colours
  std::vector<uint8_t> file = out.Take();
  file.resize(fileSize, 0x11);
  return file;
}

std::vector<uint8_t> GifOfSize(uint16_t width, uint16_t height) {
  ByteWriter out;
  out.Text("GIF89a");
  out.LE16(width);   // logical screen width
  out.LE16(height);  // logical screen height
  out.U8(0x80);      // global colour table of 2 entries
  out.U8(0);         // background colour index
  out.U8(0);         // pixel aspect ratio
  out.Zeros(3);      // colour 0: black
  out.U8(0xFF), out.U8(0xFF), out.U8(0xFF);  // colour 1: white
  out.U8(',');       // image descriptor
  out.LE16(0), out.LE16(0), out.LE16(width), out.LE16(height);
  out.U8(0);         // no local table, not interlaced
  out.U8(2);         // LZW minimum code size
  out.U8(2), out.U8(0x44), out.U8(0x01);  // one sub-block: clear, 0, end
  out.U8(0);         // block terminator
  out.U8(';');       // trailer
  return out.Take();
}

std::vector<uint8_t> PngOfSize(uint32_t width, uint32_t height) {
  ByteWriter out;
  out.Bytes(std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  ByteWriter header;
  header.BE32(width);   // width
  header.BE32(height);  // height
  header.U8(8);         // bit depth
  header.U8(2);         // colour type: RGB
  header.U8(0), header.U8(0), header.U8(0);  // compression, filter, interlace
  PngChunk(out, "IHDR", header.Take());
  PngChunk(out, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  PngChunk(out, "IEND", {});
  return out.Take();
}

std::vector<uint8_t> BmpOfSize(int32_t width, int32_t height) {
  ByteWriter out;
  out.Text("BM");
  out.LE32(54);  // bfSize
  out.LE32(0);   // bfReserved1, bfReserved2
  out.LE32(54);  // bfOffBits
  out.LE32(40);  // biSize
  out.LE32(static_cast<uint32_t>(width));
  out.LE32(static_cast<uint32_t>(height));
  out.LE16(1);   // biPlanes
  out.LE16(24);  // biBitCount
  out.Zeros(24);
  return out.Take();
}

}  // namespace testing_support
