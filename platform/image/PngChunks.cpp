// The chunks of a PNG file that come before its image data, walked with every length checked:
// the header chunk's size, the iCCP profile (inflated with zlib into a bounded buffer) and
// whether the file says how its samples are encoded.

#include <zlib.h>

#include <algorithm>
#include <new>
#include <optional>

#include "common/ByteReader.h"
#include "platform/image/ImageCodecDetail.h"

namespace platform {
namespace {

constexpr size_t PNG_SIGNATURE_SIZE = 8;
constexpr uint32_t PNG_HEADER_SIZE = 13;  // IHDR: width, height and five one-byte fields
// Real profiles are a few hundred bytes to a few hundred kilobytes; a chunk that inflates
// past this is refused rather than taking memory on a forged stream.
constexpr size_t MAX_PROFILE_BYTES = size_t{4} << 20;

std::vector<uint8_t> InflateProfile(std::span<const uint8_t> compressed) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return {};
  std::vector<uint8_t> profile;
  try {
    profile.resize(std::min<size_t>(MAX_PROFILE_BYTES, std::max<size_t>(compressed.size() * 4, 4096)));
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
      if (stream.total_out == profile.size()) {
        if (profile.size() == MAX_PROFILE_BYTES) break;
        profile.resize(std::min(MAX_PROFILE_BYTES, profile.size() * 2));
      }
      stream.next_out = profile.data() + stream.total_out;
      stream.avail_out = static_cast<uInt>(profile.size() - stream.total_out);
      status = inflate(&stream, Z_NO_FLUSH);
    }
    profile.resize(status == Z_STREAM_END ? stream.total_out : 0);
  } catch (const std::bad_alloc&) {
    profile.clear();
  }
  inflateEnd(&stream);
  return profile;
}

bool IsChunkType(std::span<const uint8_t> type, const char* name) {
  return type.size() == 4 && std::equal(type.begin(), type.end(), name);
}

// The data of the first chunk of this type before the image data; nothing when there is none.
std::optional<std::span<const uint8_t>> ChunkBeforeImage(std::span<const uint8_t> file, const char* wanted) {
  if (file.size() < PNG_SIGNATURE_SIZE) return std::nullopt;
  ByteReader reader(file.subspan(PNG_SIGNATURE_SIZE));
  while (reader.Ok() && reader.Remaining() >= 12) {
    uint32_t length = reader.BE32();
    std::span<const uint8_t> type = reader.Bytes(4);
    if (!reader.Ok() || length > reader.Remaining()) return std::nullopt;
    std::span<const uint8_t> data = reader.Bytes(length);
    reader.Skip(4);  // CRC, checked by libpng when the picture is decoded
    if (IsChunkType(type, "IDAT") || IsChunkType(type, "IEND")) return std::nullopt;
    if (IsChunkType(type, wanted)) return data;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImageSize> ReadPngSize(std::span<const uint8_t> file) {
  // The standard puts the header chunk first. libpng also passes over unknown chunks before
  // it, which would let the size read here and the picture it decodes differ.
  if (file.size() < PNG_SIGNATURE_SIZE) return std::nullopt;
  ByteReader reader(file.subspan(PNG_SIGNATURE_SIZE));
  uint32_t length = reader.BE32();
  std::span<const uint8_t> type = reader.Bytes(4);
  if (!reader.Ok() || length != PNG_HEADER_SIZE || !IsChunkType(type, "IHDR")) {
    return std::nullopt;
  }
  ImageSize size{static_cast<int32_t>(reader.BE32()), static_cast<int32_t>(reader.BE32())};
  if (!reader.Ok()) return std::nullopt;
  return size;
}

std::vector<uint8_t> ReadPngIccProfile(std::span<const uint8_t> file) {
  auto data = ChunkBeforeImage(file, "iCCP");
  if (!data) return {};
  // Profile name (1-79 bytes), NUL, compression method 0, zlib stream.
  auto nul = std::find(data->begin(), data->end(), uint8_t{0});
  if (nul == data->end() || data->end() - nul < 2 || nul[1] != 0) return {};
  return InflateProfile(data->subspan(static_cast<size_t>(nul - data->begin()) + 2));
}

bool PngDeclaresGamma(std::span<const uint8_t> file) {
  return ChunkBeforeImage(file, "gAMA").has_value() || ChunkBeforeImage(file, "sRGB").has_value();
}

}  // namespace platform
