/*
 * Encodes a 32-bit bottom-up picture as WebP in memory, then writes it to a file. EncodeWebp
 * checks the size and bit depth, builds a libwebp config from the settings, copies the rows into
 * top-down order, imports them as BGRA and encodes into a memory writer. The Encoding holder frees
 * the picture and the writer on every return. WriteWebpFile encodes first and opens the atomic
 * file only once bytes exist, so a failed encoding never touches the destination.
 */
#include "plugins/formats/webp/webp_encoder.h"

#include <webp/encode.h>

#include <cstring>

#include "plugins/common/atomic_file.h"

namespace velmora::formats::webp {
namespace {

// Owns the libwebp picture and the memory writer so that every way out releases them.
struct Encoding {
  WebPPicture picture;
  WebPMemoryWriter writer;
  // Both are initialised before any return can happen, so the destructor's free calls always act
  // on initialised structures.
  Encoding() {
    WebPPictureInit(&picture);
    WebPMemoryWriterInit(&writer);
  }
  ~Encoding() {
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
  }
  Encoding(const Encoding&) = delete;
  Encoding& operator=(const Encoding&) = delete;
};

}  // namespace

std::vector<uint8_t> EncodeWebp(const DibImage& image, const WebpWriteSettings& settings) {
  const int32_t width = image.header.width;
  const int32_t height = image.header.height;
  // libwebp's own limit on each side.
  if (width <= 0 || height <= 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION ||
      !IsAllowedImageSize(width, height) || image.header.bitCount != 32) {
    return {};
  }
  WebPConfig config;
  if (WebPConfigInit(&config) == 0) return {};
  config.quality = static_cast<float>(EffectiveQuality(settings));
  if (settings.lossless != 0) {
    config.lossless = 1;
    config.exact = 1;
    config.quality = 75.0f;  // for lossless files this is the effort, not the fidelity
  }
  // Validation comes after the lossless overrides, so the combination actually used is the one
  // checked.
  if (WebPValidateConfig(&config) == 0) return {};

  // libwebp takes rows top-down; the picture is stored bottom-up.
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  // For 100 x 50 pixels, rowBytes is 400 and the copy holds 20000 bytes; copy row 0 takes stored
  // row 49, and copy row 49 takes stored row 0.
  std::vector<uint8_t> topDown(rowBytes * static_cast<size_t>(height));
  const auto* stored = reinterpret_cast<const uint8_t*>(Pixels(&image));
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(topDown.data() + static_cast<size_t>(y) * rowBytes,
                stored + static_cast<size_t>(height - 1 - y) * rowBytes, rowBytes);
  }

  Encoding encoding;
  WebPPicture& picture = encoding.picture;
  // Lossless encoding works on ARGB samples, while lossy encoding lets the import convert to YUV.
  picture.use_argb = config.lossless;
  picture.width = width;
  picture.height = height;
  if (WebPPictureImportBGRA(&picture, topDown.data(), static_cast<int>(rowBytes)) == 0) return {};
  // The import copied the pixels into the picture, so the top-down buffer is released before
  // encoding to lower the peak memory.
  topDown = {};
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &encoding.writer;
  if (WebPEncode(&config, &picture) == 0) return {};
  // The writer's memory is freed by Encoding's destructor when this function returns, so the bytes
  // must be copied out here.
  return std::vector<uint8_t>(encoding.writer.mem, encoding.writer.mem + encoding.writer.size);
}

bool WriteWebpFile(const char* path, const DibImage& image, const WebpWriteSettings& settings) {
  if (path == nullptr) return false;
  const std::vector<uint8_t> bytes = EncodeWebp(image, settings);
  if (bytes.empty()) return false;
  plugin::AtomicFile file(path);
  return file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

}  // namespace velmora::formats::webp
