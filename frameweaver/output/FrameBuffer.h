#pragma once
// One composed frame as the renderer hands it on: the whole 24-bit BMP file image (14-byte
// file header, 40-byte info header, bottom-up rows). A frame that repeats the one before is
// the same buffer, so holding it again costs nothing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

using FrameBuffer = std::shared_ptr<const std::vector<uint8_t>>;

// Keeps the memory of frames that nobody holds any more for the next frames, so that a long
// show does not allocate (and fault in) a stage-sized buffer per frame. A buffer comes back
// when its last holder, on whichever thread, lets go of it. The pool holds no more buffers
// than were ever out at once.
class FrameBufferPool : public std::enable_shared_from_this<FrameBufferPool> {
 public:
  static std::shared_ptr<FrameBufferPool> Create();

  // A buffer to fill (its old contents are of no meaning).
  std::shared_ptr<std::vector<uint8_t>> Take();

 private:
  FrameBufferPool() = default;
  void Give(std::vector<uint8_t>* buffer);

  std::mutex mutex_;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> free_;
};

constexpr size_t BMP_FILE_HEADER_BYTES = 14;
constexpr size_t BMP_INFO_HEADER_BYTES = 40;

// The info header of a frame buffer, and its pixel rows (the renderer writes no colour table).
inline std::span<const uint8_t> FrameInfoHeader(const FrameBuffer& frame) {
  return std::span<const uint8_t>(*frame).subspan(BMP_FILE_HEADER_BYTES, BMP_INFO_HEADER_BYTES);
}
inline std::span<const uint8_t> FramePixels(const FrameBuffer& frame) {
  return std::span<const uint8_t>(*frame).subspan(BMP_FILE_HEADER_BYTES + BMP_INFO_HEADER_BYTES);
}
