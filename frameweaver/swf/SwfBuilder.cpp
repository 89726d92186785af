/*
 * Builds the movie as one growing run of bytes. Most operations collect a tag's body first,
 * because the tag header in front of it carries the body's size, and then append both through
 * Append, which makes room as needed. Stage size and background colour have to be set before
 * BeginMovie, which writes them out at once. EndMovie then fills in the two header fields that are
 * known only at the end, and SaveToFile comes last.
 */
#include "frameweaver/swf/SwfBuilder.h"

#include <cstdlib>
#include <limits>
#include <new>

#include "common/ByteWriter.h"
#include "common/FileUtil.h"
#include "common/GeneralError.h"
#include "frameweaver/swf/SwfMessages.h"
#include "frameweaver/swf/SwfRecords.h"
#include "frameweaver/swf/SwfTags.h"

namespace {

// Every element is written with this much room to spare behind it.
constexpr size_t SAFETY_MARGIN = 64;

void AppendBytes(ByteWriter& out, const std::vector<uint8_t>& record) { out.Bytes(record); }

// FILLSTYLEARRAY of one bitmap fill, LINESTYLEARRAY without lines, the style bit counts and
// the outline of the rectangle.
void PutBitmapFillShape(ByteWriter& body, int32_t bitmapId, int32_t fillType, const PixelRect& outline) {
  // The order of these fields is fixed by the format. The bitmap id is written for the two bitmap
  // fill types only, while the matrix follows for any type.
  body.U8(1);                                        // FillStyleCount
  body.U8(static_cast<uint8_t>(fillType));           // FillStyleType
  if (fillType == FILL_REPEATING_BITMAP || fillType == FILL_CLIPPED_BITMAP) {
    body.LE16(static_cast<uint16_t>(bitmapId));      // BitmapId
  }
  AppendBytes(body, SwfBitmapFillMatrix());          // BitmapMatrix
  body.U8(0);                                        // LineStyleCount
  body.U8(0x10);                                     // NumFillBits 1, NumLineBits 0
  AppendBytes(body, SwfRectangleShapeRecords(outline));
}

}  // namespace

// The first block has the size capacity_ starts with. It is not zeroed, so only the first length_
// bytes mean anything.
CSwfBuilder::CSwfBuilder() : buffer_(static_cast<uint8_t*>(std::malloc(SWF_BUFFER_STEP))) {
  if (!buffer_) throw std::bad_alloc();
}

CSwfBuilder::~CSwfBuilder() = default;

void CSwfBuilder::SetStageSize(int32_t width, int32_t height) {
  stage_width_ = width;
  stage_height_ = height;
}

void CSwfBuilder::SetBgColor(uint32_t colorref) { bg_color_ = colorref; }

// Grows in whole steps of 2097152 bytes. With 2097000 bytes held, an element of 200 needs 2097264
// with the margin, so the capacity becomes 4194304. The block may move, so pointers into it do not
// outlast this call.
void CSwfBuilder::Reserve(size_t elementSize) {
  size_t needed = capacity_;
  while (length_ + elementSize + SAFETY_MARGIN > needed) needed += SWF_BUFFER_STEP;
  if (needed == capacity_) return;
  auto* grown = static_cast<uint8_t*>(std::realloc(buffer_.get(), needed));
  // A failed realloc leaves the old block valid and still owned by buffer_, so the bytes written
  // so far survive the exception.
  if (!grown) throw std::bad_alloc();
  (void)buffer_.release();  // realloc has taken the old block
  buffer_.reset(grown);
  capacity_ = needed;
}

// The bytes must not come from the movie's own buffer, since Reserve can move it before they are
// copied.
void CSwfBuilder::Append(std::span<const uint8_t> bytes) {
  Reserve(bytes.size());
  std::copy(bytes.begin(), bytes.end(), buffer_.get() + length_);
  length_ += bytes.size();
}

// Overwrites bytes already appended and leaves length_ alone. The place is an offset from the
// buffer's start, which stays right when the buffer moves.
void CSwfBuilder::PatchLE16(size_t at, uint16_t value) {
  buffer_.get()[at] = static_cast<uint8_t>(value);
  buffer_.get()[at + 1] = static_cast<uint8_t>(value >> 8);
}

void CSwfBuilder::PatchLE32(size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) buffer_.get()[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The low six bits hold the size, and 0x3F there announces a 32-bit length, so 62 is the largest
// short body. Code 9 with 3 bytes gives 9 * 64 + 3 = 0x0243. longForm forces the long header on a
// small body too.
void CSwfBuilder::PutTagHeader(uint16_t code, size_t bodySize, bool longForm) {
  ByteWriter header;
  if (bodySize < 0x3F && !longForm) {
    header.LE16(static_cast<uint16_t>(code << 6 | bodySize));  // TagCodeAndLength
  } else {
    header.LE16(static_cast<uint16_t>(code << 6 | 0x3F));      // TagCodeAndLength: long
    header.LE32(static_cast<uint32_t>(bodySize));              // Length
  }
  Append(header.Data());
}

void CSwfBuilder::PutTag(uint16_t code, std::span<const uint8_t> body, bool longForm) {
  PutTagHeader(code, body.size(), longForm);
  Append(body);
}

// Must be the first thing written to the builder: EndMovie looks for FileLength at offset 4 of the
// buffer.
void CSwfBuilder::BeginMovie() {
  frame_count_ = 0;
  ByteWriter header;
  header.Text("FWS");                                 // Signature: uncompressed
  header.U8(static_cast<uint8_t>(version_));          // Version
  header.LE32(0);                                     // FileLength, filled in below and at the end
  AppendBytes(header, SwfRect(0, stage_width_ * TWIPS_PER_PIXEL, 0, stage_height_ * TWIPS_PER_PIXEL));
  header.LE16(static_cast<uint16_t>(frame_rate_ << 8));  // FrameRate, 8.8 fixed point
  // The stage rectangle before this field is packed in bits and varies in length, so the position
  // is measured and not a constant.
  size_t countAt = header.Size();
  header.LE16(0);                                     // FrameCount, filled in by EndMovie
  size_t start = length_;
  Append(header.Data());
  frame_count_pos_ = start + countAt;
  PatchLE32(start + 4, static_cast<uint32_t>(length_));

  // A COLORREF has red in its lowest byte, so taking bytes from the low end gives the red, green,
  // blue order of the tag.
  const uint8_t rgb[] = {static_cast<uint8_t>(bg_color_), static_cast<uint8_t>(bg_color_ >> 8),
                         static_cast<uint8_t>(bg_color_ >> 16)};
  PutTag(SWF_TAG_SET_BACKGROUND_COLOR, rgb);
}

void CSwfBuilder::ShowFrames(int32_t count) {
  for (int32_t i = 0; i < count; ++i) PutTag(SWF_TAG_SHOW_FRAME, {});
  // A negative count writes no tags and so must not lower the total.
  if (count > 0) frame_count_ += count;
}

void CSwfBuilder::RemoveObject(int32_t depth) {
  ByteWriter body;
  body.LE16(static_cast<uint16_t>(depth));  // Depth
  PutTag(SWF_TAG_REMOVE_OBJECT2, body.Data());
}

// Without hasMatrix the position and scale are ignored. Depth and character id keep only their low
// 16 bits.
void CSwfBuilder::PlaceObject(int32_t characterId, int32_t x, int32_t y, bool hasMatrix, bool move, int32_t depth,
                              bool hasScale, int32_t scaleX, int32_t scaleY, int32_t alpha) {
  bool hasColorTransform = alpha != 255;
  ByteWriter body;
  body.U8(static_cast<uint8_t>((hasColorTransform ? 0x08 : 0) | (hasMatrix ? 0x04 : 0) | 0x02 |
                               (move ? 0x01 : 0)));  // PlaceFlags: HasCharacter always
  body.LE16(static_cast<uint16_t>(depth));          // Depth
  body.LE16(static_cast<uint16_t>(characterId));    // CharacterId
  if (hasMatrix) AppendBytes(body, SwfMatrixRecord({hasScale, scaleX, scaleY, false, x, y}));  // Matrix
  if (hasColorTransform) AppendBytes(body, SwfAlphaAddTransform(alpha));  // ColorTransform
  PutTag(SWF_TAG_PLACE_OBJECT2, body.Data());
}

void CSwfBuilder::DefineBitsJpeg(int32_t characterId, const std::string& jpegPath) {
  std::vector<uint8_t> jpeg;
  ReadWholeFile(jpegPath, jpeg, GetFileSize32(jpegPath));
  DefineBitsJpeg(characterId, std::span<const uint8_t>(jpeg));
}

void CSwfBuilder::DefineBitsJpeg(int32_t characterId, std::span<const uint8_t> jpeg) {
  // The size is tested before any byte is read, so an empty image is never indexed; it shows the
  // message twice and still gets its tag.
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) ShowSwfBuilderError(SWF_ERROR_NOT_JPEG);
  if (jpeg.size() < 2 || jpeg[jpeg.size() - 2] != 0xFF || jpeg.back() != 0xD9) {
    ShowSwfBuilderError(SWF_ERROR_NOT_JPEG);
  }
  // The picture's bytes go into the movie as they are, without a copy of the body between.
  ByteWriter head;
  head.LE16(static_cast<uint16_t>(characterId));  // CharacterId
  head.Bytes(std::vector<uint8_t>{0xFF, 0xD9, 0xFF, 0xD8});  // an empty encoding table ahead of the image
  // The length covers both parts appended below, 6 bytes of head plus the image, and must match
  // them exactly or a reader loses the next tag.
  PutTagHeader(SWF_TAG_DEFINE_BITS_JPEG2, head.Size() + jpeg.size());
  Append(head.Data());
  Append(jpeg);                                   // JPEGData
}

// Height comes before width in the parameters. The bounds are twips but drawn is pixels, so the
// two cannot be passed in the same unit.
void CSwfBuilder::DefineBitmapShape2(int32_t shapeId, int32_t bitmapId, int32_t x0, int32_t y0, int32_t height,
                                     int32_t width, const PixelRect& drawn) {
  ByteWriter body;
  body.LE16(static_cast<uint16_t>(shapeId));          // ShapeId
  AppendBytes(body, SwfRect(x0, x0 + width, y0, y0 + height));  // ShapeBounds
  PutBitmapFillShape(body, bitmapId, FILL_CLIPPED_BITMAP, drawn);
  PutTag(SWF_TAG_DEFINE_SHAPE2, body.Data());
}

void CSwfBuilder::WriteDefineShapeForJPEG(int32_t shapeId, int32_t bitmapId, const PixelRect& rect,
                                          int32_t fillType) {
  ByteWriter body;
  body.LE16(static_cast<uint16_t>(shapeId));  // ShapeId
  AppendBytes(body, SwfRect(rect.left * TWIPS_PER_PIXEL, rect.right * TWIPS_PER_PIXEL,
                            rect.top * TWIPS_PER_PIXEL, rect.bottom * TWIPS_PER_PIXEL));  // ShapeBounds
  PutBitmapFillShape(body, bitmapId, fillType, rect);
  // Long header whatever the size, unlike DefineBitmapShape2.
  PutTag(SWF_TAG_DEFINE_SHAPE, body.Data(), true);
}

// The End tag goes in first because FileLength counts it as well. The stored frame count is cut to
// 16 bits, but frame_count_ keeps the full number for SaveToFile to check.
void CSwfBuilder::EndMovie() {
  PutTag(SWF_TAG_END, {});
  PatchLE32(4, static_cast<uint32_t>(length_));                          // FileLength
  PatchLE16(frame_count_pos_, static_cast<uint16_t>(frame_count_ & 0xFFFF));  // FrameCount
}

// Call after EndMovie, or the header still holds its early values. Exactly 65535 frames are
// accepted, 65536 are refused before the file is touched.
bool CSwfBuilder::SaveToFile(const std::string& path) const {
  // FileLength is 32 bits and FrameCount 16 bits: a longer movie could not be read back.
  if (length_ > std::numeric_limits<uint32_t>::max() || frame_count_ > MAX_SWF_FRAMES) {
    ShowGeneralError(GENE_DATA_TOO_LARGE);
    return false;
  }
  return WriteWholeFile(path, Bytes());
}
