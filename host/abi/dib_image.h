// Picture blocks that cross every library boundary.
//
// A DibImage is one block: a 40-byte BITMAPINFOHEADER followed by width x height
// pixels of four bytes (blue, green, red, alpha), rows stored bottom-up. Image24 is
// the 24-bit twin with rows padded to four bytes; MaskImage is an 8-bit map with a
// tiny header of its own. Blocks are made and freed only through RasterServices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace velmora {

#pragma pack(push, 1)
struct BitmapInfoHeader {
  uint32_t size;  // always 40
  int32_t width;
  int32_t height;  // positive: rows bottom-up
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t sizeImage;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t clrUsed;
  uint32_t clrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40);

struct DibImage {
  BitmapInfoHeader header;  // the pixels follow directly
};

struct Image24 {
  BitmapInfoHeader header;  // the padded rows follow directly
};

struct MaskImage {
  int32_t width;
  int32_t height;  // the padded rows follow directly
};
static_assert(sizeof(DibImage) == 40 && sizeof(Image24) == 40 && sizeof(MaskImage) == 8);

// The largest picture any party creates: 2^28 pixels (16384 x 16384, 1 GiB at
// 32 bits). Readers check a file's claimed size against it before allocating, and
// RasterServices refuses to create anything larger (or of negative size).
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 28;

// The cap in force: kMaxImagePixels, or less when VELMORA_MAX_PIXELS says so (a server
// thumbnailing uploads may want far less). Larger values are held to kMaxImagePixels;
// a value that is no positive number is ignored. Read once per library.
inline int64_t MaxImagePixels() {
  static const int64_t limit = [] {
    const char* text = std::getenv("VELMORA_MAX_PIXELS");
    if (text == nullptr || *text == '\0') return kMaxImagePixels;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (*end != '\0' || value <= 0) return kMaxImagePixels;
    return value < kMaxImagePixels ? static_cast<int64_t>(value) : kMaxImagePixels;
  }();
  return limit;
}

inline bool IsAllowedImageSize(int64_t width, int64_t height) {
  // Each side first, so that the product cannot overflow for any two 32-bit fields.
  return width >= 0 && height >= 0 && width <= kMaxImagePixels && height <= kMaxImagePixels &&
         width * height <= MaxImagePixels();
}

// Row sizes of the padded layouts.
inline constexpr int64_t Row24Bytes(int64_t width) { return (3 * width + 3) & ~int64_t{3}; }
inline constexpr int64_t MaskRowBytes(int64_t width) { return (width + 3) & ~int64_t{3}; }

inline uint32_t* Pixels(DibImage* image) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(image) + sizeof(BitmapInfoHeader));
}
inline const uint32_t* Pixels(const DibImage* image) {
  return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(image) +
                                           sizeof(BitmapInfoHeader));
}
inline uint8_t* Bytes(Image24* image) {
  return reinterpret_cast<uint8_t*>(image) + sizeof(BitmapInfoHeader);
}
inline const uint8_t* Bytes(const Image24* image) {
  return reinterpret_cast<const uint8_t*>(image) + sizeof(BitmapInfoHeader);
}
inline uint8_t* Bytes(MaskImage* mask) {
  return reinterpret_cast<uint8_t*>(mask) + sizeof(MaskImage);
}
inline const uint8_t* Bytes(const MaskImage* mask) {
  return reinterpret_cast<const uint8_t*>(mask) + sizeof(MaskImage);
}

inline int32_t Width(const DibImage* image) { return image->header.width; }
inline int32_t Height(const DibImage* image) { return image->header.height; }

// Pixel values: bits 0-7 blue, 8-15 green, 16-23 red, 24-31 alpha.
inline constexpr uint32_t MakePixel(uint32_t red, uint32_t green, uint32_t blue,
                                    uint32_t alpha = 255) {
  return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

}  // namespace velmora
