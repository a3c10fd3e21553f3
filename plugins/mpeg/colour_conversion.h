// From decoded Y, Cb, Cr planes to red, green and blue planes: chroma filtered up to
// full resolution, then the matrix of the stream's colour description.
#pragma once

#include <cstdint>
#include <vector>

#include "plugins/mpeg/frame_buffer.h"

namespace velmora::mpeg {

// Doubles the rows of a 4:2:0 chroma plane (width x height samples, rows stride apart)
// into destination (width x 2*height). Progressive frames filter the plane as one;
// interlaced frames filter each field within itself.
void UpsampleChromaRows(const uint8_t* source, int stride, int width, int height, bool interlaced,
                        uint8_t* destination);

// Doubles the columns of a chroma plane (width x height, tightly packed) into
// destination (2*width x height). MPEG-1 chroma lies between luma samples, MPEG-2
// chroma on the left luma sample of each pair.
void UpsampleChromaColumns(const uint8_t* source, int width, int height, bool mpeg2,
                           uint8_t* destination);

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
  // Chroma at 4:2:2 and at 4:4:4; grown when a larger picture needs them.
  std::vector<uint8_t> rows_[2];
  std::vector<uint8_t> full_[2];
};

}  // namespace velmora::mpeg
