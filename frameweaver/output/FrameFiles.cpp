/*
 * Names the numbered frame bitmaps, reads one back without its file header and checks whether a
 * bitmap decodes. ReadFrameFile sizes the file, loads everything after the file header in one go,
 * then finds the pixels from the colour count. Its failures show a message and return nothing.
 */
#include "frameweaver/output/FrameFiles.h"

#include <cstdio>

#include "common/ByteReader.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "frameweaver/output/FrameBuffer.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/Ui.h"

namespace {

// The format must hold exactly one int conversion, which takes the index; text beyond 511
// characters is cut.
void ShowFrameMessage(const char* format, int index) {
  char message[512];
  std::snprintf(message, sizeof message, format, index);
  platform::CurrentUi().ShowMessage(std::string(message) + "\n", platform::MessageStyle::Ok);
}

}  // namespace

std::string FrameFilePath(const std::string& prefix, int index) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d", index);
  return prefix + number + ".bmp";
}

std::optional<FrameFileData> ReadFrameFile(const std::string& path, int index) {
  // A path with no native form leaves file null, so it ends in the same seek message as a failed
  // open.
  auto native = NativePath(path);
  std::FILE* file = native ? std::fopen(native->c_str(), "rb") : nullptr;
  if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0 || std::ftell(file) == -1) {
    if (file != nullptr) std::fclose(file);
    ShowFrameMessage("Can not seek at the end of frame #%d!", index);
    return std::nullopt;
  }
  long size = std::ftell(file);
  // A file too short for its two headers has no info header to read.
  if (size < static_cast<long>(BMP_FILE_HEADER_BYTES + BMP_INFO_HEADER_BYTES) ||
      std::fseek(file, BMP_FILE_HEADER_BYTES, SEEK_SET) != 0) {
    std::fclose(file);
    ShowFrameMessage("Size of BITMAPFILEHEADER not correct for frame #%d.", index);
    return std::nullopt;
  }
  FrameFileData frame{std::vector<uint8_t>(static_cast<size_t>(size) - BMP_FILE_HEADER_BYTES),
                      BMP_INFO_HEADER_BYTES};
  // The whole rest is read as a single item, so a short read gives 0 and counts as failure.
  bool read = std::fread(frame.bytes.data(), frame.bytes.size(), 1, file) == 1;
  std::fclose(file);
  ByteReader info(frame.bytes);
  info.Skip(32);
  uint32_t colours = read ? info.LE32() : 0;  // biClrUsed
  // A colour table claimed larger than the file leaves no pixels to read.
  if (!read || colours > (frame.bytes.size() - BMP_INFO_HEADER_BYTES) / 4) {
    platform::CurrentUi().ShowMessage("Can not read BITMAP data.\n", platform::MessageStyle::Ok);
    return std::nullopt;
  }
  // With 256 colours the pixels begin at 40 + 4 * 256 = 1064; with 0, at 40.
  frame.headerSize = BMP_INFO_HEADER_BYTES + 4 * static_cast<size_t>(colours);
  return frame;
}

bool LoadBitmapFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  return FileExists(path) && ReadWholeFile(path, bytes) && platform::DecodeBmp(bytes).has_value();
}
