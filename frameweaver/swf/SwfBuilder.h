#pragma once
// An uncompressed SWF movie (version 4) built in memory, one operation per tag kind the
// movies use. It knows nothing of scenes. Coordinates are twips (pixel x 20) unless named
// pixels; colours are COLORREF (0x00BBGGRR). Character ids come from the caller's counter.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frameweaver/picture/RasterImage.h"

constexpr int32_t SWF_BUFFER_STEP = 0x200000;
// The header's FrameCount is 16 bits: about 91 minutes at 12 frames per second.
constexpr int32_t MAX_SWF_FRAMES = 65535;

// Fill style types of the bitmap fills.
constexpr int32_t FILL_REPEATING_BITMAP = 0x40;
constexpr int32_t FILL_CLIPPED_BITMAP = 0x41;

// Depth of captions; the closing credit stands on its own depth above them.
constexpr int32_t TEXT_DEPTH = 100;
constexpr int32_t CREDIT_DEPTH = 101;

class CSwfBuilder {
 public:
  CSwfBuilder();
  virtual ~CSwfBuilder();
  CSwfBuilder(const CSwfBuilder&) = delete;
  CSwfBuilder& operator=(const CSwfBuilder&) = delete;

  void SetStageSize(int32_t width, int32_t height);  // pixels
  void SetBgColor(uint32_t colorref);

  // The file header and SetBackgroundColor; the frame count starts again at 0.
  void BeginMovie();
  // count ShowFrame tags (none for count <= 0).
  void ShowFrames(int32_t count);
  // RemoveObject2.
  void RemoveObject(int32_t depth);
  // PlaceObject2 of a new character. The matrix translates to (x, y) and, with hasScale,
  // scales by the 16.16 factors; an alpha other than 255 adds a colour transform whose alpha
  // add term is alpha itself (negative fades the object).
  void PlaceObject(int32_t characterId, int32_t x, int32_t y, bool hasMatrix, bool move, int32_t depth,
                   bool hasScale, int32_t scaleX, int32_t scaleY, int32_t alpha);
  // DefineBitsJPEG2 of a whole JPEG file. A file that does not start with FF D8, and again
  // one that does not end with FF D9, shows the JPEG message; its bytes go in all the same.
  void DefineBitsJpeg(int32_t characterId, const std::string& jpegPath);
  // The same of a JPEG file image in memory.
  void DefineBitsJpeg(int32_t characterId, std::span<const uint8_t> jpeg);
  // DefineShape2 over bounds (x0, y0, width, height; twips) with a clipped bitmap fill, its
  // outline the drawn rectangle (pixels).
  void DefineBitmapShape2(int32_t shapeId, int32_t bitmapId, int32_t x0, int32_t y0, int32_t height,
                          int32_t width, const PixelRect& drawn);
  // DefineShape of a rectangle (pixels) with a bitmap fill that is not moved: bitmap pixel
  // (x, y) lies at stage pixel (x, y).
  void WriteDefineShapeForJPEG(int32_t shapeId, int32_t bitmapId, const PixelRect& rect, int32_t fillType);
  // SoundStreamHead2 (44 kHz 16-bit stereo MP3, no stream blocks follow).
  void WriteSoundStreamHead();
  // DefineSound of the MP3 file's Layer III frames, id from the counter. A file that cannot be
  // read shows its path and "CSwfBuilder::Error"; the sound then has no frames.
  void DefineSoundMp3(int32_t& counter, const std::string& mp3Path);
  // DefineSound of a phone sound file (MFi or SMAF) as a device sound, id from the counter.
  void DefineSoundDevice(int32_t& counter, const std::string& path);
  // StartSound without envelope, loops or sync flags.
  void StartSound(int32_t soundId);
  // DefineFont2 (the font named in the file only), DefineEditText holding the code page 932
  // text, and its PlaceObject2 at (x, y) pixels; ids from the counter, the font's first. A
  // scale other than 1.0 is written into the matrix.
  void PutText(int32_t& counter, const std::string& text, int32_t x, int32_t y, int32_t depth, int32_t align,
               uint32_t colorref, double scale);
  // The End tag; FileLength and FrameCount filled in.
  void EndMovie();
  // Writes the movie as it stands, replacing any file of that name. False (after the file
  // message) when it cannot be written, or (after the too-large message, writing nothing)
  // when its length or frame count exceeds what the header can hold.
  bool SaveToFile(const std::string& path) const;

  std::span<const uint8_t> Bytes() const { return {buffer_.get(), length_}; }
  int32_t FrameCount() const { return frame_count_; }
  size_t Capacity() const { return capacity_; }

 private:
  void Reserve(size_t elementSize);
  void Append(std::span<const uint8_t> bytes);
  void PutTagHeader(uint16_t code, size_t bodySize, bool longForm = false);
  void PutTag(uint16_t code, std::span<const uint8_t> body, bool longForm = false);
  void DefineFont2(int32_t fontId, uint8_t flags);
  void PatchLE16(size_t at, uint16_t value);
  void PatchLE32(size_t at, uint32_t value);

  struct FreeBuffer {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  // Grown by realloc: a large block then grows in place or is remapped, so the movie's
  // bytes are neither copied nor zeroed again at each step.
  std::unique_ptr<uint8_t, FreeBuffer> buffer_;
  size_t length_ = 0;
  int32_t version_ = 4;
  int32_t frame_rate_ = 12;
  int32_t frame_count_ = 1;
  uint32_t bg_color_ = 0xFFFFFF;
  int32_t stage_width_ = 240;
  int32_t stage_height_ = 320;
  size_t capacity_ = SWF_BUFFER_STEP;
  size_t frame_count_pos_ = 0;
};
