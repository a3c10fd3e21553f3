// The headers of the video layer and what they carry: sequence header and its
// extensions, group of pictures, picture header and picture coding extension.
#pragma once

#include <cstdint>

#include "plugins/mpeg/bit_reader.h"
#include "plugins/mpeg/frame_buffer.h"

namespace velmora::formats::mpeg {

// Start codes (the byte after 00 00 01).
inline constexpr uint8_t kPictureStartCode = 0x00;
inline constexpr uint8_t kFirstSliceCode = 0x01;
inline constexpr uint8_t kLastSliceCode = 0xAF;
inline constexpr uint8_t kUserDataCode = 0xB2;
inline constexpr uint8_t kSequenceHeaderCode = 0xB3;
inline constexpr uint8_t kSequenceErrorCode = 0xB4;
inline constexpr uint8_t kExtensionCode = 0xB5;
inline constexpr uint8_t kSequenceEndCode = 0xB7;
inline constexpr uint8_t kGroupCode = 0xB8;

enum PictureStructure { kTopField = 1, kBottomField = 2, kFramePicture = 3 };

// Everything the sequence layer fixes for the pictures that follow.
struct SequenceState {
  int width = 0;   // horizontal size
  int height = 0;  // vertical size
  int frameRateCode = 0;
  int frameRateExtensionN = 0;
  int frameRateExtensionD = 0;
  bool mpeg2 = false;  // a sequence extension was seen
  bool progressiveSequence = true;
  ChromaFormat chromaFormat = ChromaFormat::k420;
  int matrixCoefficients = 5;
  // Raster order: intra and non-intra, luma then chroma.
  uint8_t intraMatrix[64] = {};
  uint8_t nonIntraMatrix[64] = {};
  uint8_t chromaIntraMatrix[64] = {};
  uint8_t chromaNonIntraMatrix[64] = {};

  // Frames per second: the frame-rate code's rate scaled by the extension's n / d.
  double FrameRate() const;
  // Size in macroblocks of a frame.
  int MacroblockWidth() const { return (width + 15) / 16; }
  int MacroblockHeight() const {
    return progressiveSequence ? (height + 15) / 16 : 2 * ((height + 31) / 32);
  }
};

struct GroupOfPictures {
  bool dropFrame = false;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int pictures = 0;
  bool closed = false;
  bool brokenLink = false;
};

struct PictureHeader {
  int temporalReference = 0;
  int type = 0;
  // [forward, backward][horizontal, vertical]; MPEG-1 copies its single code into both.
  int fCode[2][2] = {{15, 15}, {15, 15}};
  bool fullPel[2] = {false, false};  // MPEG-1 only
  // Picture coding extension (MPEG-1 pictures get the values MPEG-1 implies).
  int intraDcPrecision = 0;
  int structure = kFramePicture;
  bool topFieldFirst = false;
  bool framePredFrameDct = true;
  bool concealmentMotionVectors = false;
  bool qScaleType = false;
  bool intraVlcFormat = false;
  bool alternateScan = false;
  bool repeatFirstField = false;
  bool progressiveFrame = true;
};

// Each parser reads the bits that follow the start code. False for a header that
// cannot be right (sizes of zero, forbidden codes, a truncated header).
bool ParseSequenceHeader(BitReader& bits, SequenceState& sequence);
// A sequence, sequence display or quantiser matrix extension; others are ignored.
bool ParseSequenceLevelExtension(BitReader& bits, SequenceState& sequence);
bool ParseGroupOfPictures(BitReader& bits, GroupOfPictures& group);
bool ParsePictureHeader(BitReader& bits, PictureHeader& picture);
// A picture coding extension or quantiser matrix extension after a picture header.
bool ParsePictureLevelExtension(BitReader& bits, PictureHeader& picture, SequenceState& sequence);

// The number of the group's first picture from its time code: with a drop-frame time
// code, the pictures numbers 0 and 1 of every minute but each tenth do not exist.
int64_t TimeCodeFrameNumber(const GroupOfPictures& group, const SequenceState& sequence);

}  // namespace velmora::formats::mpeg
