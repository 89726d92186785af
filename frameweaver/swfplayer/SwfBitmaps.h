#pragma once
// Decoding the movie's bitmaps when they are first drawn, and keeping the decoded ones in a
// cache of bounded size (least recently drawn go first).

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "frameweaver/swfplayer/SwfCharacters.h"

// Bitmaps larger than this are not drawn (a forged header could ask for gigabytes).
constexpr int64_t MAX_BITMAP_PIXELS = int64_t{1} << 24;

struct SwfBitmap {
  int32_t width = 0;
  int32_t height = 0;
  // 0xAABBGGRR: a COLORREF with straight (not premultiplied) alpha in the high byte.
  std::vector<uint32_t> pixels;
  bool opaque = true;
};

// The JPEG stream of DefineBits or DefineBitsJPEG2 as one plain JFIF stream: the tables in
// front, and every end and start marker pair before the scan (including the FF D9 FF D8
// that writers put in front) left out.
std::vector<uint8_t> JoinJpegStream(std::span<const uint8_t> tables, std::span<const uint8_t> jpeg);

// Nothing when the data does not decode or is too large.
std::shared_ptr<const SwfBitmap> DecodeSwfBitmap(const SwfBitmapSource& source);

class SwfBitmapCache {
 public:
  explicit SwfBitmapCache(size_t budgetBytes) : budget_(budgetBytes) {}

  // The bitmap of definition key (unique within the movie), decoded on first use; nothing
  // when it cannot be decoded (remembered, so a broken bitmap is tried once).
  std::shared_ptr<const SwfBitmap> Get(int32_t key, const SwfBitmapSource& source);

 private:
  struct Entry {
    std::shared_ptr<const SwfBitmap> bitmap;
    std::list<int32_t>::iterator use;
  };
  size_t budget_;
  size_t used_ = 0;
  std::unordered_map<int32_t, Entry> entries_;
  std::list<int32_t> recent_;  // most recently drawn first
};
