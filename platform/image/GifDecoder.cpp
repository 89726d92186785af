// GIF through giflib's record reader: only the first image is read (an animation's later
// frames are never allocated), drawn on the logical screen.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/image/ImageCodec.h"
#include "platform/image/ImageCodecDetail.h"

namespace platform {
namespace {

using image_detail::Fail;

// Background of the canvas, which stays visible where the image is transparent or doesn't reach.
constexpr uint32_t WHITE = 0x00FFFFFF;

// The position never passes data.size(), which keeps the subtraction in ReadFromMemory from
// wrapping.
struct MemoryInput {
  std::span<const uint8_t> data;
  size_t position = 0;
};

// The read callback for giflib. Near the end of the data it hands over fewer bytes than asked,
// down to 0, which giflib takes as a read error. A negative count reads nothing.
int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  size_t take = std::min(static_cast<size_t>(std::max(count, 0)), input->data.size() - input->position);
  std::memcpy(buffer, input->data.data() + input->position, take);
  input->position += take;
  return static_cast<int>(take);
}

// Closes the giflib handle on every way out, exceptions included. It can't be copied, as two
// guards would close the same handle twice; a null handle from a failed open is accepted.
class GifGuard {
 public:
  explicit GifGuard(GifFileType* gif) : gif_(gif) {}
  ~GifGuard() {
    int ignored;
    if (gif_) DGifCloseFile(gif_, &ignored);
  }
  GifGuard(const GifGuard&) = delete;
  GifGuard& operator=(const GifGuard&) = delete;

 private:
  GifFileType* gif_;
};

// giflib returns null for codes it has no text for, and a std::string must not be built from that.
std::string GifReason(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "the GIF file is damaged";
}

// Reads the first image's indices into the canvas, honouring interlaced row order.
bool ReadFirstImage(GifFileType* gif, int transparent, PixelImage& canvas, std::string* why) {
  // Valid only right after the record type announced an image, as the descriptor is read from the
  // current position.
  if (DGifGetImageDesc(gif) == GIF_ERROR) return Fail(why, GifReason(gif->Error));
  const GifImageDesc& desc = gif->Image;
  if (!image_detail::SizeAllowed(desc.Width, desc.Height)) return Fail(why, "the picture is too large");
  // The image's own colour table takes precedence over the one shared by the whole file.
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!map) return Fail(why, "the GIF file has no colour table");
  if (canvas.pixels.empty()) {
    // Each side is settled separately: a screen of 0 x 50 with an image 30 wide gives 30 x 50.
    // That mix has not been checked yet, hence the second size test.
    canvas.width = gif->SWidth > 0 ? gif->SWidth : desc.Width;
    canvas.height = gif->SHeight > 0 ? gif->SHeight : desc.Height;
    if (!image_detail::SizeAllowed(canvas.width, canvas.height)) return Fail(why, "the picture is too large");
    canvas.pixels.assign(static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height), WHITE);
  }
  std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
  // Draws the decoded line at its place on the screen. The image may lie partly outside, so rows
  // and columns are clipped one by one; indices that are transparent or beyond the colour table
  // leave the canvas as it is.
  auto drawLine = [&](int row) {
    int y = desc.Top + row;
    if (y < 0 || y >= canvas.height) return;
    for (int x = 0; x < desc.Width; ++x) {
      int cx = desc.Left + x;
      int index = line[static_cast<size_t>(x)];
      if (cx < 0 || cx >= canvas.width || index == transparent || index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      canvas.pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) + static_cast<size_t>(cx)] =
          image_detail::Colorref(c.Red, c.Green, c.Blue);
    }
  };
  if (desc.Interlace) {
    // Interlaced lines come in four passes. For a height of 10 they are rows 0, 8, then 4, then 2,
    // 6, then 1, 3, 5, 7, 9.
    static constexpr int START[] = {0, 4, 2, 1};
    static constexpr int STEP[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int row = START[pass]; row < desc.Height; row += STEP[pass]) {
        if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return Fail(why, GifReason(gif->Error));
        drawLine(row);
      }
    }
  } else {
    for (int row = 0; row < desc.Height; ++row) {
      if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return Fail(why, GifReason(gif->Error));
      drawLine(row);
    }
  }
  return true;
}

}  // namespace

std::optional<ImageSize> ReadGifSize(std::span<const uint8_t> file) {
  MemoryInput input{file};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, ReadFromMemory, &error);
  // Declared after the input, so the handle is closed while the input it points to still exists.
  GifGuard guard(gif);
  // The logical screen is the picture's size; a file that leaves it 0 takes its first
  // image's size, which only decoding finds.
  if (!gif) return std::nullopt;
  if (gif->SWidth > 0 && gif->SHeight > 0) {
    if (!image_detail::SizeAllowed(gif->SWidth, gif->SHeight)) return std::nullopt;
    return ImageSize{gif->SWidth, gif->SHeight};
  }
  // Decodes from the start of the file through a reader of its own; the position reached above
  // plays no part.
  auto image = DecodeGif(file);
  if (!image) return std::nullopt;
  return ImageSize{image->width, image->height};
}

std::optional<PixelImage> DecodeGif(std::span<const uint8_t> file, std::string* why) {
  MemoryInput input{file};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, ReadFromMemory, &error);
  GifGuard guard(gif);
  if (!gif) {
    Fail(why, GifReason(error));
    return std::nullopt;
  }
  // A side of 0 is let through as 1 here, because ReadFirstImage replaces it with the image's own.
  if (!image_detail::SizeAllowed(std::max(gif->SWidth, 1), std::max(gif->SHeight, 1))) {
    Fail(why, "the picture is too large");
    return std::nullopt;
  }
  try {
    PixelImage canvas;
    // NO_TRANSPARENT_COLOR is -1, which no pixel index equals, so every pixel is drawn unless a
    // control block says otherwise.
    int transparent = NO_TRANSPARENT_COLOR;
    // Walks the records up to the first image and returns there. Extensions before it are read
    // only for the transparent colour; a later control block replaces an earlier one.
    for (;;) {
      GifRecordType record;
      if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
        Fail(why, GifReason(gif->Error));
        return std::nullopt;
      }
      if (record == IMAGE_DESC_RECORD_TYPE) {
        if (!ReadFirstImage(gif, transparent, canvas, why)) return std::nullopt;
        return canvas;
      }
      if (record == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
          Fail(why, GifReason(gif->Error));
          return std::nullopt;
        }
        GraphicsControlBlock control;
        // The first byte of a giflib block is its length and the content starts at block + 1, so
        // the length is tested before the four control bytes are unpacked.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
          transparent = control.TransparentColor;
        }
        // The remaining sub-blocks must be read through to the end, where giflib sets block to
        // null; otherwise the next record type would be taken from the middle of the extension.
        while (block) {
          if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
            Fail(why, GifReason(gif->Error));
            return std::nullopt;
          }
        }
      } else if (record == TERMINATE_RECORD_TYPE) {
        Fail(why, "the GIF file holds no picture");
        return std::nullopt;
      }
    }
  } catch (const std::bad_alloc&) {
    Fail(why, "not enough memory for the picture");
    return std::nullopt;
  }
}

}  // namespace platform
