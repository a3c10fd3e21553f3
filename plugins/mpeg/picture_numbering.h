// Numbers pictures in display order from the group-of-pictures time code and each
// picture's temporal reference, carrying the 10-bit reference past its range.
#pragma once

#include <cstdint>

#include "plugins/mpeg/stream_headers.h"

namespace velmora::formats::mpeg {

class PictureNumbering {
 public:
  void Reset() { *this = PictureNumbering{}; }
  void OnGroup(const GroupOfPictures& group, const SequenceState& sequence) {
    base_ = TimeCodeFrameNumber(group, sequence);
    wrap_ = 0;
    previous_ = -1;
    seenGroup_ = true;
  }
  // The number of a picture with this temporal reference.
  int64_t OnPicture(int temporalReference) {
    int64_t number = base_ + wrap_ + temporalReference;
    if (previous_ >= 0) {
      // Within a group the references only wrap upwards past 1023.
      while (number < previous_ - 512) {
        wrap_ += 1024;
        number += 1024;
      }
    }
    previous_ = number;
    return number;
  }
  bool seenGroup() const { return seenGroup_; }

 private:
  int64_t base_ = 0;
  int64_t wrap_ = 0;
  int64_t previous_ = -1;
  bool seenGroup_ = false;
};

}  // namespace velmora::formats::mpeg
