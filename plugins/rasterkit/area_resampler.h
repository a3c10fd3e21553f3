// The area-average resampler: each destination pixel averages the block of source pixels
// that falls on it, or repeats the nearest source pixel when nothing shrinks.
#pragma once

#include <cstdint>
#include <memory>

#include "host/abi/dib_image.h"

namespace velmora::rasterkit {

// One destination column (or row): the source columns it covers.
struct SourceRun {
  int32_t first;
  int32_t count;
};

// Fills `table` (destinationSize entries; both sizes at least 1). A reduction splits the
// source into runs of consecutive indices by an integer error walk; an enlargement or an
// equal size maps entry k to source index trunc(k × ratio) with the ratio in single
// precision.
void BuildRunTable(int32_t sourceSize, int32_t destinationSize, SourceRun* table);

// Bare pixel arrays; 24-bit rows are padded to a multiple of four bytes.
void AreaResample32(uint32_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                    const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight);
void AreaResample24(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                    const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight);

void ResampleInto(const DibImage* image, DibImage* destination);
void ResampleInto24(const Image24* image, Image24* destination);
DibImage* ResizedCopy32(const DibImage* image, int32_t width, int32_t height, DibImage* target);
Image24* ResizedCopy24(const Image24* image, int32_t width, int32_t height);

// The area reduction of a picture whose rows arrive one at a time from the top, for
// readers that would otherwise hold a whole huge picture to make a small one: the
// destination ends up with exactly the bytes AreaResample32 gives for the whole
// picture, while only one row of column sums is kept. Only for reductions in height
// (every source row then belongs to exactly one destination row).
class StreamingAreaReducer32 {
 public:
  static bool Handles(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                      int32_t destinationHeight) {
    return sourceWidth > 0 && destinationWidth > 0 && destinationHeight > 0 &&
           destinationHeight < sourceHeight;
  }

  // `destination` holds destinationWidth x destinationHeight pixels, rows bottom-up.
  StreamingAreaReducer32(int32_t sourceWidth, int32_t sourceHeight, uint32_t* destination,
                         int32_t destinationWidth, int32_t destinationHeight);
  ~StreamingAreaReducer32();
  StreamingAreaReducer32(const StreamingAreaReducer32&) = delete;
  StreamingAreaReducer32& operator=(const StreamingAreaReducer32&) = delete;

  // The next source row from the top (sourceWidth pixels).
  void AddRow(const uint32_t* row);

 private:
  struct State;
  std::unique_ptr<State> state_;
  uint8_t* destination_;
  int64_t destinationStride_;
  int32_t sourceHeight_;
  int32_t received_ = 0;
  int32_t nextRow_;  // the destination row being summed, counting down
};

// Half width and half height (rounded down); each byte the sum of its 2 × 2 source bytes
// shifted right by 2. An odd last column or row is dropped.
DibImage* HalveInto(const DibImage* image, DibImage* target);

}  // namespace velmora::rasterkit
