#include "plugins/mpeg/colour_conversion.h"

#include <algorithm>
#include <cstddef>

namespace velmora::mpeg {

namespace {

// Six taps out of 256 at the given row offsets, edge rows repeated.
struct Filter {
  int offsets[6];
  int taps[6];
};

// Progressive 4:2:0: even and odd output rows around source row j.
constexpr Filter kProgressiveEven = {{-3, -2, -1, 0, 1, 2}, {3, -16, 67, 227, -32, 7}};
constexpr Filter kProgressiveOdd = {{3, 2, 1, 0, -1, -2}, {3, -16, 67, 227, -32, 7}};
// Interlaced 4:2:0, within a field: the top field's chroma lies a quarter of a field
// line below its luma, the bottom field's three quarters.
constexpr Filter kTopEven = {{-3, -2, -1, 0, 1, 2}, {1, -7, 30, 248, -21, 5}};
constexpr Filter kTopOdd = {{-2, -1, 0, 1, 2, 3}, {7, -35, 194, 110, -24, 4}};
constexpr Filter kBottomEven = {{-3, -2, -1, 0, 1, 2}, {4, -24, 110, 194, -35, 7}};
constexpr Filter kBottomOdd = {{-2, -1, 0, 1, 2, 3}, {5, -21, 248, 30, -7, 1}};

// Output row = filter over rows of `rows` (count of them, `step` apart from base).
void FilterRow(const uint8_t* base, int stride, int count, int j, const Filter& f, int width,
               uint8_t* out) {
  const uint8_t* r[6];
  for (int k = 0; k < 6; ++k) {
    const int row = std::clamp(j + f.offsets[k], 0, count - 1);
    r[k] = base + static_cast<std::ptrdiff_t>(row) * stride;
  }
  for (int i = 0; i < width; ++i) {
    const int sum = f.taps[0] * r[0][i] + f.taps[1] * r[1][i] + f.taps[2] * r[2][i] +
                    f.taps[3] * r[3][i] + f.taps[4] * r[4][i] + f.taps[5] * r[5][i];
    out[i] = ToByte((sum + 128) >> 8);
  }
}

}  // namespace

void UpsampleChromaRows(const uint8_t* source, int stride, int width, int height, bool interlaced,
                        uint8_t* destination) {
  if (!interlaced) {
    for (int j = 0; j < height; ++j) {
      FilterRow(source, stride, height, j, kProgressiveEven, width,
                destination + static_cast<std::ptrdiff_t>(2 * j) * width);
      FilterRow(source, stride, height, j, kProgressiveOdd, width,
                destination + static_cast<std::ptrdiff_t>(2 * j + 1) * width);
    }
    return;
  }
  // Field rows: the top field is rows 0, 2, 4 ... of the plane, the bottom 1, 3, 5 ...
  for (int parity = 0; parity < 2; ++parity) {
    const uint8_t* field = source + static_cast<std::ptrdiff_t>(parity) * stride;
    const int count = (height - parity + 1) / 2;
    if (count <= 0) continue;
    const Filter& even = parity == 0 ? kTopEven : kBottomEven;
    const Filter& odd = parity == 0 ? kTopOdd : kBottomOdd;
    for (int k = 0; k < count; ++k) {
      // Field output rows 2k and 2k+1 are frame rows 4k + parity and 4k + 2 + parity.
      const int first = 4 * k + parity;
      if (first < 2 * height) {
        FilterRow(field, 2 * stride, count, k, even, width,
                  destination + static_cast<std::ptrdiff_t>(first) * width);
      }
      if (first + 2 < 2 * height) {
        FilterRow(field, 2 * stride, count, k, odd, width,
                  destination + static_cast<std::ptrdiff_t>(first + 2) * width);
      }
    }
  }
}

void UpsampleChromaColumns(const uint8_t* source, int width, int height, bool mpeg2,
                           uint8_t* destination) {
  const int last = width - 1;
  auto at = [&](const uint8_t* row, int i) { return row[std::clamp(i, 0, last)]; };
  for (int j = 0; j < height; ++j) {
    const uint8_t* s = source + static_cast<std::ptrdiff_t>(j) * width;
    uint8_t* d = destination + static_cast<std::ptrdiff_t>(j) * 2 * width;
    // Interior samples need no edge clamping.
    const int lo = 3;
    const int hi = width - 3;
    auto one = [&](int i, bool clamped) {
      int s0, s1, s2, s3, s4, s5, s6;  // s[i-3] .. s[i+3]
      if (clamped) {
        s0 = at(s, i - 3), s1 = at(s, i - 2), s2 = at(s, i - 1), s3 = at(s, i);
        s4 = at(s, i + 1), s5 = at(s, i + 2), s6 = at(s, i + 3);
      } else {
        s0 = s[i - 3], s1 = s[i - 2], s2 = s[i - 1], s3 = s[i];
        s4 = s[i + 1], s5 = s[i + 2], s6 = s[i + 3];
      }
      if (mpeg2) {
        d[2 * i] = static_cast<uint8_t>(s3);
        d[2 * i + 1] = ToByte((21 * (s1 + s6) - 52 * (s2 + s5) + 159 * (s3 + s4) + 128) >> 8);
      } else {
        d[2 * i] = ToByte((5 * s0 - 21 * s1 + 70 * s2 + 228 * s3 - 37 * s4 + 11 * s5 + 128) >> 8);
        d[2 * i + 1] =
            ToByte((5 * s6 - 21 * s5 + 70 * s4 + 228 * s3 - 37 * s2 + 11 * s1 + 128) >> 8);
      }
    };
    for (int i = 0; i < std::min(lo, width); ++i) one(i, true);
    for (int i = lo; i < hi; ++i) one(i, false);
    for (int i = std::max(lo, hi); i < width; ++i) one(i, true);
  }
}

ColourMatrix ColourMatrixOfCode(int code) {
  static const ColourMatrix kRows[8] = {
      {117504, 138453, 13954, 34903}, {117504, 138453, 13954, 34903},
      {104597, 132201, 25675, 53279}, {104597, 132201, 25675, 53279},
      {104448, 132798, 24759, 53109}, {104597, 132201, 25675, 53279},
      {104597, 132201, 25675, 53279}, {117579, 136230, 16907, 35559}};
  if (code < 0 || code > 7) code = 5;
  return kRows[code];
}

void ColourConverter::Convert(FrameBuffer& frame, ChromaFormat format, bool mpeg2,
                              int matrixCoefficients, int width, int height, uint8_t* red,
                              uint8_t* green, uint8_t* blue) {
  const PlaneView luma = frame.Plane(0);
  const uint8_t* chroma[2];
  for (int c = 0; c < 2; ++c) {
    const PlaneView plane = frame.Plane(1 + c);
    const uint8_t* rows = plane.data;
    int rowsWidth = plane.width;
    const int fullHeight = luma.height;
    if (format == ChromaFormat::k420) {
      rows_[c].resize(static_cast<size_t>(plane.width) * fullHeight);
      UpsampleChromaRows(plane.data, plane.stride, plane.width, plane.height, !frame.progressive,
                         rows_[c].data());
      rows = rows_[c].data();
    }
    if (format != ChromaFormat::k444) {
      full_[c].resize(static_cast<size_t>(luma.width) * fullHeight);
      UpsampleChromaColumns(rows, rowsWidth, fullHeight, mpeg2, full_[c].data());
      chroma[c] = full_[c].data();
    } else {
      chroma[c] = rows;
    }
  }
  const ColourMatrix m = ColourMatrixOfCode(matrixCoefficients);
  for (int j = 0; j < height; ++j) {
    const uint8_t* y = luma.data + static_cast<std::ptrdiff_t>(j) * luma.stride;
    const uint8_t* cb = chroma[0] + static_cast<std::ptrdiff_t>(j) * luma.width;
    const uint8_t* cr = chroma[1] + static_cast<std::ptrdiff_t>(j) * luma.width;
    uint8_t* r = red + static_cast<std::ptrdiff_t>(j) * width;
    uint8_t* g = green + static_cast<std::ptrdiff_t>(j) * width;
    uint8_t* b = blue + static_cast<std::ptrdiff_t>(j) * width;
    for (int i = 0; i < width; ++i) ConvertPixel(y[i], cb[i], cr[i], m, r[i], g[i], b[i]);
  }
}

}  // namespace velmora::mpeg
