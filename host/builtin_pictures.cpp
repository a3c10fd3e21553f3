/*
 * Looks up built-in pictures by number in two generated tables, one at normal and one at twice the
 * pixel density, and decodes their TGA bytes into new DibImages. The Find functions scan their
 * table and return an entry with null bytes for a missing number. The Load functions pass that
 * entry straight to DecodeBuiltInPicture, which turns null bytes into a null result, so a missing
 * picture needs no separate check.
 */
#include "host/builtin_pictures.h"

#include <cstring>

#include "host/plugin_host.h"

namespace velmora::host {
namespace {

constexpr size_t kTgaHeaderBytes = 18;
constexpr uint8_t kTrueColourType = 2;
constexpr uint8_t kBitsPerPixel = 32;
constexpr uint8_t kTopOrigin = 0x20;
constexpr uint8_t kRightOrigin = 0x10;

// Reads a little-endian 16-bit header field: bytes 0x40, 0x01 give 320.
uint32_t Word16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

}  // namespace

BuiltInPictureBytes FindBuiltInPicture(int32_t number) {
  for (size_t i = 0; i < kBuiltInPictureCount; ++i) {
    if (kBuiltInPictures[i].number == number) return kBuiltInPictures[i];
  }
  return {number, nullptr, 0};
}

BuiltInPictureBytes FindBuiltInPicture2x(int32_t number) {
  for (size_t i = 0; i < kBuiltInPictureCount2x; ++i) {
    if (kBuiltInPictures2x[i].number == number) return kBuiltInPictures2x[i];
  }
  return {number, nullptr, 0};
}

DibImage* LoadBuiltInPicture2x(int32_t number) {
  const BuiltInPictureBytes found = FindBuiltInPicture2x(number);
  return DecodeBuiltInPicture(found.bytes, found.size);
}

DibImage* DecodeBuiltInPicture(const uint8_t* bytes, size_t size) {
  // Checking the size before any header read also keeps size - kTgaHeaderBytes below from
  // wrapping.
  if (!bytes || size < kTgaHeaderBytes) return nullptr;
  const uint8_t idLength = bytes[0];
  const uint8_t colourMapType = bytes[1];
  const uint8_t imageType = bytes[2];
  const uint8_t depth = bytes[16];
  const uint8_t descriptor = bytes[17];
  // Any descriptor bit that would put the first row at the top or the first column at the right is
  // refused, so the pixel block can be copied without reordering.
  if (idLength != 0 || colourMapType != 0 || imageType != kTrueColourType ||
      depth != kBitsPerPixel || (descriptor & (kTopOrigin | kRightOrigin)) != 0) {
    return nullptr;
  }
  const uint32_t width = Word16(bytes + 12);
  const uint32_t height = Word16(bytes + 14);
  if (width == 0 || height == 0 || !IsAllowedImageSize(width, height)) return nullptr;
  const size_t pixelBytes = size_t{4} * width * height;
  // Example: a 16 x 16 picture needs 1024 pixel bytes, so at least 1042 bytes in all; any bytes
  // past that are ignored.
  if (size - kTgaHeaderBytes < pixelBytes) return nullptr;
  RasterServices* raster = Raster();
  if (!raster) return nullptr;
  DibImage* picture =
      raster->CreateImage32(static_cast<int32_t>(width), static_cast<int32_t>(height), nullptr);
  if (!picture) return nullptr;
  // Both run bottom row first with B, G, R, A pixels: the rows copy straight across.
  std::memcpy(Pixels(picture), bytes + kTgaHeaderBytes, pixelBytes);
  return picture;
}

DibImage* LoadBuiltInPicture(int32_t number, const char* moduleName) {
  if (moduleName) return nullptr;  // no library carries pictures of its own
  const BuiltInPictureBytes found = FindBuiltInPicture(number);
  return DecodeBuiltInPicture(found.bytes, found.size);
}

}  // namespace velmora::host
