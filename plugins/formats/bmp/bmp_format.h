// Numbers of the BMP file layout shared by the reader and the writer.
#pragma once

#include <cstdint>

namespace velmora::formats::bmp {

inline constexpr uint32_t kFileHeaderSize = 14;
inline constexpr uint32_t kCoreHeaderSize = 12;   // OS/2 1.x and Windows 2.x
inline constexpr uint32_t kInfoHeaderSize = 40;   // Windows 3.x
inline constexpr uint32_t kV2HeaderSize = 52;     // info + red, green, blue masks
inline constexpr uint32_t kOs2V2HeaderSize = 64;  // OS/2 2.x, full length
inline constexpr uint32_t kV4HeaderSize = 108;
inline constexpr uint32_t kV5HeaderSize = 124;
inline constexpr uint32_t kMaxHeaderSize = 4096;  // room for headers newer than V5

inline constexpr uint32_t kCompressionRgb = 0;
inline constexpr uint32_t kCompressionRle8 = 1;
inline constexpr uint32_t kCompressionRle4 = 2;
inline constexpr uint32_t kCompressionBitFields = 3;
inline constexpr uint32_t kCompressionAlphaBitFields = 6;

// Escapes that follow a zero count in RLE data.
inline constexpr uint8_t kRleEndOfLine = 0;
inline constexpr uint8_t kRleEndOfBitmap = 1;
inline constexpr uint8_t kRleDelta = 2;

inline constexpr uint32_t kColourSpaceSrgb = 0x73524742;  // 'sRGB'

}  // namespace velmora::formats::bmp
