// From decoded Y, Cb, Cr planes to red, green and blue planes: chroma filtered up to
// full resolution (chroma_filters.h), then the matrix of the stream's colour
// description.
#pragma once

#include <cstdint>
#include <vector>

#include "plugins/mpeg/frame_buffer.h"

namespace velmora::formats::mpeg {

// The coefficients (crv, cbu, cgu, cgv) of a matrix-coefficients code; codes past the
// table use row 5.
struct ColourMatrix {
  int32_t crv, cbu, cgu, cgv;
};
ColourMatrix ColourMatrixOfCode(int code);

inline uint8_t ToByte(int32_t value) {
  return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

inline void ConvertPixel(int luma, int cb, int cr, const ColourMatrix& m, uint8_t& red,
                         uint8_t& green, uint8_t& blue) {
  const int32_t y = 76309 * (luma - 16);
  const int32_t u = cb - 128;
  const int32_t v = cr - 128;
  red = ToByte((y + m.crv * v + 32768) >> 16);
  green = ToByte((y - m.cgu * u - m.cgv * v + 32768) >> 16);
  blue = ToByte((y + m.cbu * u + 32768) >> 16);
}

class ColourConverter {
 public:
  // Writes the top-left width x height pixels of frame as three planes, top row first.
  void Convert(FrameBuffer& frame, ChromaFormat format, bool mpeg2, int matrixCoefficients,
               int width, int height, uint8_t* red, uint8_t* green, uint8_t* blue);

 private:
  // One row of each chroma plane: at full height with its edge samples repeated
  // three times on each side, and at full resolution.
  std::vector<uint8_t> padded_[2];
  std::vector<uint8_t> full_[2];
};

}  // namespace velmora::formats::mpeg
