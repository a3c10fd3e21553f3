/*
 * Encodes a 32-bit picture to AVIF bytes in memory, then WriteAvifFile passes them to an atomic
 * file. EncodeAvif checks the size, sets up a libheif context and AV1 encoder with clamped quality
 * and speed, copies pixels into an interleaved plane, encodes, and gathers the output through a
 * writer callback. Each libheif object sits in a unique_ptr with its release functor, so every
 * early return frees it.
 */
#include "plugins/formats/heif/avif_encoder.h"

#include <libheif/heif.h>

#include <memory>

#include "plugins/common/atomic_file.h"

namespace velmora::formats::heif {
namespace {

struct ContextFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct EncoderFree {
  void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
struct ImageFree {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
  void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};

// Turns a libheif error into `what` plus libheif's message, or 'failed' without one; true tells
// the caller to return.
bool Failed(const heif_error& error, const char* what, std::string& reason) {
  if (error.code == heif_error_Ok) return false;
  reason = std::string(what) + ": " + (error.message != nullptr ? error.message : "failed");
  return true;
}

// Writer callback: `userdata` is the output vector, and each chunk is appended in order.
heif_error AppendBytes(heif_context*, const void* data, size_t size, void* userdata) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(userdata);
  const auto* first = static_cast<const uint8_t*>(data);
  bytes->insert(bytes->end(), first, first + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// One pixel with alpha below 255 is enough for the file to carry an alpha channel.
bool AnyTransparency(const DibImage& image) {
  const uint32_t* pixels = Pixels(&image);
  const int64_t count = int64_t{image.header.width} * image.header.height;
  for (int64_t i = 0; i < count; ++i) {
    if (pixels[i] >> 24 != 0xFF) return true;
  }
  return false;
}

}  // namespace

std::vector<uint8_t> EncodeAvif(const DibImage& image, const AvifWriteSettings& settings,
                                std::string& reason) {
  const int32_t width = image.header.width;
  const int32_t height = image.header.height;
  // Only 32-bit pictures are taken, because the copy reads four bytes per pixel.
  if (width <= 0 || height <= 0 || !IsAllowedImageSize(width, height) ||
      image.header.bitCount != 32) {
    reason = "AVIF: the picture has no size the writer takes";
    return {};
  }
  std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) {
    reason = "AVIF: out of memory";
    return {};
  }
  heif_encoder* rawEncoder = nullptr;
  if (Failed(heif_context_get_encoder_for_format(context.get(), heif_compression_AV1, &rawEncoder),
             "AVIF: no AV1 encoder", reason)) {
    return {};
  }
  std::unique_ptr<heif_encoder, EncoderFree> encoder(rawEncoder);
  if (Failed(heif_encoder_set_lossy_quality(encoder.get(), EffectiveAvifQuality(settings)),
             "AVIF: quality", reason)) {
    return {};
  }
  // Not every AV1 encoder knows the speed; those that don't go at their own pace.
  heif_encoder_set_parameter_integer(encoder.get(), "speed", EffectiveAvifSpeed(settings));

  // This one flag picks both the image's chroma and whether the copy writes a fourth byte, so the
  // two stay in step.
  const bool alpha = AnyTransparency(image);
  heif_image* rawImage = nullptr;
  if (Failed(heif_image_create(width, height, heif_colorspace_RGB,
                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                               &rawImage),
             "AVIF: picture", reason)) {
    return {};
  }
  std::unique_ptr<heif_image, ImageFree> picture(rawImage);
  if (Failed(heif_image_add_plane(picture.get(), heif_channel_interleaved, width, height, 8),
             "AVIF: picture", reason)) {
    return {};
  }
  // libheif picks the stride, which may exceed the packed row length, so rows are placed through
  // it.
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
  if (plane == nullptr) {
    reason = "AVIF: out of memory";
    return {};
  }
  // Stored bottom-up as BGRA; libheif takes rows top-down as RGB(A).
  const auto* stored = reinterpret_cast<const uint8_t*>(Pixels(&image));
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int32_t y = 0; y < height; ++y) {
    // Row height-1-y feeds output row y; with height 3, stored rows 2, 1, 0 become rows 0, 1, 2.
    const uint8_t* from = stored + static_cast<size_t>(height - 1 - y) * rowBytes;
    uint8_t* to = plane + static_cast<ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x, from += 4) {
      *to++ = from[2];
      *to++ = from[1];
      *to++ = from[0];
      if (alpha) *to++ = from[3];
    }
  }

  std::unique_ptr<heif_encoding_options, OptionsFree> options(heif_encoding_options_alloc());
  heif_image_handle* handle = nullptr;
  if (Failed(heif_context_encode_image(context.get(), picture.get(), encoder.get(), options.get(),
                                       &handle),
             "AVIF: encoding", reason)) {
    return {};
  }
  // The encoded image stays in the context; only the returned handle is released.
  heif_image_handle_release(handle);

  std::vector<uint8_t> bytes;
  heif_writer writer{};
  writer.writer_api_version = 1;
  writer.write = AppendBytes;
  if (Failed(heif_context_write(context.get(), &writer, &bytes), "AVIF: writing", reason)) {
    return {};
  }
  return bytes;
}

bool WriteAvifFile(const char* path, const DibImage& image, const AvifWriteSettings& settings,
                   std::string& reason) {
  // A null path fails without setting `reason`.
  if (path == nullptr) return false;
  const std::vector<uint8_t> bytes = EncodeAvif(image, settings, reason);
  // Empty bytes count as failure; EncodeAvif's failing paths have set `reason` already.
  if (bytes.empty()) return false;
  plugin::AtomicFile file(path);
  // The destination is replaced only when open, write and commit all succeed, checked in that
  // order; any failure reports the path.
  if (file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Commit()) return true;
  reason = std::string("AVIF: cannot write ") + path;
  return false;
}

}  // namespace velmora::formats::heif
