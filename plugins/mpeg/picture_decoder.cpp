/*
 * Reconstructs the macroblocks of one MPEG-1 or MPEG-2 picture into a frame buffer, slice by
 * slice. BeginPicture must come first: it stores the sequence and picture headers, the reference
 * frames, the target planes (a whole frame or one field), the macroblock grid, the block count of
 * the chroma format and the scan-ordered weights. DecodeSlice then walks macroblock addresses and
 * predicts the skipped ones. DecodeMacroblock reads each macroblock's type, vectors and coded
 * blocks, writes the motion-compensated prediction, then places each block. DC and vector
 * predictors carry from macroblock to macroblock and are reset at each slice.
 */
#include "plugins/mpeg/picture_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "plugins/mpeg/code_tables.h"
#include "plugins/mpeg/idct.h"
#include "plugins/mpeg/motion_compensation.h"

namespace velmora::formats::mpeg {

namespace {

// The 2-bit motion type codes as read from the stream. Code 0 is no valid type and is rejected.
constexpr int kMotionField = 1;
constexpr int kMotionFrame = 2;  // "16x8" in field pictures
constexpr int kMotionDualPrime = 3;

// Where the block holds the last coefficient (raster index 63), which the mismatch
// control toggles.
constexpr int kLastSlot = CoefficientSlot(63);

inline uint8_t ClampSample(int value) {
  return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Coefficients are held to the signed 12-bit range -2048..2047.
inline int Saturate(int value) { return value < -2048 ? -2048 : (value > 2047 ? 2047 : value); }

}  // namespace

void PictureDecoder::BeginPicture(const SequenceState& sequence, const PictureHeader& picture,
                                  bool secondField, FrameBuffer* current, FrameBuffer* forward,
                                  FrameBuffer* backward) {
  sequence_ = sequence;
  picture_ = picture;
  secondField_ = secondField;
  current_ = current;
  forward_ = forward;
  backward_ = backward;
  // A field picture writes into one field view of each plane and covers half as many macroblock
  // rows: 720x576 gives a 45x18 grid instead of 45x36.
  const bool field = picture.structure != kFramePicture;
  const int parity = picture.structure == kBottomField ? 1 : 0;
  for (int c = 0; c < 3; ++c) {
    target_[c] = field ? current->Plane(c).Field(parity) : current->Plane(c);
  }
  mbWidth_ = current->width() / 16;
  mbHeight_ = current->height() / 16 / (field ? 2 : 1);
  // Blocks per macroblock are four luma plus two, four or eight chroma. The shifts halve chroma
  // width and height to match.
  switch (sequence.chromaFormat) {
    case ChromaFormat::k420:
      blockCount_ = 6;
      chromaShiftX_ = chromaShiftY_ = 1;
      break;
    case ChromaFormat::k422:
      blockCount_ = 8;
      chromaShiftX_ = 1;
      chromaShiftY_ = 0;
      break;
    case ChromaFormat::k444:
      blockCount_ = 12;
      chromaShiftX_ = chromaShiftY_ = 0;
      break;
  }
  // scan_ maps a scan position straight to its coefficient's block slot, and the weights are
  // stored in scan order too, so dequantising needs one index per coefficient. weights_ is indexed
  // first by non-intra, then by chroma.
  const uint8_t* scan = picture.alternateScan ? kAlternateScan : kZigzagScan;
  for (int i = 0; i < 64; ++i) {
    scan_[i] = static_cast<uint8_t>(CoefficientSlot(scan[i]));
    weights_[0][0][i] = sequence.intraMatrix[scan[i]];
    weights_[1][0][i] = sequence.nonIntraMatrix[scan[i]];
    weights_[0][1][i] = sequence.chromaIntraMatrix[scan[i]];
    weights_[1][1][i] = sequence.chromaNonIntraMatrix[scan[i]];
  }
}

void PictureDecoder::ResetDcPredictors() {
  // The intra DC scale 8 >> precision turns this reset back into 1024: precision 0 gives 128 * 8,
  // precision 3 gives 1024 * 1.
  const int reset = sequence_.mpeg2 ? 1 << (7 + picture_.intraDcPrecision) : 128;
  dcPredictor_[0] = dcPredictor_[1] = dcPredictor_[2] = reset;
}

void PictureDecoder::ResetVectorPredictors() {
  std::memset(vectorPredictor_, 0, sizeof(vectorPredictor_));
}

bool PictureDecoder::DecodeSlice(int sliceCode, const uint8_t* data, size_t size) {
  bits_ = BitReader(data, size);
  // Slice codes count rows from 1. Pictures taller than 2800 lines take three more row bits, worth
  // 128 rows each.
  int row = sliceCode - 1;
  if (sequence_.mpeg2 && sequence_.height > 2800) row += static_cast<int>(bits_.Get(3)) << 7;
  // A quantiser code of 0 is rejected. MPEG-2 with qScaleType uses the non-linear table; otherwise
  // the scale is twice the code.
  const int code = static_cast<int>(bits_.Get(5));
  if (code == 0) return false;
  quantiserScale_ =
      sequence_.mpeg2 && picture_.qScaleType ? kNonLinearQuantiserScale[code] : 2 * code;
  if (sequence_.mpeg2 && bits_.Peek(1)) bits_.Skip(1 + 1 + 7);  // intra slice flags
  // Extra information, at most a slice's worth of it.
  while (bits_.GetBit() && !bits_.overrun()) bits_.Skip(8);
  // A slice starting outside the picture, or a header cut short, is refused before anything is
  // drawn.
  if (row >= mbHeight_ || bits_.overrun()) return false;

  ResetDcPredictors();
  ResetVectorPredictors();
  // previous_ gets no direction and is marked intra, so a skip early in the slice takes a zero
  // forward vector rather than motion from another slice.
  previous_ = Motion{};
  previousIntra_ = true;
  // The address starts one before the row's first macroblock, so the first increment lands on the
  // right column. Row 2 of a 45-wide grid starts at 89, and increment 1 gives 90.
  int address = row * mbWidth_ - 1;
  bool first = true;
  const int last = mbWidth_ * mbHeight_;
  for (;;) {
    int increment = 0;
    for (;;) {
      // Stuffing adds nothing, each escape adds 33, and the final code adds its own value. Escapes
      // that sum past the macroblock count end the slice.
      const int value = AddressIncrementTable().Decode(bits_);
      if (value == kVlcInvalid || bits_.overrun()) return false;
      if (value == kAddressStuffing) continue;
      if (value == kAddressEscape) {
        increment += 33;
        if (increment > last) return false;
        continue;
      }
      increment += value;
      break;
    }
    // The first increment only positions the slice. A later increment of n means n-1 skipped
    // macroblocks, each predicted before the next one is decoded.
    if (first) {
      address += increment;
      first = false;
    } else {
      for (int i = 1; i < increment; ++i) {
        ++address;
        if (address >= last) return false;
        SkipMacroblock(address);
      }
      ++address;
    }
    if (address >= last) return false;
    bool ok = true;
    DecodeMacroblock(address, ok);
    if (!ok || bits_.overrun()) return false;
    // A slice ends where only zero bits are left before the next start code.
    if (bits_.BitsLeft() < 24 ? bits_.Peek(static_cast<int>(bits_.BitsLeft())) == 0
                              : bits_.Peek(23) == 0) {
      return true;
    }
  }
}

void PictureDecoder::SkipMacroblock(int address) {
  // A skipped macroblock has no coefficients, so its samples are the prediction alone. Like any
  // non-intra macroblock, it resets the DC predictors.
  ResetDcPredictors();
  const int mbX = address % mbWidth_;
  const int mbY = address / mbWidth_;
  const int parity = picture_.structure == kBottomField ? 1 : 0;
  Motion motion;
  motion.type = picture_.structure == kFramePicture ? kMotionFrame : kMotionField;
  motion.fieldSelect[0][0] = motion.fieldSelect[0][1] = parity;
  // Only B pictures copy the previous macroblock's motion, and only when that macroblock was not
  // intra and had a direction. Full-pel vectors are doubled into half-pel units, as in
  // DecodeMacroblock.
  if (picture_.type == kPictureB && !previousIntra_ && previous_.flags != 0) {
    // The directions of the macroblock before, with the predicted vectors, as one
    // prediction for the whole macroblock (of the same field in a field picture).
    motion.flags = previous_.flags;
    for (int s = 0; s < 2; ++s) {
      for (int t = 0; t < 2; ++t) {
        const int v = vectorPredictor_[0][s][t];
        motion.vector[0][s][t] = picture_.fullPel[s] ? v * 2 : v;
      }
    }
  } else {
    // A zero vector from the forward reference.
    if (picture_.type == kPictureP) ResetVectorPredictors();
    motion.flags = kMbForward;
  }
  Predict(mbX, mbY, motion);
}

// Returns ok as well as setting it; false ends the slice. The prediction is written before the
// coded blocks, so each non-intra block is added onto it.
bool PictureDecoder::DecodeMacroblock(int address, bool& ok) {
  const int mbX = address % mbWidth_;
  const int mbY = address / mbWidth_;
  const int type = MacroblockTypeTable(picture_.type).Decode(bits_);
  if (type == kVlcInvalid) return ok = false;
  const bool intra = (type & kMbIntra) != 0;
  const bool framePicture = picture_.structure == kFramePicture;

  Motion motion;
  motion.flags = type & (kMbForward | kMbBackward);
  if (motion.flags != 0) {
    // frame_pred_frame_dct in a frame picture implies frame motion, and no type bits are sent.
    if (framePicture && picture_.framePredFrameDct) {
      motion.type = kMotionFrame;
    } else {
      motion.type = static_cast<int>(bits_.Get(2));
      if (motion.type == 0) return ok = false;
    }
  } else if (intra && picture_.concealmentMotionVectors) {
    motion.type = framePicture ? kMotionFrame : kMotionField;
  }
  bool fieldDct = false;
  // The DCT type bit comes only in frame pictures that allow field DCT, and only for macroblocks
  // that carry coefficients.
  if (framePicture && !picture_.framePredFrameDct && (type & (kMbIntra | kMbPattern))) {
    fieldDct = bits_.GetBit();
  }
  if (type & kMbQuant) {
    const int code = static_cast<int>(bits_.Get(5));
    if (code == 0) return ok = false;
    quantiserScale_ =
        sequence_.mpeg2 && picture_.qScaleType ? kNonLinearQuantiserScale[code] : 2 * code;
  }

  // Vector count and format of the motion type.
  int vectorCount = 1;
  bool fieldFormat = !framePicture;
  const bool dualPrime = motion.type == kMotionDualPrime;
  // In a frame picture, field motion carries two field-format vectors and dual prime one
  // field-format vector. In a field picture, type 2 means 16x8 with two vectors. Every other case
  // has one vector.
  if (framePicture) {
    if (motion.type == kMotionField) {
      vectorCount = 2;
      fieldFormat = true;
    } else if (dualPrime) {
      fieldFormat = true;
    }
  } else if (motion.type == kMotionFrame) {
    vectorCount = 2;  // 16x8
  }
  // Dual prime is accepted only in P pictures with forward prediction alone.
  if (dualPrime && (picture_.type != kPictureP || motion.flags != kMbForward)) {
    return ok = false;
  }

  if ((motion.flags & kMbForward) || (intra && picture_.concealmentMotionVectors)) {
    if (!DecodeMotionVectors(0, vectorCount, fieldFormat, dualPrime)) return ok = false;
  }
  if (motion.flags & kMbBackward) {
    if (!DecodeMotionVectors(1, vectorCount, fieldFormat, false)) return ok = false;
  }
  if (intra && picture_.concealmentMotionVectors) bits_.Skip(1);  // marker

  // The vectors as decoded, in the units prediction uses.
  for (int r = 0; r < 2; ++r) {
    for (int s = 0; s < 2; ++s) {
      for (int t = 0; t < 2; ++t) {
        int v = vectorPredictor_[r][s][t];
        // Field-format vertical components of frame pictures are kept doubled in the predictors
        // and halved back here. Full-pel vectors are doubled into the half-pel units prediction
        // uses.
        if (fieldFormat && framePicture && t == 1) v >>= 1;
        if (picture_.fullPel[s]) v *= 2;
        motion.vector[r][s][t] = v;
      }
    }
  }
  std::memcpy(motion.fieldSelect, fieldSelect_, sizeof(fieldSelect_));
  motion.dualPrime[0] = dualPrimeVector_[0];
  motion.dualPrime[1] = dualPrimeVector_[1];

  int pattern = 0;
  if (type & kMbPattern) {
    pattern = CodedBlockPatternTable().Decode(bits_);
    if (pattern == kVlcInvalid) return ok = false;
    // 4:2:2 and 4:4:4 extend the 6-bit pattern with 2 or 6 more bits, keeping block 0 in the
    // highest bit.
    if (blockCount_ == 8) pattern = (pattern << 2) | static_cast<int>(bits_.Get(2));
    if (blockCount_ == 12) pattern = (pattern << 6) | static_cast<int>(bits_.Get(6));
  } else if (intra) {
    // An intra macroblock without a pattern codes every block: 6 blocks give 0b111111.
    pattern = (1 << blockCount_) - 1;
  }

  if (intra) {
    // Intra macroblocks reset the vector predictors unless concealment vectors were just read.
    // Non-intra ones reset the DC predictors instead.
    if (!picture_.concealmentMotionVectors) ResetVectorPredictors();
  } else {
    ResetDcPredictors();
    if (picture_.type == kPictureP && !(motion.flags & kMbForward)) {
      // "No motion compensation": a zero forward vector from the same field or frame.
      ResetVectorPredictors();
      motion = Motion{};
      motion.flags = kMbForward;
      motion.type = framePicture ? kMotionFrame : kMotionField;
      motion.fieldSelect[0][0] = picture_.structure == kBottomField ? 1 : 0;
    }
    Predict(mbX, mbY, motion);
  }
  // Kept for any skipped B macroblocks that follow.
  previous_ = motion;
  previousIntra_ = intra;

  alignas(32) int16_t block[64];
  for (int b = 0; b < blockCount_; ++b) {
    // Block b sits at bit blockCount-1-b, so with 6 blocks, block 0 is bit 5.
    if (!((pattern >> (blockCount_ - 1 - b)) & 1)) continue;
    // Blocks 0-3 are luma. From block 4 on, blocks alternate between the two chroma components.
    const int component = b < 4 ? 0 : 1 + ((b - 4) & 1);
    std::memset(block, 0, sizeof(block));
    int last = 0;
    const bool decoded = intra ? DecodeIntraBlock(component, block, last)
                               : DecodeNonIntraBlock(component, block, last);
    if (!decoded) return ok = false;
    // The block is flat when nothing past position 0 was coded and mismatch control left slot 63
    // at zero.
    PutBlock(b, mbX, mbY, fieldDct, intra, block, last == 0 && block[kLastSlot] == 0);
  }
  // D pictures carry one end-of-macroblock bit.
  if (picture_.type == kPictureD) bits_.Skip(1);  // end of macroblock
  return ok;
}

// With one vector, the second predictor and field select are copied from the first, so later
// macroblocks can predict from either. With two vectors, each has its own field-select bit and
// vector.
bool PictureDecoder::DecodeMotionVectors(int s, int vectorCount, bool fieldFormat, bool dualPrime) {
  const bool framePicture = picture_.structure == kFramePicture;
  const bool halve = fieldFormat && framePicture;
  if (vectorCount == 1) {
    if (fieldFormat && !dualPrime) fieldSelect_[0][s] = static_cast<int>(bits_.Get(1));
    if (!DecodeVector(0, s, halve, dualPrime)) return false;
    for (int t = 0; t < 2; ++t) vectorPredictor_[1][s][t] = vectorPredictor_[0][s][t];
    fieldSelect_[1][s] = fieldSelect_[0][s];
    return true;
  }
  for (int r = 0; r < 2; ++r) {
    fieldSelect_[r][s] = static_cast<int>(bits_.Get(1));
    if (!DecodeVector(r, s, halve, false)) return false;
  }
  return true;
}

bool PictureDecoder::DecodeVector(int r, int s, bool halveVertical, bool dualPrime) {
  bool ok = true;
  for (int t = 0; t < 2; ++t) {
    int prediction = vectorPredictor_[r][s][t];
    // In frame pictures, field-format predictors are stored doubled: halved for decoding, with the
    // result doubled back.
    if (halveVertical && t == 1) prediction >>= 1;
    int vector = DecodeComponent(picture_.fCode[s][t], prediction, ok);
    // A dual-prime differential follows each component.
    if (dualPrime) {
      const int value = DualPrimeTable().Decode(bits_);
      if (value == kVlcInvalid) return false;
      dualPrimeVector_[t] = value;
    }
    if (halveVertical && t == 1) vector *= 2;
    vectorPredictor_[r][s][t] = vector;
  }
  // ok collects a bad f code or an invalid code from either component.
  return ok && !bits_.overrun();
}

int PictureDecoder::DecodeComponent(int fCode, int prediction, bool& ok) {
  // Only f codes 1 to 9 are accepted. The result wraps into -16f..16f-1: fCode 2 gives f = 2 and
  // range -32..31, and prediction 30 with code 3 and residual 1 gives delta 6, so 36 wraps to -28.
  if (fCode < 1 || fCode > 9) {
    ok = false;
    return 0;
  }
  int code = MotionCodeTable().Decode(bits_);
  if (code == kVlcInvalid) {
    ok = false;
    return 0;
  }
  // Code 0 keeps the prediction and reads no sign bit or residual.
  if (code == 0) return prediction;
  if (bits_.GetBit()) code = -code;
  const int rSize = fCode - 1;
  const int f = 1 << rSize;
  const int residual = rSize > 0 ? static_cast<int>(bits_.Get(rSize)) : 0;
  int delta = (std::abs(code) - 1) * f + residual + 1;
  if (code < 0) delta = -delta;
  int vector = prediction + delta;
  const int low = -16 * f;
  const int high = 16 * f - 1;
  if (vector < low) vector += 32 * f;
  if (vector > high) vector -= 32 * f;
  return vector;
}

FrameBuffer* PictureDecoder::ReferenceFor(int direction, int fieldSelect) {
  if (direction == 1) return backward_;
  // The second field of a reference frame may predict from the first field.
  const int parity = picture_.structure == kBottomField ? 1 : 0;
  if (secondField_ && picture_.type == kPictureP && fieldSelect != parity) return current_;
  return forward_;
}

void PictureDecoder::Predict(int mbX, int mbY, const Motion& motion) {
  for (int c = 0; c < 3; ++c) {
    if (motion.type == kMotionDualPrime) {
      PredictDualPrime(c, mbX, mbY, motion);
    } else {
      PredictComponent(c, mbX, mbY, motion);
    }
  }
}

// average starts false, so the first direction writes the prediction; a second direction is
// averaged into it.
void PictureDecoder::PredictComponent(int c, int mbX, int mbY, const Motion& motion) {
  const int shiftX = c == 0 ? 0 : chromaShiftX_;
  const int shiftY = c == 0 ? 0 : chromaShiftY_;
  const int width = 16 >> shiftX;
  const int height = 16 >> shiftY;
  const int x = mbX * width;
  const bool framePicture = picture_.structure == kFramePicture;
  bool average = false;
  for (int s = 0; s < 2; ++s) {
    if (!(motion.flags & (s == 0 ? kMbForward : kMbBackward))) continue;
    if (framePicture && motion.type == kMotionFrame) {
      // One vector for the whole macroblock.
      int vx = motion.vector[0][s][0];
      int vy = motion.vector[0][s][1];
      // Chroma vectors are halved along each subsampled axis, truncating toward zero.
      if (shiftX) vx /= 2;
      if (shiftY) vy /= 2;
      const PlaneView& target = target_[c];
      const PlaneView reference = (s == 0 ? forward_ : backward_)->Plane(c);
      PredictBlock(reference, x, mbY * height, vx, vy, width, height,
                   target.data + static_cast<std::ptrdiff_t>(mbY * height) * target.stride + x,
                   target.stride, average);
    } else if (framePicture) {
      // Field prediction in a frame picture: each field of the macroblock separately.
      for (int parity = 0; parity < 2; ++parity) {
        int vx = motion.vector[parity][s][0];
        int vy = motion.vector[parity][s][1];
        if (shiftX) vx /= 2;
        if (shiftY) vy /= 2;
        const PlaneView target = target_[c].Field(parity);
        const PlaneView reference =
            (s == 0 ? forward_ : backward_)->Plane(c).Field(motion.fieldSelect[parity][s]);
        // Each field is half the macroblock's height, read from the reference field that its field
        // select names.
        const int h = height / 2;
        PredictBlock(reference, x, mbY * h, vx, vy, width, h,
                     target.data + static_cast<std::ptrdiff_t>(mbY * h) * target.stride + x,
                     target.stride, average);
      }
    } else {
      // Field pictures: one 16x16 prediction, or two 16x8 halves.
      const int parts = motion.type == kMotionFrame ? 2 : 1;
      const int h = height / parts;
      for (int r = 0; r < parts; ++r) {
        int vx = motion.vector[r][s][0];
        int vy = motion.vector[r][s][1];
        if (shiftX) vx /= 2;
        if (shiftY) vy /= 2;
        const int select = motion.fieldSelect[r][s];
        // ReferenceFor lets the second field of a P frame predict from the first field of the
        // frame being decoded.
        const PlaneView reference = ReferenceFor(s, select)->Plane(c).Field(select);
        const PlaneView& target = target_[c];
        const int y = mbY * height + r * h;
        PredictBlock(reference, x, y, vx, vy, width, h,
                     target.data + static_cast<std::ptrdiff_t>(y) * target.stride + x,
                     target.stride, average);
      }
    }
    average = true;
  }
}

// Dual prime predicts each field from the same-parity field with the decoded vector, then averages
// in a prediction from the opposite-parity field with the derived vector.
void PictureDecoder::PredictDualPrime(int c, int mbX, int mbY, const Motion& motion) {
  const int shiftX = c == 0 ? 0 : chromaShiftX_;
  const int shiftY = c == 0 ? 0 : chromaShiftY_;
  const int width = 16 >> shiftX;
  const int height = 16 >> shiftY;
  const int x = mbX * width;
  const int mvx = motion.vector[0][0][0];
  const int mvy = motion.vector[0][0][1];
  const int dmx = motion.dualPrime[0];
  const int dmy = motion.dualPrime[1];
  auto scaled = [&](int vx, int vy, int& ox, int& oy) {
    ox = shiftX ? vx / 2 : vx;
    oy = shiftY ? vy / 2 : vy;
  };
  // The vector to the field of opposite parity: the decoded vector scaled by the
  // distance between the fields, rounded away from zero, plus the differential.
  auto opposite = [&](int scale, int vertical, int& ox, int& oy) {
    // Rounding away from zero: mvx 5 with scale 3 gives (15 + 1) >> 1 = 8, and mvx -5 gives -15 >>
    // 1 = -8.
    ox = ((mvx * scale + (mvx > 0)) >> 1) + dmx;
    oy = ((mvy * scale + (mvy > 0)) >> 1) + dmy + vertical;
  };
  if (picture_.structure == kFramePicture) {
    for (int parity = 0; parity < 2; ++parity) {
      const PlaneView target = target_[c].Field(parity);
      const int h = height / 2;
      uint8_t* d = target.data + static_cast<std::ptrdiff_t>(mbY * h) * target.stride + x;
      int vx, vy;
      scaled(mvx, mvy, vx, vy);
      PredictBlock(forward_->Plane(c).Field(parity), x, mbY * h, vx, vy, width, h, d, target.stride,
                   false);
      // Top from bottom is one field period away when the top field comes first.
      int ox, oy;
      const bool near = (parity == 0) == picture_.topFieldFirst;
      // The vertical correction is -1 when the target is the top field and +1 when it is the
      // bottom field.
      opposite(near ? 1 : 3, parity == 0 ? -1 : 1, ox, oy);
      scaled(ox, oy, vx, vy);
      PredictBlock(forward_->Plane(c).Field(1 - parity), x, mbY * h, vx, vy, width, h, d,
                   target.stride, true);
    }
    return;
  }
  // A field picture uses the same-parity field, then the opposite one at distance 1. For a second
  // field, the opposite one may be the current frame's first field.
  const int parity = picture_.structure == kBottomField ? 1 : 0;
  const PlaneView& target = target_[c];
  uint8_t* d = target.data + static_cast<std::ptrdiff_t>(mbY * height) * target.stride + x;
  int vx, vy;
  scaled(mvx, mvy, vx, vy);
  PredictBlock(ReferenceFor(0, parity)->Plane(c).Field(parity), x, mbY * height, vx, vy, width,
               height, d, target.stride, false);
  int ox, oy;
  opposite(1, parity == 0 ? -1 : 1, ox, oy);
  scaled(ox, oy, vx, vy);
  PredictBlock(ReferenceFor(0, 1 - parity)->Plane(c).Field(1 - parity), x, mbY * height, vx, vy,
               width, height, d, target.stride, true);
}

// A coefficient the short-code table does not hold: a longer code, or an escape with
// its run and level written out (MPEG-1 and MPEG-2 write the level differently).
PictureDecoder::CoefficientRead PictureDecoder::ReadTableCoefficient(BitReader& bits,
                                                                     const VlcTable& table,
                                                                     int& run, int& level) {
  // Table codes pack the run above the low 8 bits and the level in them; a sign bit follows.
  const int code = table.Decode(bits);
  if (code == kDctEndOfBlock) return CoefficientRead::kEndOfBlock;
  if (code == kVlcInvalid || bits.overrun()) return CoefficientRead::kInvalid;
  if (code != kDctEscape) {
    run = code >> 8;
    level = code & 0xFF;
    if (bits.GetBit()) level = -level;
    return CoefficientRead::kCoefficient;
  }
  // Escape: a 6-bit run, then the level. MPEG-2 uses 12 bits in two's complement, so 4095 is -1.
  // MPEG-1 uses 8 bits: 0 adds a byte taken as positive, 128 adds a byte taken minus 256, and
  // values above 128 are negative.
  run = static_cast<int>(bits.Get(6));
  if (sequence_.mpeg2) {
    level = static_cast<int>(bits.Get(12));
    if (level >= 2048) level -= 4096;
  } else {
    level = static_cast<int>(bits.Get(8));
    if (level == 0) {
      level = static_cast<int>(bits.Get(8));
    } else if (level == 128) {
      level = static_cast<int>(bits.Get(8)) - 256;
    } else if (level > 128) {
      level -= 256;
    }
  }
  return CoefficientRead::kCoefficient;
}

namespace {

// The reconstructed coefficient from the magnitude of its product (level times weight
// times scale, divided with truncation towards zero): made odd for older streams and
// saturated to -2048..2047.
inline int FinishCoefficient(int magnitude, bool negative, bool mpeg2) {
  // For MPEG-1 streams, a non-zero even magnitude loses one (6 becomes 5); zero stays zero.
  if (!mpeg2) magnitude -= (~magnitude & 1) & (magnitude != 0);
  return negative ? -std::min(magnitude, 2048) : std::min(magnitude, 2047);
}

}  // namespace

// Both block readers run on a local copy of the bit reader and of the picture's
// state, so the compiler keeps them in registers. Reading on past the data is safe
// (the reader yields zero bits, which no coefficient code starts with for long), so
// the overrun is checked once, at the end of the block.
template <bool kIntra>
bool PictureDecoder::DecodeCoefficients(BitReader& bits, int component, int first,
                                        int16_t* block, int& sum, int& last) {
  // Weights are chosen by intra or non-intra and by luma or chroma. Table one is used only for
  // MPEG-2 intra blocks with intraVlcFormat.
  const uint8_t* weights = weights_[kIntra ? 0 : 1][component == 0 ? 0 : 1];
  const bool tableOne = kIntra && sequence_.mpeg2 && picture_.intraVlcFormat;
  const VlcTable& table = tableOne ? DctTableOne() : DctTableZero();
  const FastCoefficient* fast = tableOne ? FastDctTableOne() : FastDctTableZero();
  const uint8_t* scan = scan_;
  const int scale = quantiserScale_;
  const bool mpeg2 = sequence_.mpeg2;
  int i = first;
  int run;
  for (;; ++i) {
    int level;
    // The fast table resolves short codes from a peek; a zero length falls back to the full table.
    const FastCoefficient& shortCode = fast[bits.Peek(kFastCoefficientBits)];
    if (shortCode.length != 0) {
      bits.Skip(shortCode.length);
      run = shortCode.run;  // kFastEndOfBlock ends the loop below
      level = shortCode.level;
    } else {
      const CoefficientRead read = ReadTableCoefficient(bits, table, run, level);
      if (read == CoefficientRead::kInvalid) return false;
      if (read == CoefficientRead::kEndOfBlock) run = kFastEndOfBlock;
    }
    i += run;
    // i past 63 ends the block, either through the end-of-block marker or through a run that
    // overshoots, which the return value rejects.
    if (i > 63) break;
    const bool negative = level < 0;
    const int size = negative ? -level : level;
    // Intra: level*weight*scale/16, e.g. 3*16*8 >> 4 = 24. Non-intra: (2*level +
    // 1)*weight*scale/32, e.g. level 1 gives 3*16*8 >> 5 = 12.
    const int product = kIntra ? (size * weights[i] * scale) >> 4
                               : ((2 * size + (size != 0)) * weights[i] * scale) >> 5;
    const int value = FinishCoefficient(product, negative, mpeg2);
    block[scan[i]] = static_cast<int16_t>(value);
    // last and sum feed the flat-block test in PutBlock and the mismatch control.
    last = i;
    sum += value;
  }
  return run == kFastEndOfBlock && !bits.overrun();
}

bool PictureDecoder::DecodeIntraBlock(int component, int16_t* block, int& last) {
  BitReader bits = bits_;
  const VlcTable& sizes = component == 0 ? DcSizeLumaTable() : DcSizeChromaTable();
  // A size code, then that many bits, where values below half the range are negative: size 3 with
  // bits 010 gives 2 - 7 = -5.
  const int size = sizes.Decode(bits);
  if (size == kVlcInvalid) return false;
  int difference = 0;
  if (size > 0) {
    difference = static_cast<int>(bits.Get(size));
    if (difference < (1 << (size - 1))) difference -= (1 << size) - 1;
  }
  // The predictor accumulates per component until ResetDcPredictors.
  dcPredictor_[component] += difference;
  const int dcScale = sequence_.mpeg2 ? 8 >> picture_.intraDcPrecision : 8;
  block[0] = static_cast<int16_t>(Saturate(dcPredictor_[component] * dcScale));
  int sum = block[0];
  last = 0;
  bool ok = true;
  // D pictures carry only DC coefficients.
  if (picture_.type != kPictureD) ok = DecodeCoefficients<true>(bits, component, 1, block, sum, last);
  // The reader is written back before the checks, so bits_ stands after the block on both
  // outcomes.
  bits_ = bits;
  if (!ok || bits.overrun()) return false;
  // When the coefficients sum to an even number, the lowest bit of the last coefficient is
  // flipped.
  if (sequence_.mpeg2 && (sum & 1) == 0) block[kLastSlot] ^= 1;
  return true;
}

bool PictureDecoder::DecodeNonIntraBlock(int component, int16_t* block, int& last) {
  BitReader bits = bits_;
  int sum = 0;
  last = 0;
  int first = 0;
  if (bits.Peek(1)) {
    // The first coefficient's "1" is run 0, level 1 rather than end of block.
    const bool negative = (bits.Peek(2) & 1) != 0;
    bits.Skip(2);
    // Level 1 in the non-intra formula: (2*1 + 1) = 3, times the first scan position's weight and
    // the scale, over 32.
    const int product = (3 * weights_[1][component == 0 ? 0 : 1][0] * quantiserScale_) >> 5;
    const int value = FinishCoefficient(product, negative, sequence_.mpeg2);
    block[scan_[0]] = static_cast<int16_t>(value);
    sum = value;
    first = 1;
  }
  const bool ok = DecodeCoefficients<false>(bits, component, first, block, sum, last);
  bits_ = bits;
  if (!ok) return false;
  if (sequence_.mpeg2 && (sum & 1) == 0) block[kLastSlot] ^= 1;
  return true;
}

// Luma blocks 0-3 are the quarters of the macroblock. With frame DCT, blocks 2 and 3 start 8 rows
// down. With field DCT, blocks 0 and 1 hold the top field and blocks 2 and 3 start one row down in
// the bottom field, each taking every other line.
void PictureDecoder::PutBlock(int b, int mbX, int mbY, bool fieldDct, bool intra,
                              int16_t* coefficients, bool dcOnly) {
  int component, x, y, lineStep, rowStep;
  if (b < 4) {
    component = 0;
    x = mbX * 16 + (b & 1) * 8;
    y = mbY * 16;
    rowStep = fieldDct ? 1 : 8;
    y += (b >> 1) * rowStep;
    lineStep = fieldDct ? 2 : 1;
  } else {
    component = 1 + ((b - 4) & 1);
    const int k = (b - 4) >> 1;  // 0 for 4:2:0; top, bottom (then right column) otherwise
    const int chromaWidth = 16 >> chromaShiftX_;
    const int chromaHeight = 16 >> chromaShiftY_;
    x = mbX * chromaWidth + (k >> 1) * 8;
    y = mbY * chromaHeight;
    // Chroma uses field DCT only at full height (4:2:2 and 4:4:4), so 4:2:0 chroma blocks are
    // always frame-ordered.
    const bool field = fieldDct && chromaHeight == 16;
    rowStep = field ? 1 : 8;
    y += (k & 1) * rowStep;
    lineStep = field ? 2 : 1;
  }
  const PlaneView& plane = target_[component];
  uint8_t* d = plane.data + static_cast<std::ptrdiff_t>(y) * plane.stride + x;
  const int stride = plane.stride * lineStep;
  if (dcOnly) {
    // Rows give DC * 8 in row 0; every column then gives (DC * 8 + 32) >> 6.
    const int dc = static_cast<int16_t>(coefficients[0] * 8);
    const int value = std::clamp((dc + 32) >> 6, -256, 255);
    for (int j = 0; j < 8; ++j, d += stride) {
      for (int i = 0; i < 8; ++i) d[i] = ClampSample(intra ? value : d[i] + value);
    }
    return;
  }
  if (intra) {
    InverseTransformPut(coefficients, d, stride);
  } else {
    InverseTransformAdd(coefficients, d, stride);
  }
}

}  // namespace velmora::formats::mpeg
