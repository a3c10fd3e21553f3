// Decodes the slices of one picture (a frame or a field) into a frame buffer:
// macroblock modes, motion vectors, coefficient blocks, inverse quantisation,
// inverse transform and motion-compensated reconstruction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/mpeg/bit_reader.h"
#include "plugins/mpeg/frame_buffer.h"
#include "plugins/mpeg/stream_headers.h"
#include "plugins/mpeg/vlc_table.h"

namespace velmora::formats::mpeg {

class PictureDecoder {
 public:
  // Prepares for the slices of a picture. For a second field, current already holds
  // the first field. forward and backward are the reference frames (either may be a
  // grey frame when the stream gave none yet).
  void BeginPicture(const SequenceState& sequence, const PictureHeader& picture, bool secondField,
                    FrameBuffer* current, FrameBuffer* forward, FrameBuffer* backward);

  // Decodes one slice from the bytes after its start code. False when the slice is
  // damaged; what it decoded before the damage stays in the picture.
  bool DecodeSlice(int sliceCode, const uint8_t* data, size_t size);

 private:
  struct Motion {
    int flags = 0;             // kMbForward / kMbBackward
    int type = 0;              // motion type as coded (1 field, 2 frame or 16x8, 3 dual prime)
    int vector[2][2][2] = {};  // [first/second][forward/backward][horizontal/vertical]
    int fieldSelect[2][2] = {};
    int dualPrime[2] = {};  // differential vector of a dual-prime prediction
  };

  bool DecodeMacroblock(int address, bool& ok);
  bool DecodeMotionVectors(int direction, int vectorCount, bool fieldFormat, bool dualPrime);
  bool DecodeVector(int r, int s, bool halveVertical, bool dualPrime);
  int DecodeComponent(int fCode, int prediction, bool& ok);
  void SkipMacroblock(int address);
  void Predict(int mbX, int mbY, const Motion& motion);
  void PredictComponent(int component, int mbX, int mbY, const Motion& motion);
  void PredictDualPrime(int component, int mbX, int mbY, const Motion& motion);
  FrameBuffer* ReferenceFor(int direction, int fieldSelect);
  // `last` receives the scan position of the last coefficient.
  enum class CoefficientRead { kCoefficient, kEndOfBlock, kInvalid };
  CoefficientRead ReadTableCoefficient(BitReader& bits, const VlcTable& table, int& run,
                                       int& level);
  // The run/level pairs of a block from scan position `first` to its end of block,
  // dequantised into `block`; `sum` gathers the values for the mismatch control.
  template <bool kIntra>
  bool DecodeCoefficients(BitReader& bits, int component, int first, int16_t* block, int& sum,
                          int& last);
  bool DecodeIntraBlock(int component, int16_t* block, int& last);
  bool DecodeNonIntraBlock(int component, int16_t* block, int& last);
  void PutBlock(int block, int mbX, int mbY, bool fieldDct, bool intra, int16_t* coefficients,
                bool dcOnly);
  void ResetDcPredictors();
  void ResetVectorPredictors();

  SequenceState sequence_;
  PictureHeader picture_;
  bool secondField_ = false;
  FrameBuffer* current_ = nullptr;
  FrameBuffer* forward_ = nullptr;
  FrameBuffer* backward_ = nullptr;

  PlaneView target_[3];  // the frame, or the field being decoded
  int mbWidth_ = 0;
  int mbHeight_ = 0;  // in this picture (half the frame's for a field)
  int blockCount_ = 6;
  int chromaShiftX_ = 1;
  int chromaShiftY_ = 1;
  // Scan position -> where the block holds the coefficient (the inverse transform's
  // own order).
  uint8_t scan_[64] = {};
  // Quantiser weights in scan order: [intra, non-intra][luma, chroma].
  uint8_t weights_[2][2][64] = {};

  BitReader bits_;
  int quantiserScale_ = 0;
  int dcPredictor_[3] = {};
  int vectorPredictor_[2][2][2] = {};  // [r][s][t]
  int fieldSelect_[2][2] = {};         // [r][s]
  int dualPrimeVector_[2] = {};
  Motion previous_;
  bool previousIntra_ = true;
};

}  // namespace velmora::formats::mpeg
