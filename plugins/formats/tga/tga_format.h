// Numbers of the TGA file layout shared by the reader and the writer.
#pragma once

#include <cstdint>

namespace velmora::formats::tga {

inline constexpr uint32_t kHeaderSize = 18;

inline constexpr uint8_t kTypeColourMapped = 1;
inline constexpr uint8_t kTypeTrueColour = 2;
inline constexpr uint8_t kTypeGrey = 3;
inline constexpr uint8_t kRunLengthFlag = 8;  // added to the three types above

// Image descriptor byte.
inline constexpr uint8_t kAlphaBitsMask = 0x0f;
inline constexpr uint8_t kRightToLeft = 0x10;
inline constexpr uint8_t kTopToBottom = 0x20;

// Packet header byte of run-length data: the top bit marks a run, the low seven bits
// hold the pixel count minus one.
inline constexpr uint8_t kRunPacket = 0x80;
inline constexpr int kMaxPacketPixels = 128;

// The closing signature of a version 2 file, after two zero offsets.
inline constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";

}  // namespace velmora::formats::tga
