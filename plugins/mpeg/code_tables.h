// The variable-length code tables of the video syntax and the fixed tables that go
// with them (scans, default matrices, frame rates, quantiser scales).
#pragma once

#include <cstdint>

#include "plugins/mpeg/vlc_table.h"

namespace velmora::formats::mpeg {

// Macroblock address increment: 1 to 33, or one of these.
inline constexpr int32_t kAddressEscape = 34;    // adds 33 to the increment
inline constexpr int32_t kAddressStuffing = 35;  // ignored (older streams)

// Macroblock type flags.
inline constexpr int32_t kMbQuant = 1;
inline constexpr int32_t kMbForward = 2;
inline constexpr int32_t kMbBackward = 4;
inline constexpr int32_t kMbPattern = 8;
inline constexpr int32_t kMbIntra = 16;

// DCT coefficient codes: run in bits 8-15, level in bits 0-7, or one of these.
inline constexpr int32_t kDctEndOfBlock = 0x10000;
inline constexpr int32_t kDctEscape = 0x20000;

const VlcTable& AddressIncrementTable();
const VlcTable& MacroblockTypeTable(int pictureType);  // 1 I, 2 P, 3 B, 4 D
const VlcTable& CodedBlockPatternTable();
const VlcTable& MotionCodeTable();
const VlcTable& DualPrimeTable();
const VlcTable& DcSizeLumaTable();
const VlcTable& DcSizeChromaTable();
const VlcTable& DctTableZero();  // every block of MPEG-1; non-intra blocks of MPEG-2
const VlcTable& DctTableOne();   // intra blocks of MPEG-2 pictures that choose it

// The short coefficient codes with their sign bit, looked up by the next 11 bits in one
// step: a run and signed level, the end of the block, or (length 0) a code to decode
// the long way (escapes and codes of more than 10 bits).
struct FastCoefficient {
  int16_t level = 0;
  uint8_t run = 0;
  uint8_t length = 0;
};
inline constexpr int kFastCoefficientBits = 11;
inline constexpr uint8_t kFastEndOfBlock = 255;
const FastCoefficient* FastDctTableZero();
const FastCoefficient* FastDctTableOne();

// Scan position -> raster index within the 8x8 block.
extern const uint8_t kZigzagScan[64];
extern const uint8_t kAlternateScan[64];
// Raster order.
extern const uint8_t kDefaultIntraMatrix[64];

// Quantiser scale for a code 1..31 under the non-linear scale.
extern const uint8_t kNonLinearQuantiserScale[32];

// Frame rate of a frame-rate code 1..8 as numerator / denominator; 0 / 0 otherwise.
struct FrameRateFraction {
  int32_t numerator;
  int32_t denominator;
};
FrameRateFraction FrameRateOfCode(int code);

}  // namespace velmora::formats::mpeg
