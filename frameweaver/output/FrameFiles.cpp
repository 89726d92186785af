#include "frameweaver/output/FrameFiles.h"

#include <cstdio>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "platform/ui/Ui.h"

namespace {

constexpr size_t FILE_HEADER = 14;
constexpr size_t INFO_HEADER = 40;

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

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
  auto native = NativePath(path);
  std::FILE* file = native ? std::fopen(native->c_str(), "rb") : nullptr;
  if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0 || std::ftell(file) == -1) {
    if (file != nullptr) std::fclose(file);
    ShowFrameMessage("Can not seek at the end of frame #%d!", index);
    return std::nullopt;
  }
  long size = std::ftell(file);
  // A file too short for its two headers has no info header to read.
  if (size < static_cast<long>(FILE_HEADER + INFO_HEADER) || std::fseek(file, FILE_HEADER, SEEK_SET) != 0) {
    std::fclose(file);
    ShowFrameMessage("Size of BITMAPFILEHEADER not correct for frame #%d.", index);
    return std::nullopt;
  }
  FrameFileData frame{std::vector<uint8_t>(static_cast<size_t>(size) - FILE_HEADER), INFO_HEADER};
  bool read = std::fread(frame.bytes.data(), frame.bytes.size(), 1, file) == 1;
  std::fclose(file);
  uint32_t colours = read ? Le32(frame.bytes, 32) : 0;
  // A colour table claimed larger than the file leaves no pixels to read.
  if (!read || colours > (frame.bytes.size() - INFO_HEADER) / 4) {
    platform::CurrentUi().ShowMessage("Can not read BITMAP data.\n", platform::MessageStyle::Ok);
    return std::nullopt;
  }
  frame.headerSize = INFO_HEADER + 4 * static_cast<size_t>(colours);
  return frame;
}

bool LoadBitmapFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!FileExists(path) || !ReadWholeFile(path, bytes)) return false;
  if (bytes.size() < FILE_HEADER + INFO_HEADER || bytes[0] != 'B' || bytes[1] != 'M') return false;
  uint32_t pixelsAt = Le32(bytes, 10);
  uint32_t infoSize = Le32(bytes, 14);
  int32_t width = static_cast<int32_t>(Le32(bytes, 18));
  int32_t height = static_cast<int32_t>(Le32(bytes, 22));
  uint16_t bits = static_cast<uint16_t>(bytes[28] | (bytes[29] << 8));
  uint32_t compression = Le32(bytes, 30);
  if (infoSize < INFO_HEADER || pixelsAt < FILE_HEADER + infoSize || pixelsAt > bytes.size()) return false;
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (compression != 0) return true;  // compressed rows have no fixed size to check
  uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
  return bytes.size() - pixelsAt >= stride * rows;
}
