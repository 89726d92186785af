// HEIF/HEIC and AVIF through libheif (Debian's carries libde265 for HEVC and dav1d and aom for
// AV1): the primary picture, turned and mirrored as the file says, alpha over white, and its
// ICC profile. The size is checked from the file's boxes before anything is decoded.

#include <libheif/heif.h>

#include <memory>
#include <mutex>
#include <new>

#include "platform/image/ImageCodec.h"
#include "platform/image/ImageCodecDetail.h"

namespace platform {
namespace {

using image_detail::Fail;

// libheif's own check on each side, before it takes any memory for a picture; the pixel
// count is checked against MAX_IMAGE_PIXELS on top of it.
constexpr int MAX_SIDE = 32768;

struct ContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};

// The primary picture's handle; the context must outlive it.
struct OpenedHeif {
  std::unique_ptr<heif_context, ContextDeleter> context;
  std::unique_ptr<heif_image_handle, HandleDeleter> handle;
};

std::optional<OpenedHeif> OpenPrimary(std::span<const uint8_t> file, std::string* why) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { heif_init(nullptr); });
  OpenedHeif opened;
  opened.context.reset(heif_context_alloc());
  if (!opened.context) {
    Fail(why, "not enough memory for the picture");
    return std::nullopt;
  }
  heif_context_set_maximum_image_size_limit(opened.context.get(), MAX_SIDE);
  heif_error error =
      heif_context_read_from_memory_without_copy(opened.context.get(), file.data(), file.size(), nullptr);
  heif_image_handle* handle = nullptr;
  if (error.code == heif_error_Ok) error = heif_context_get_primary_image_handle(opened.context.get(), &handle);
  if (error.code != heif_error_Ok) {
    Fail(why, error.message);
    return std::nullopt;
  }
  opened.handle.reset(handle);
  return opened;
}

std::vector<uint8_t> ProfileOf(const heif_image_handle* handle) {
  heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
  std::vector<uint8_t> profile(heif_image_handle_get_raw_color_profile_size(handle));
  if (profile.empty() || heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok) {
    return {};
  }
  return profile;
}

// The nclx box's colours when its primaries are not sRGB's. Unspecified primaries, and
// BT.709's whatever their curve, are taken as sRGB, as every picture without a profile is.
std::optional<SignalledColours> SignalledColoursOf(const heif_image_handle* handle) {
  if (heif_image_handle_get_color_profile_type(handle) != heif_color_profile_type_nclx) return std::nullopt;
  heif_color_profile_nclx* nclx = nullptr;
  heif_error error = heif_image_handle_get_nclx_color_profile(handle, &nclx);
  // The profile is handed over even with an error (unknown primaries, say).
  std::unique_ptr<heif_color_profile_nclx, decltype(&heif_nclx_color_profile_free)> owned(
      nclx, &heif_nclx_color_profile_free);
  if (error.code != heif_error_Ok || nclx == nullptr) return std::nullopt;
  if (nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
      nclx->color_primaries == heif_color_primaries_unspecified) {
    return std::nullopt;
  }
  SignalledColours colours;
  colours.red[0] = nclx->color_primary_red_x;
  colours.red[1] = nclx->color_primary_red_y;
  colours.green[0] = nclx->color_primary_green_x;
  colours.green[1] = nclx->color_primary_green_y;
  colours.blue[0] = nclx->color_primary_blue_x;
  colours.blue[1] = nclx->color_primary_blue_y;
  colours.white[0] = nclx->color_primary_white_x;
  colours.white[1] = nclx->color_primary_white_y;
  colours.transfer = static_cast<int32_t>(nclx->transfer_characteristics);
  return colours;
}

}  // namespace

std::optional<ImageSize> ReadHeifSize(std::span<const uint8_t> file) {
  auto opened = OpenPrimary(file, nullptr);
  if (!opened) return std::nullopt;
  return ImageSize{heif_image_handle_get_width(opened->handle.get()), heif_image_handle_get_height(opened->handle.get())};
}

std::optional<PixelImage> DecodeHeif(std::span<const uint8_t> file, std::string* why) {
  auto opened = OpenPrimary(file, why);
  if (!opened) return std::nullopt;
  const heif_image_handle* handle = opened->handle.get();
  if (!image_detail::SizeAllowed(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle))) {
    Fail(why, "the picture is too large");
    return std::nullopt;
  }
  try {
    heif_image* decoded = nullptr;
    heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    std::unique_ptr<heif_image, ImageDeleter> picture(decoded);
    if (error.code != heif_error_Ok) {
      Fail(why, error.message);
      return std::nullopt;
    }
    int width = heif_image_get_width(decoded, heif_channel_interleaved);
    int height = heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    // A picture that comes out of another size than its boxes state is refused: callers lay
    // it out by the size read from the header.
    if (plane == nullptr || width != heif_image_handle_get_width(handle) ||
        height != heif_image_handle_get_height(handle) || stride < width * 4) {
      Fail(why, "the HEIF picture is damaged");
      return std::nullopt;
    }
    PixelImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint32_t* target = image.pixels.data();
    for (int y = 0; y < height; ++y) {
      const uint8_t* source = plane + static_cast<size_t>(y) * static_cast<size_t>(stride);
      for (int x = 0; x < width; ++x, source += 4) {
        *target++ = image_detail::OverWhite(source[0], source[1], source[2], source[3]);
      }
    }
    image.iccProfile = ProfileOf(handle);
    if (image.iccProfile.empty()) image.signalledColours = SignalledColoursOf(handle);
    return image;
  } catch (const std::bad_alloc&) {
    Fail(why, "not enough memory for the picture");
    return std::nullopt;
  }
}

}  // namespace platform
