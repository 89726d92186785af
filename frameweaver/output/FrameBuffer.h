#pragma once
// One composed frame as the renderer hands it on: the whole 24-bit BMP file image (14-byte
// file header, 40-byte info header, bottom-up rows). A frame that repeats the one before is
// the same buffer, so holding it again costs nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

using FrameBuffer = std::shared_ptr<const std::vector<uint8_t>>;

constexpr size_t BMP_FILE_HEADER_BYTES = 14;
constexpr size_t BMP_INFO_HEADER_BYTES = 40;

// The info header of a frame buffer, and its pixel rows (the renderer writes no colour table).
inline std::span<const uint8_t> FrameInfoHeader(const FrameBuffer& frame) {
  return std::span<const uint8_t>(*frame).subspan(BMP_FILE_HEADER_BYTES, BMP_INFO_HEADER_BYTES);
}
inline std::span<const uint8_t> FramePixels(const FrameBuffer& frame) {
  return std::span<const uint8_t>(*frame).subspan(BMP_FILE_HEADER_BYTES + BMP_INFO_HEADER_BYTES);
}
