#include "plugins/mpeg/colour_conversion.h"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstddef>
#include <cstring>

#include "plugins/mpeg/simd_dispatch.h"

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
VELMORA_MPEG_HOT void FilterRow(const uint8_t* base, int stride, int count, int j, const Filter& f,
                                int width, uint8_t* out) {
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
  // Output frame row r belongs to field r % 2, of which it is row r / 2: the even and
  // odd rows of each field come from its source row r / 4.
  for (int r = 0; r < 2 * height; ++r) {
    const int parity = r & 1;
    const int count = std::max(1, (height - parity + 1) / 2);
    const uint8_t* field = source + static_cast<std::ptrdiff_t>(parity && height > 1) * stride;
    const int q = r >> 1;
    const Filter& filter =
        (q & 1) ? (parity ? kBottomOdd : kTopOdd) : (parity ? kBottomEven : kTopEven);
    FilterRow(field, 2 * stride, count, q >> 1, filter, width,
              destination + static_cast<std::ptrdiff_t>(r) * width);
  }
}

namespace {

// One row; p holds the row with three edge samples repeated on each side.
VELMORA_MPEG_HOT void UpsampleRow(const uint8_t* p, int width, bool mpeg2, uint8_t* d) {
  if (mpeg2) {
    for (int i = 0; i < width; ++i) {
      d[2 * i] = p[i + 3];
      d[2 * i + 1] = ToByte((21 * (p[i + 1] + p[i + 6]) - 52 * (p[i + 2] + p[i + 5]) +
                             159 * (p[i + 3] + p[i + 4]) + 128) >>
                            8);
    }
  } else {
    for (int i = 0; i < width; ++i) {
      d[2 * i] = ToByte((5 * p[i] - 21 * p[i + 1] + 70 * p[i + 2] + 228 * p[i + 3] - 37 * p[i + 4] +
                         11 * p[i + 5] + 128) >>
                        8);
      d[2 * i + 1] = ToByte((5 * p[i + 6] - 21 * p[i + 5] + 70 * p[i + 4] + 228 * p[i + 3] -
                             37 * p[i + 2] + 11 * p[i + 1] + 128) >>
                            8);
    }
  }
}

}  // namespace

void UpsampleChromaColumns(const uint8_t* source, int width, int height, bool mpeg2,
                           uint8_t* destination) {
  if (width <= 0) return;
  std::vector<uint8_t> padded(static_cast<size_t>(width) + 6);
  for (int j = 0; j < height; ++j) {
    const uint8_t* s = source + static_cast<std::ptrdiff_t>(j) * width;
    std::memset(padded.data(), s[0], 3);
    std::memcpy(padded.data() + 3, s, static_cast<size_t>(width));
    std::memset(padded.data() + 3 + width, s[width - 1], 3);
    UpsampleRow(padded.data(), width, mpeg2,
                destination + static_cast<std::ptrdiff_t>(j) * 2 * width);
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

namespace {

// One row of planes from one row of luma and full-resolution chroma.
void ConvertRowPlain(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, ColourMatrix m,
                     int width, uint8_t* red, uint8_t* green, uint8_t* blue) {
  for (int i = 0; i < width; ++i) ConvertPixel(y[i], cb[i], cr[i], m, red[i], green[i], blue[i]);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i LoadEight(const uint8_t* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// Limits eight values to 0..255 and stores them as bytes.
__attribute__((target("avx2"))) inline void StoreEight(uint8_t* p, __m256i v) {
  v = _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
  v = _mm256_packus_epi32(v, v);
  v = _mm256_packus_epi16(v, v);
  v = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
}

// The same, eight pixels at a time; every step is the plain one's integer arithmetic.
__attribute__((target("avx2"))) void ConvertRowAvx2(const uint8_t* y, const uint8_t* cb,
                                                    const uint8_t* cr, ColourMatrix m, int width,
                                                    uint8_t* red, uint8_t* green, uint8_t* blue) {
  const __m256i scale = _mm256_set1_epi32(76309);
  const __m256i crv = _mm256_set1_epi32(m.crv);
  const __m256i cbu = _mm256_set1_epi32(m.cbu);
  const __m256i cgu = _mm256_set1_epi32(m.cgu);
  const __m256i cgv = _mm256_set1_epi32(m.cgv);
  const __m256i sixteen = _mm256_set1_epi32(16);
  const __m256i half = _mm256_set1_epi32(32768);
  const __m256i mid = _mm256_set1_epi32(128);
  int i = 0;
  for (; i + 8 <= width; i += 8) {
    const __m256i luma = _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_sub_epi32(LoadEight(y + i), sixteen), scale), half);
    const __m256i u = _mm256_sub_epi32(LoadEight(cb + i), mid);
    const __m256i v = _mm256_sub_epi32(LoadEight(cr + i), mid);
    StoreEight(red + i, _mm256_srai_epi32(_mm256_add_epi32(luma, _mm256_mullo_epi32(crv, v)), 16));
    StoreEight(green + i, _mm256_srai_epi32(
                              _mm256_sub_epi32(_mm256_sub_epi32(luma, _mm256_mullo_epi32(cgu, u)),
                                               _mm256_mullo_epi32(cgv, v)),
                              16));
    StoreEight(blue + i, _mm256_srai_epi32(_mm256_add_epi32(luma, _mm256_mullo_epi32(cbu, u)), 16));
  }
  ConvertRowPlain(y + i, cb + i, cr + i, m, width - i, red + i, green + i, blue + i);
}
#endif

void ConvertRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, ColourMatrix m, int width,
                uint8_t* red, uint8_t* green, uint8_t* blue) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return ConvertRowAvx2(y, cb, cr, m, width, red, green, blue);
#endif
  ConvertRowPlain(y, cb, cr, m, width, red, green, blue);
}

}  // namespace

void ColourConverter::Convert(FrameBuffer& frame, ChromaFormat format, bool mpeg2,
                              int matrixCoefficients, int width, int height, uint8_t* red,
                              uint8_t* green, uint8_t* blue) {
  const PlaneView luma = frame.Plane(0);
  // The planes themselves say how the chroma is sampled.
  const PlaneView cb = frame.Plane(1);
  format = cb.width == luma.width     ? ChromaFormat::k444
           : cb.height == luma.height ? ChromaFormat::k422
                                      : ChromaFormat::k420;
  width = std::min(width, luma.width);
  height = std::min(height, luma.height);
  const uint8_t* chroma[2];
  for (int c = 0; c < 2; ++c) {
    const PlaneView plane = frame.Plane(1 + c);
    const uint8_t* rows = plane.data;
    const int fullHeight = luma.height;
    if (format == ChromaFormat::k420) {
      rows_[c].resize(static_cast<size_t>(plane.width) * fullHeight);
      UpsampleChromaRows(plane.data, plane.stride, plane.width, plane.height, !frame.progressive,
                         rows_[c].data());
      rows = rows_[c].data();
    }
    if (format != ChromaFormat::k444) {
      full_[c].resize(static_cast<size_t>(luma.width) * fullHeight);
      UpsampleChromaColumns(rows, plane.width, fullHeight, mpeg2, full_[c].data());
      chroma[c] = full_[c].data();
    } else {
      chroma[c] = rows;
    }
  }
  const ColourMatrix m = ColourMatrixOfCode(matrixCoefficients);
  for (int j = 0; j < height; ++j) {
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(j) * luma.width;
    ConvertRow(luma.data + static_cast<std::ptrdiff_t>(j) * luma.stride, chroma[0] + row,
               chroma[1] + row, m, width, red + static_cast<std::ptrdiff_t>(j) * width,
               green + static_cast<std::ptrdiff_t>(j) * width,
               blue + static_cast<std::ptrdiff_t>(j) * width);
  }
}

}  // namespace velmora::mpeg
