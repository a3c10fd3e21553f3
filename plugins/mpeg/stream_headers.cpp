/*
 * Parses the video-layer headers that follow each start code into SequenceState, GroupOfPictures
 * and PictureHeader, and turns a group's time code into a frame number. ParseSequenceHeader resets
 * the sequence to MPEG-1 values, and a later sequence extension switches it to MPEG-2 and widens
 * its size. The quantiser matrix extension may come at sequence or at picture level, and it writes
 * into the same SequenceState either way. Each parser reads all of its fields first and checks the
 * reader's overrun flag only at the end, so a truncated header is reported once, as false.
 */
#include "plugins/mpeg/stream_headers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugins/mpeg/code_tables.h"

namespace velmora::formats::mpeg {

namespace {

// Four-bit identifiers read right after the extension start code; every other identifier is
// accepted and ignored.
constexpr int kSequenceExtensionId = 1;
constexpr int kSequenceDisplayExtensionId = 2;
constexpr int kQuantMatrixExtensionId = 3;
constexpr int kPictureCodingExtensionId = 8;

// Matrices arrive in zigzag order, and kZigzagScan turns each transmitted position into its raster
// index, so the stored matrix is in the raster order SequenceState declares.
void ReadMatrix(BitReader& bits, uint8_t matrix[64]) {
  for (int i = 0; i < 64; ++i) matrix[kZigzagScan[i]] = static_cast<uint8_t>(bits.Get(8));
}

// Four flags each announce an optional matrix. A new luma matrix is copied into chroma first, so
// chroma follows it unless its own flag brings a separate matrix. A matrix whose flag is clear
// keeps its previous values.
bool ParseQuantMatrixExtension(BitReader& bits, SequenceState& sequence) {
  if (bits.GetBit()) {
    ReadMatrix(bits, sequence.intraMatrix);
    std::memcpy(sequence.chromaIntraMatrix, sequence.intraMatrix, 64);
  }
  if (bits.GetBit()) {
    ReadMatrix(bits, sequence.nonIntraMatrix);
    std::memcpy(sequence.chromaNonIntraMatrix, sequence.nonIntraMatrix, 64);
  }
  if (bits.GetBit()) ReadMatrix(bits, sequence.chromaIntraMatrix);
  if (bits.GetBit()) ReadMatrix(bits, sequence.chromaNonIntraMatrix);
  return !bits.overrun();
}

}  // namespace

// Example: a code whose fraction is 30000/1001 with extension n = 0 and d = 0 gives about 29.97. A
// fraction with a zero denominator gives 0.
double SequenceState::FrameRate() const {
  const FrameRateFraction rate = FrameRateOfCode(frameRateCode);
  if (rate.denominator == 0) return 0.0;
  return static_cast<double>(rate.numerator) * (frameRateExtensionN + 1) /
         (static_cast<double>(rate.denominator) * (frameRateExtensionD + 1));
}

// Both luma matrices and their chroma copies are written before the validity check, so a rejected
// header still changes the matrices. Size, rate and flags change only on success.
bool ParseSequenceHeader(BitReader& bits, SequenceState& sequence) {
  const int width = static_cast<int>(bits.Get(12));
  const int height = static_cast<int>(bits.Get(12));
  bits.Skip(4);  // aspect ratio
  const int frameRateCode = static_cast<int>(bits.Get(4));
  bits.Skip(18 + 1 + 10 + 1);  // bit rate, marker, buffer size, constrained parameters
  if (bits.GetBit()) {
    ReadMatrix(bits, sequence.intraMatrix);
  } else {
    std::memcpy(sequence.intraMatrix, kDefaultIntraMatrix, 64);
  }
  if (bits.GetBit()) {
    ReadMatrix(bits, sequence.nonIntraMatrix);
  } else {
    // The non-intra matrix defaults to a flat 16.
    std::memset(sequence.nonIntraMatrix, 16, 64);
  }
  std::memcpy(sequence.chromaIntraMatrix, sequence.intraMatrix, 64);
  std::memcpy(sequence.chromaNonIntraMatrix, sequence.nonIntraMatrix, 64);
  if (bits.overrun() || width == 0 || height == 0) return false;
  sequence.width = width;
  sequence.height = height;
  sequence.frameRateCode = frameRateCode;
  // An MPEG-1 sequence until an extension says otherwise.
  sequence.mpeg2 = false;
  // These are reset so that a header without a following sequence extension never keeps MPEG-2
  // values from an earlier one.
  sequence.progressiveSequence = true;
  sequence.chromaFormat = ChromaFormat::k420;
  sequence.frameRateExtensionN = 0;
  sequence.frameRateExtensionD = 0;
  sequence.matrixCoefficients = 5;
  return true;
}

// A sequence extension supplies bits 12 and 13 of each size. Example: a width of 0x780 with
// widthExtension 1 gives 0x1780, or 6016. Masking with 0xFFF keeps a repeated extension from
// stacking extra bits.
bool ParseSequenceLevelExtension(BitReader& bits, SequenceState& sequence) {
  const int id = static_cast<int>(bits.Get(4));
  if (id == kSequenceExtensionId) {
    bits.Skip(8);  // profile and level
    sequence.progressiveSequence = bits.GetBit();
    const int chroma = static_cast<int>(bits.Get(2));
    const int widthExtension = static_cast<int>(bits.Get(2));
    const int heightExtension = static_cast<int>(bits.Get(2));
    bits.Skip(12 + 1 + 8 + 1);  // bit rate extension, marker, buffer size extension, low delay
    sequence.frameRateExtensionN = static_cast<int>(bits.Get(2));
    sequence.frameRateExtensionD = static_cast<int>(bits.Get(5));
    // A chroma code of zero is rejected, and the sequence keeps its earlier chroma format and
    // size.
    if (bits.overrun() || chroma == 0) return false;
    sequence.chromaFormat = static_cast<ChromaFormat>(chroma);
    sequence.width = (sequence.width & 0xFFF) | (widthExtension << 12);
    sequence.height = (sequence.height & 0xFFF) | (heightExtension << 12);
    sequence.mpeg2 = true;
    return true;
  }
  if (id == kSequenceDisplayExtensionId) {
    bits.Skip(3);  // video format
    // The colour description is optional. Without it, matrixCoefficients keeps its current value.
    if (bits.GetBit()) {
      bits.Skip(16);  // colour primaries, transfer characteristics
      sequence.matrixCoefficients = static_cast<int>(bits.Get(8));
    }
    return !bits.overrun();
  }
  if (id == kQuantMatrixExtensionId) return ParseQuantMatrixExtension(bits, sequence);
  return true;
}

// The time code fields are stored without range checks, so TimeCodeFrameNumber can receive
// out-of-range minutes or seconds.
bool ParseGroupOfPictures(BitReader& bits, GroupOfPictures& group) {
  group.dropFrame = bits.GetBit();
  group.hours = static_cast<int>(bits.Get(5));
  group.minutes = static_cast<int>(bits.Get(6));
  bits.Skip(1);  // marker
  group.seconds = static_cast<int>(bits.Get(6));
  group.pictures = static_cast<int>(bits.Get(6));
  group.closed = bits.GetBit();
  group.brokenLink = bits.GetBit();
  return !bits.overrun();
}

bool ParsePictureHeader(BitReader& bits, PictureHeader& picture) {
  // The reset gives MPEG-1 pictures the values their missing coding extension implies, and it
  // leaves the f-codes of unused directions at 15.
  picture = PictureHeader{};
  picture.temporalReference = static_cast<int>(bits.Get(10));
  picture.type = static_cast<int>(bits.Get(3));
  bits.Skip(16);  // buffer delay
  if (picture.type == kPictureP || picture.type == kPictureB) {
    picture.fullPel[0] = bits.GetBit();
    picture.fCode[0][0] = picture.fCode[0][1] = static_cast<int>(bits.Get(3));
  }
  if (picture.type == kPictureB) {
    picture.fullPel[1] = bits.GetBit();
    picture.fCode[1][0] = picture.fCode[1][1] = static_cast<int>(bits.Get(3));
  }
  if (bits.overrun() || picture.type < kPictureI || picture.type > kPictureD) return false;
  return true;
}

// A picture coding extension replaces all four f-codes with separate horizontal and vertical
// values, and it clears the MPEG-1 full-pel flags. A structure of zero is rejected.
bool ParsePictureLevelExtension(BitReader& bits, PictureHeader& picture, SequenceState& sequence) {
  const int id = static_cast<int>(bits.Get(4));
  if (id == kQuantMatrixExtensionId) return ParseQuantMatrixExtension(bits, sequence);
  if (id != kPictureCodingExtensionId) return true;
  for (int s = 0; s < 2; ++s) {
    for (int t = 0; t < 2; ++t) picture.fCode[s][t] = static_cast<int>(bits.Get(4));
  }
  picture.fullPel[0] = picture.fullPel[1] = false;
  picture.intraDcPrecision = static_cast<int>(bits.Get(2));
  picture.structure = static_cast<int>(bits.Get(2));
  picture.topFieldFirst = bits.GetBit();
  picture.framePredFrameDct = bits.GetBit();
  picture.concealmentMotionVectors = bits.GetBit();
  picture.qScaleType = bits.GetBit();
  picture.intraVlcFormat = bits.GetBit();
  picture.alternateScan = bits.GetBit();
  picture.repeatFirstField = bits.GetBit();
  bits.Skip(1);  // chroma 4:2:0 type
  picture.progressiveFrame = bits.GetBit();
  if (bits.overrun() || picture.structure == 0) return false;
  return true;
}

// Non-drop example at 25 fps: 0:01:02 with picture 3 gives 62 * 25 + 3 = 1553. A rate of 0 counts
// as 1 through the max, so the result stays finite.
int64_t TimeCodeFrameNumber(const GroupOfPictures& group, const SequenceState& sequence) {
  const int64_t seconds = int64_t{group.hours} * 3600 + int64_t{group.minutes} * 60 + group.seconds;
  const double rate = sequence.FrameRate();
  const int64_t wholeRate = std::max<int64_t>(1, std::llround(rate));
  if (!group.dropFrame) return seconds * wholeRate + group.pictures;
  // Drop-frame counting skips 2 labels a minute per 30 frames of rate (4 at 60),
  // except in every tenth minute.
  const int64_t minutes = int64_t{group.hours} * 60 + group.minutes;
  // Example at 29.97 fps (wholeRate 30), 0:10:00 picture 0: 18000 labels, minus 2 * (10 - 1) = 18
  // dropped, gives 17982. Below 30 fps the integer division gives 0, so nothing is dropped.
  const int64_t dropped = (wholeRate / 30) * 2 * (minutes - minutes / 10);
  return seconds * wholeRate + group.pictures - dropped;
}

}  // namespace velmora::formats::mpeg
