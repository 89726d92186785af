/*
 * Turns bitmap definitions into pixels with straight alpha and keeps the results by key. On a
 * miss, SwfBitmapCache::Get calls DecodeSwfBitmap, which sends a nonzero losslessFormat to the
 * zlib decoder and the rest to the platform's image codec, after JoinJpegStream has tidied JPEG
 * data. Both decoders compare the size with MAX_BITMAP_PIXELS before they produce pixels. A null
 * result means failure, and the cache stores it like a bitmap.
 */
#include "frameweaver/swfplayer/SwfBitmaps.h"

#include <zlib.h>

#include <new>

#include "platform/image/ImageCodec.h"

namespace {

constexpr uint8_t MARKER = 0xFF, SOI = 0xD8, EOI = 0xD9, SOS = 0xDA;

size_t SizeOf(const SwfBitmap& bitmap) { return bitmap.pixels.size() * sizeof(uint32_t) + sizeof(SwfBitmap); }

// Inflates exactly expected bytes, or nothing.
std::optional<std::vector<uint8_t>> InflateExactly(std::span<const uint8_t> data, uint64_t expected) {
  std::vector<uint8_t> out(static_cast<size_t>(expected));
  uLongf length = static_cast<uLongf>(expected);
  // length goes in as the buffer's capacity and comes back as the number of bytes written.
  int status = uncompress(out.data(), &length, data.data(), static_cast<uLong>(data.size()));
  // A stream that holds more than the picture needs is cut; one that holds less is refused.
  if ((status != Z_OK && status != Z_BUF_ERROR) || length != expected) return std::nullopt;
  return out;
}

// The cap covers a channel larger than its alpha: 64 at alpha 128 gives 127, but 200 at alpha 100
// would give 510 and becomes 255.
uint8_t Unpremultiply(uint32_t channel, uint32_t alpha) {
  if (alpha == 0) return 0;
  return static_cast<uint8_t>(std::min<uint32_t>(255, channel * 255 / alpha));
}

std::shared_ptr<SwfBitmap> DecodeLossless(const SwfBitmapSource& source) {
  int64_t width = source.width, height = source.height;
  if (width <= 0 || height <= 0 || width * height > MAX_BITMAP_PIXELS) return nullptr;
  int64_t entryBytes = source.withAlpha ? 4 : 3;
  // Rows are padded to a multiple of 4 bytes: a width of 5 takes 8 bytes with one-byte indexes and
  // 12 with two-byte pixels, while four-byte pixels need no padding.
  int64_t rowBytes = source.losslessFormat == 3 ? (width + 3) / 4 * 4
                     : source.losslessFormat == 4 ? (width * 2 + 3) / 4 * 4
                                                  : width * 4;
  int64_t tableBytes = source.losslessFormat == 3 ? source.colorTableSize * entryBytes : 0;
  auto data = InflateExactly(source.zlibData, static_cast<uint64_t>(tableBytes + rowBytes * height));
  if (!data) return nullptr;
  auto bitmap = std::make_shared<SwfBitmap>();
  bitmap->width = source.width;
  bitmap->height = source.height;
  bitmap->pixels.resize(static_cast<size_t>(width * height));
  const uint8_t* bytes = data->data();
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* row = bytes + tableBytes + y * rowBytes;
    for (int64_t x = 0; x < width; ++x) {
      uint32_t r = 0, g = 0, b = 0, a = 255;
      if (source.losslessFormat == 3) {
        const uint8_t* entry = bytes + row[x] * entryBytes;
        if (row[x] >= source.colorTableSize) continue;  // stays transparent black
        r = entry[0], g = entry[1], b = entry[2];
        if (source.withAlpha) a = entry[3];
      } else if (source.losslessFormat == 4) {
        uint32_t pix = uint32_t{row[x * 2]} << 8 | row[x * 2 + 1];  // PIX15: reserved bit, then 5 5 5
        // Scales 5 bits to the full byte range: 31 becomes 255 and 16 becomes 131.
        r = (pix >> 10 & 0x1F) * 255 / 31, g = (pix >> 5 & 0x1F) * 255 / 31, b = (pix & 0x1F) * 255 / 31;
      } else {
        const uint8_t* pix = row + x * 4;  // ARGB
        if (source.withAlpha) a = pix[0];
        r = pix[1], g = pix[2], b = pix[3];
      }
      if (source.withAlpha && a < 255) {  // Lossless2 colours are premultiplied
        r = Unpremultiply(r, a), g = Unpremultiply(g, a), b = Unpremultiply(b, a);
        bitmap->opaque = false;
      }
      bitmap->pixels[static_cast<size_t>(y * width + x)] = a << 24 | b << 16 | g << 8 | r;
    }
  }
  return bitmap;
}

std::shared_ptr<SwfBitmap> DecodeEncoded(const SwfBitmapSource& source) {
  std::vector<uint8_t> stream;
  if (!source.tables.empty() || (source.jpeg.size() >= 2 && source.jpeg[0] == MARKER)) {
    stream = JoinJpegStream(source.tables, source.jpeg);
  } else {
    stream.assign(source.jpeg.begin(), source.jpeg.end());  // PNG or GIF (version 8 and later)
  }
  // The size is read on its own first, so an oversized image is refused before its pixels are
  // decoded.
  auto size = platform::ReadImageSize(stream);
  if (!size || size->width <= 0 || size->height <= 0 ||
      int64_t{size->width} * size->height > MAX_BITMAP_PIXELS) {
    return nullptr;
  }
  auto image = platform::DecodeImage(stream);
  if (!image) return nullptr;
  auto bitmap = std::make_shared<SwfBitmap>();
  bitmap->width = image->width;
  bitmap->height = image->height;
  bitmap->pixels = std::move(image->pixels);
  // Alpha is forced to full, in keeping with opaque staying at its default of true.
  for (uint32_t& pixel : bitmap->pixels) pixel |= 0xFF000000;
  return bitmap;
}

}  // namespace

std::vector<uint8_t> JoinJpegStream(std::span<const uint8_t> tables, std::span<const uint8_t> jpeg) {
  std::vector<uint8_t> joined(tables.begin(), tables.end());
  joined.insert(joined.end(), jpeg.begin(), jpeg.end());
  std::vector<uint8_t> out{MARKER, SOI};
  size_t i = 0;
  while (i + 1 < joined.size()) {
    if (joined[i] != MARKER) break;  // not a marker where one must be: keep the rest as it is
    uint8_t code = joined[i + 1];
    if (code == MARKER) {  // fill byte
      ++i;
      continue;
    }
    if (code == SOI || code == EOI) {
      i += 2;
      continue;
    }
    // From the scan on, the bytes are no longer a plain chain of segments with lengths, so the
    // rest is copied whole below.
    if (code == SOS) break;
    if (i + 3 >= joined.size()) break;
    // The length counts its own two bytes but not the marker: a segment starting FF DD 00 04 has
    // two more bytes, and six are copied in all.
    size_t length = size_t{joined[i + 2]} << 8 | joined[i + 3];
    if (length < 2 || i + 2 + length > joined.size()) break;
    out.insert(out.end(), joined.begin() + static_cast<ptrdiff_t>(i),
               joined.begin() + static_cast<ptrdiff_t>(i + 2 + length));
    i += 2 + length;
  }
  out.insert(out.end(), joined.begin() + static_cast<ptrdiff_t>(std::min(i, joined.size())), joined.end());
  return out;
}

std::shared_ptr<const SwfBitmap> DecodeSwfBitmap(const SwfBitmapSource& source) {
  try {
    if (source.losslessFormat != 0) return DecodeLossless(source);
    return DecodeEncoded(source);
  } catch (const std::bad_alloc&) {
    // Running out of memory counts as undecodable, so Get stores a null entry for it too.
    return nullptr;
  }
}

std::shared_ptr<const SwfBitmap> SwfBitmapCache::Get(int32_t key, const SwfBitmapSource& source) {
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    // splice relinks the node without invalidating the iterator kept in the entry.
    recent_.splice(recent_.begin(), recent_, found->second.use);
    return found->second.bitmap;
  }
  auto bitmap = DecodeSwfBitmap(source);
  size_t size = bitmap ? SizeOf(*bitmap) : sizeof(Entry);
  // Room is made before the insertion. A bitmap larger than the whole budget empties the cache and
  // is still stored, so used_ can exceed budget_. An evicted bitmap lives on while a caller holds
  // its pointer.
  while (used_ + size > budget_ && !recent_.empty()) {
    auto oldest = entries_.find(recent_.back());
    // This must subtract exactly what the insertion added, or used_ drifts away from the real
    // contents.
    used_ -= oldest->second.bitmap ? SizeOf(*oldest->second.bitmap) : sizeof(Entry);
    entries_.erase(oldest);
    recent_.pop_back();
  }
  recent_.push_front(key);
  entries_[key] = {bitmap, recent_.begin()};
  used_ += size;
  return bitmap;
}
