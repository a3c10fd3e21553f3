/*
 * Moves pixels between a Picture and the host's picture blocks in both directions: out to a 32-bit
 * DibImage or a 24-bit Image24, and in from either when a picture is to be written. Picture rows
 * already have the DibImage layout, so the 32-bit hand-over is one copy unless red and blue must
 * trade places. The 24-bit forms repack each pixel into three bytes and pad each row. On the way
 * in, Allocate sizes the picture before any pixel is copied.
 */
#include "plugins/formats/picture_codec/picture.h"

#include <cstring>
#include <new>

#include "host/abi/dib_header.h"

namespace velmora::formats::picture_codec {
namespace {

// Exchanges bytes 0 and 2 and keeps bytes 1 and 3, so 0x80112233 becomes 0x80332211.
uint32_t SwapRedBlue(uint32_t pixel) {
  return (pixel & 0xff00ff00u) | ((pixel >> 16) & 0xffu) | ((pixel & 0xffu) << 16);
}

}  // namespace

bool Picture::Allocate(int64_t newWidth, int64_t newHeight) {
  // The size check runs before the multiplication, so newWidth * newHeight cannot overflow.
  if (!IsDecodableSize(newWidth, newHeight)) return false;
  try {
    pixels.assign(static_cast<size_t>(newWidth * newHeight), MakePixel(0, 0, 0));
  } catch (const std::bad_alloc&) {
    // On failure the pixels are left empty; width and height are only set after the pixels exist.
    pixels.clear();
    return false;
  }
  width = static_cast<int32_t>(newWidth);
  height = static_cast<int32_t>(newHeight);
  return true;
}

DibImage* ToDibImage(const Picture& picture, RasterServices* raster, DibImage* target,
                     int32_t rgbOrder) {
  DibImage* image = target;
  if (image == nullptr) {
    if (raster == nullptr) return nullptr;
    image = raster->CreateImage32(picture.width, picture.height, nullptr);
    if (image == nullptr) return nullptr;
  }
  FillHeader(image->header, picture.width, picture.height, 32);
  uint32_t* out = Pixels(image);
  // Any rgbOrder other than 1 copies the pixels unchanged.
  if (rgbOrder == 1) {
    for (size_t i = 0; i < picture.pixels.size(); ++i) out[i] = SwapRedBlue(picture.pixels[i]);
  } else {
    std::memcpy(out, picture.pixels.data(), picture.pixels.size() * sizeof(uint32_t));
  }
  return image;
}

Image24* ToImage24(const Picture& picture, RasterServices* raster, Image24* target,
                   int32_t rgbOrder) {
  Image24* image = target;
  if (image == nullptr) {
    if (raster == nullptr) return nullptr;
    image = raster->CreateImage24(picture.width, picture.height, nullptr);
    if (image == nullptr) return nullptr;
  }
  FillHeader(image->header, picture.width, picture.height, 24);
  const size_t rowBytes = static_cast<size_t>(Row24Bytes(picture.width));
  uint8_t* bytes = Bytes(image);
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint32_t* in = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
    uint8_t* out = bytes + static_cast<size_t>(y) * rowBytes;
    for (int32_t x = 0; x < picture.width; ++x) {
      uint32_t pixel = rgbOrder == 1 ? SwapRedBlue(in[x]) : in[x];
      *out++ = static_cast<uint8_t>(pixel);
      *out++ = static_cast<uint8_t>(pixel >> 8);
      *out++ = static_cast<uint8_t>(pixel >> 16);
    }
    // Bytes from 3 * width up to rowBytes are row padding and are written as zero, so each row
    // starts rowBytes after the one before.
    for (size_t pad = 3 * static_cast<size_t>(picture.width); pad < rowBytes; ++pad) *out++ = 0;
  }
  return image;
}

bool FromDibImage(const DibImage* image, Picture& picture) {
  if (image == nullptr || image->header.bitCount != 32 || image->header.compression != 0) {
    return false;
  }
  if (!picture.Allocate(image->header.width, image->header.height)) return false;
  std::memcpy(picture.pixels.data(), Pixels(image), picture.pixels.size() * sizeof(uint32_t));
  // hasAlpha is set for any 32-bit block, whatever its fourth bytes hold.
  picture.hasAlpha = true;
  return true;
}

bool FromImage24(const Image24* image, Picture& picture) {
  if (image == nullptr || image->header.bitCount != 24 || image->header.compression != 0) {
    return false;
  }
  if (!picture.Allocate(image->header.width, image->header.height)) return false;
  const size_t rowBytes = static_cast<size_t>(Row24Bytes(picture.width));
  for (int32_t y = 0; y < picture.height; ++y) {
    // Source rows are rowBytes apart, padding included, while picture rows are packed width pixels
    // apart.
    const uint8_t* in = Bytes(image) + static_cast<size_t>(y) * rowBytes;
    uint32_t* out = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
    for (int32_t x = 0; x < picture.width; ++x, in += 3) out[x] = MakePixel(in[2], in[1], in[0]);
  }
  picture.hasAlpha = false;
  return true;
}

}  // namespace velmora::formats::picture_codec
