// One decoded frame: Y, Cb and Cr planes of the coded size (whole macroblocks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::formats::mpeg {

enum class ChromaFormat { k420 = 1, k422 = 2, k444 = 3 };

enum PictureType { kPictureI = 1, kPictureP = 2, kPictureB = 3, kPictureD = 4 };

// A window on a plane: a whole frame, or one field of it (every second row).
struct PlaneView {
  uint8_t* data = nullptr;
  int stride = 0;
  int width = 0;
  int height = 0;

  PlaneView Field(int parity) const {
    return {data + parity * stride, stride * 2, width, height / 2};
  }
};

class FrameBuffer {
 public:
  // Sizes in luma samples, multiples of 16. Sets every sample to mid grey.
  void Allocate(int width, int height, ChromaFormat format);

  PlaneView Plane(int component) {
    return {planes_[component].data(), strides_[component], widths_[component],
            heights_[component]};
  }
  int width() const { return widths_[0]; }
  int height() const { return heights_[0]; }

  // What the stream says about the picture it holds.
  int64_t number = -1;
  int type = 0;
  bool progressive = true;  // false for interlaced frames and field pictures

 private:
  std::vector<uint8_t> planes_[3];
  int strides_[3] = {};
  int widths_[3] = {};
  int heights_[3] = {};
};

}  // namespace velmora::formats::mpeg
