/*
 * Turns a decoded frame into red, green and blue planes one luma row at a time. For each chroma
 * plane, the row is used as is for 4:4:4. Otherwise it is brought to full height (filtered for
 * 4:2:0, copied for 4:2:2), padded at both ends and doubled in width in the scratch rows padded_
 * and full_, which are kept between calls. ConvertRow then combines the chroma with the luma row,
 * using an AVX2 path when the processor has it and ConvertPixel otherwise.
 */
#include "plugins/mpeg/colour_conversion.h"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstddef>
#include <cstring>

#include "plugins/mpeg/chroma_filters.h"

namespace velmora::formats::mpeg {

ColourMatrix ColourMatrixOfCode(int code) {
  static const ColourMatrix kRows[8] = {
      {117504, 138453, 13954, 34903}, {117504, 138453, 13954, 34903},
      {104597, 132201, 25675, 53279}, {104597, 132201, 25675, 53279},
      {104448, 132798, 24759, 53109}, {104597, 132201, 25675, 53279},
      {104597, 132201, 25675, 53279}, {117579, 136230, 16907, 35559}};
  // Negative codes fall back to row 5 as well, as do codes above 7.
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
// Zero-extends eight bytes into eight 32-bit lanes, so the arithmetic below works on the same
// int32 values as ConvertPixel.
__attribute__((target("avx2"))) inline __m256i LoadEight(const uint8_t* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// Sixteen values, as two vectors of eight, limited to 0..255 and stored as bytes: the
// saturating packs limit exactly as ToByte does.
__attribute__((target("avx2"))) inline void StoreSixteen(uint8_t* p, __m256i first,
                                                         __m256i second) {
  const __m256i words = _mm256_packs_epi32(first, second);  // 0-3 8-11 | 4-7 12-15
  // The 16-bit pack works within each 128-bit half, and the byte pack then gives 32-bit groups
  // 0-3, 8-11, 0-3, 8-11 | 4-7, 12-15, 4-7, 12-15; picking groups 0, 4, 1, 5 puts pixels 0-15 in
  // order in the low 16 bytes.
  const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words),
                                                    _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(bytes));
}

// The same, sixteen pixels at a time; every step is the plain one's integer arithmetic.
__attribute__((target("avx2"))) void ConvertRowAvx2(const uint8_t* y, const uint8_t* cb,
                                                    const uint8_t* cr, ColourMatrix m, int width,
                                                    uint8_t* red, uint8_t* green, uint8_t* blue) {
  const __m256i scale = _mm256_set1_epi32(76309);
  const __m256i crv = _mm256_set1_epi32(m.crv);
  const __m256i cbu = _mm256_set1_epi32(m.cbu);
  const __m256i cgu = _mm256_set1_epi32(m.cgu);
  const __m256i cgv = _mm256_set1_epi32(m.cgv);
  const __m256i sixteen = _mm256_set1_epi32(16);
  // Added to luma once rather than to each sum, which gives the same total as the + 32768 in
  // ConvertPixel before the shift.
  const __m256i half = _mm256_set1_epi32(32768);
  const __m256i mid = _mm256_set1_epi32(128);
  int i = 0;
  for (; i + 16 <= width; i += 16) {
    __m256i r[2], g[2], b[2];
    for (int k = 0; k < 2; ++k) {
      const int at = i + 8 * k;
      const __m256i luma = _mm256_add_epi32(
          _mm256_mullo_epi32(_mm256_sub_epi32(LoadEight(y + at), sixteen), scale), half);
      const __m256i u = _mm256_sub_epi32(LoadEight(cb + at), mid);
      const __m256i v = _mm256_sub_epi32(LoadEight(cr + at), mid);
      r[k] = _mm256_srai_epi32(_mm256_add_epi32(luma, _mm256_mullo_epi32(crv, v)), 16);
      g[k] = _mm256_srai_epi32(_mm256_sub_epi32(_mm256_sub_epi32(luma, _mm256_mullo_epi32(cgu, u)),
                                                _mm256_mullo_epi32(cgv, v)),
                               16);
      b[k] = _mm256_srai_epi32(_mm256_add_epi32(luma, _mm256_mullo_epi32(cbu, u)), 16);
    }
    StoreSixteen(red + i, r[0], r[1]);
    StoreSixteen(green + i, g[0], g[1]);
    StoreSixteen(blue + i, b[0], b[1]);
  }
  // Pixels after the last whole group of sixteen go through the plain loop: a width of 100 does 96
  // pixels above and 4 here.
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
  // The format argument is overwritten here: for example, luma 720x576 with Cb 360x288 gives
  // 4:2:0, and Cb 360x576 gives 4:2:2.
  format = cb.width == luma.width     ? ChromaFormat::k444
           : cb.height == luma.height ? ChromaFormat::k422
                                      : ChromaFormat::k420;
  width = std::min(width, luma.width);
  height = std::min(height, luma.height);
  // The caller may ask for more than the luma plane holds, since both sizes are clamped to it;
  // nothing is written when either size ends up zero or negative.
  if (width <= 0 || height <= 0) return;
  const int chromaWidth = cb.width;
  // Row by row, so that the filtered chroma is still in the cache when it is used.
  for (std::vector<uint8_t>& row : padded_) row.resize(static_cast<size_t>(chromaWidth) + 6);
  for (std::vector<uint8_t>& row : full_) row.resize(static_cast<size_t>(luma.width));
  const ColourMatrix m = ColourMatrixOfCode(matrixCoefficients);
  for (int j = 0; j < height; ++j) {
    const uint8_t* chroma[2];
    for (int c = 0; c < 2; ++c) {
      const PlaneView plane = frame.Plane(1 + c);
      if (format == ChromaFormat::k444) {
        chroma[c] = plane.data + static_cast<std::ptrdiff_t>(j) * plane.stride;
        continue;
      }
      uint8_t* padded = padded_[c].data();
      if (format == ChromaFormat::k420) {
        // FilterChromaRow gets the whole plane, luma row j and the interlace flag, and writes the
        // chroma row for that luma row after the three left spare slots.
        FilterChromaRow(plane.data, plane.stride, chromaWidth, plane.height, !frame.progressive,
                        j, padded + 3);
      } else {
        std::memcpy(padded + 3, plane.data + static_cast<std::ptrdiff_t>(j) * plane.stride,
                    static_cast<size_t>(chromaWidth));
      }
      // With chromaWidth 360, padded[0..2] take padded[3] and padded[363..365] take padded[362].
      std::memset(padded, padded[3], 3);
      std::memset(padded + 3 + chromaWidth, padded[2 + chromaWidth], 3);
      DoubleChromaRow(padded, chromaWidth, mpeg2, full_[c].data());
      chroma[c] = full_[c].data();
    }
    // Output rows are packed at the clamped width rather than the frame stride, so each output
    // plane needs width x height bytes.
    const std::ptrdiff_t out = static_cast<std::ptrdiff_t>(j) * width;
    ConvertRow(luma.data + static_cast<std::ptrdiff_t>(j) * luma.stride, chroma[0], chroma[1], m,
               width, red + out, green + out, blue + out);
  }
}

}  // namespace velmora::formats::mpeg
