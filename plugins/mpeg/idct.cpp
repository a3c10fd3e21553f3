#include "plugins/mpeg/idct.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::mpeg {

namespace {

// 2048 * sqrt(2) * cos(k * pi / 16).
constexpr int kW1 = 2841;
constexpr int kW2 = 2676;
constexpr int kW3 = 2408;
constexpr int kW5 = 1609;
constexpr int kW6 = 1108;
constexpr int kW7 = 565;

// (181 * v + 128) >> 8, wrapping like the 32-bit hardware it was made for: only
// coefficients no encoder writes come near the limit.
inline int Scale181(int v) { return static_cast<int>(181u * static_cast<uint32_t>(v) + 128u) >> 8; }

inline int16_t Limit(int value) {
  return static_cast<int16_t>(value < -256 ? -256 : (value > 255 ? 255 : value));
}

void Row(int16_t* b) {
  int x1 = b[4] * 2048;
  int x2 = b[6];
  int x3 = b[2];
  int x4 = b[1];
  int x5 = b[7];
  int x6 = b[5];
  int x7 = b[3];
  if (!(x1 | x2 | x3 | x4 | x5 | x6 | x7)) {
    const int16_t dc = static_cast<int16_t>(b[0] * 8);
    for (int i = 0; i < 8; ++i) b[i] = dc;
    return;
  }
  int x0 = b[0] * 2048 + 128;

  int x8 = kW7 * (x4 + x5);
  x4 = x8 + (kW1 - kW7) * x4;
  x5 = x8 - (kW1 + kW7) * x5;
  x8 = kW3 * (x6 + x7);
  x6 = x8 - (kW3 - kW5) * x6;
  x7 = x8 - (kW3 + kW5) * x7;

  x8 = x0 + x1;
  x0 -= x1;
  x1 = kW6 * (x3 + x2);
  x2 = x1 - (kW2 + kW6) * x2;
  x3 = x1 + (kW2 - kW6) * x3;
  x1 = x4 + x6;
  x4 -= x6;
  x6 = x5 + x7;
  x5 -= x7;

  x7 = x8 + x3;
  x8 -= x3;
  x3 = x0 + x2;
  x0 -= x2;
  x2 = Scale181(x4 + x5);
  x4 = Scale181(x4 - x5);

  b[0] = static_cast<int16_t>((x7 + x1) >> 8);
  b[1] = static_cast<int16_t>((x3 + x2) >> 8);
  b[2] = static_cast<int16_t>((x0 + x4) >> 8);
  b[3] = static_cast<int16_t>((x8 + x6) >> 8);
  b[4] = static_cast<int16_t>((x8 - x6) >> 8);
  b[5] = static_cast<int16_t>((x0 - x4) >> 8);
  b[6] = static_cast<int16_t>((x3 - x2) >> 8);
  b[7] = static_cast<int16_t>((x7 - x1) >> 8);
}

void Column(int16_t* b) {
  int x1 = b[8 * 4] * 256;
  int x2 = b[8 * 6];
  int x3 = b[8 * 2];
  int x4 = b[8 * 1];
  int x5 = b[8 * 7];
  int x6 = b[8 * 5];
  int x7 = b[8 * 3];
  if (!(x1 | x2 | x3 | x4 | x5 | x6 | x7)) {
    const int16_t value = Limit((b[0] + 32) >> 6);
    for (int i = 0; i < 8; ++i) b[8 * i] = value;
    return;
  }
  int x0 = b[0] * 256 + 8192;

  int x8 = kW7 * (x4 + x5) + 4;
  x4 = (x8 + (kW1 - kW7) * x4) >> 3;
  x5 = (x8 - (kW1 + kW7) * x5) >> 3;
  x8 = kW3 * (x6 + x7) + 4;
  x6 = (x8 - (kW3 - kW5) * x6) >> 3;
  x7 = (x8 - (kW3 + kW5) * x7) >> 3;

  x8 = x0 + x1;
  x0 -= x1;
  x1 = kW6 * (x3 + x2) + 4;
  x2 = (x1 - (kW2 + kW6) * x2) >> 3;
  x3 = (x1 + (kW2 - kW6) * x3) >> 3;
  x1 = x4 + x6;
  x4 -= x6;
  x6 = x5 + x7;
  x5 -= x7;

  x7 = x8 + x3;
  x8 -= x3;
  x3 = x0 + x2;
  x0 -= x2;
  x2 = Scale181(x4 + x5);
  x4 = Scale181(x4 - x5);

  b[8 * 0] = Limit((x7 + x1) >> 14);
  b[8 * 1] = Limit((x3 + x2) >> 14);
  b[8 * 2] = Limit((x0 + x4) >> 14);
  b[8 * 3] = Limit((x8 + x6) >> 14);
  b[8 * 4] = Limit((x8 - x6) >> 14);
  b[8 * 5] = Limit((x0 - x4) >> 14);
  b[8 * 6] = Limit((x3 - x2) >> 14);
  b[8 * 7] = Limit((x7 - x1) >> 14);
}

#if defined(__SSE2__)

// Eight lanes of 16-bit inputs, two registers of four 32-bit lanes in the middle.
struct Wide {
  __m128i low, high;
};

// a * p + b * q in every lane, exactly: pmaddwd on interleaved pairs.
inline Wide MultiplyPairs(__m128i a, __m128i b, int p, int q) {
  const __m128i weights =
      _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(q) << 16) | (p & 0xFFFF)));
  return {_mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights),
          _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights)};
}
inline Wide operator+(Wide a, Wide b) {
  return {_mm_add_epi32(a.low, b.low), _mm_add_epi32(a.high, b.high)};
}
inline Wide operator-(Wide a, Wide b) {
  return {_mm_sub_epi32(a.low, b.low), _mm_sub_epi32(a.high, b.high)};
}
inline Wide AddConstant(Wide a, int c) {
  const __m128i k = _mm_set1_epi32(c);
  return {_mm_add_epi32(a.low, k), _mm_add_epi32(a.high, k)};
}
template <int kShift>
inline Wide ShiftRight(Wide a) {
  return {_mm_srai_epi32(a.low, kShift), _mm_srai_epi32(a.high, kShift)};
}
// (181 * v + 128) >> 8 with the product wrapping at 32 bits, as the plain form does;
// 181 = 128 + 32 + 16 + 4 + 1.
inline __m128i Scale181(__m128i v) {
  __m128i p = _mm_add_epi32(_mm_slli_epi32(v, 7), _mm_slli_epi32(v, 5));
  p = _mm_add_epi32(p, _mm_add_epi32(_mm_slli_epi32(v, 4), _mm_slli_epi32(v, 2)));
  p = _mm_add_epi32(p, _mm_add_epi32(v, _mm_set1_epi32(128)));
  return _mm_srai_epi32(p, 8);
}
inline Wide Scale181(Wide a) { return {Scale181(a.low), Scale181(a.high)}; }
// Keeps the low 16 bits of each lane, as a cast to int16_t does.
inline __m128i Truncate16(Wide a) {
  return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a.low, 16), 16),
                         _mm_srai_epi32(_mm_slli_epi32(a.high, 16), 16));
}
inline __m128i Saturate16(Wide a) { return _mm_packs_epi32(a.low, a.high); }

// One pass over eight lanes; c[k] holds coefficient k of each lane. The products
// W7 * (x4 + x5) + (W1 - W7) * x4 and the like of the plain form are formed as
// W1 * x4 + W7 * x5: the same sums, so the results agree to the bit.
// Rows: first scale 2048 with 128 added, outputs shifted by 8 and kept to 16 bits.
// Columns: first scale 256 with 8192 added, products with 4 added and shifted by 3,
// outputs shifted by 14 (saturated to 16 bits, which every caller then limits).
template <bool kColumns>
inline void Pass(const __m128i c[8], __m128i out[8]) {
  constexpr int kFirst = kColumns ? 256 : 2048;
  constexpr int kRound = kColumns ? 4 : 0;
  constexpr int kShift = kColumns ? 3 : 0;
  auto scaled = [](Wide w) { return ShiftRight<kShift>(AddConstant(w, kRound)); };
  Wide x8 = AddConstant(MultiplyPairs(c[0], c[4], kFirst, kFirst), kColumns ? 8192 : 128);
  Wide x0 = AddConstant(MultiplyPairs(c[0], c[4], kFirst, -kFirst), kColumns ? 8192 : 128);
  Wide x4 = scaled(MultiplyPairs(c[1], c[7], kW1, kW7));
  Wide x5 = scaled(MultiplyPairs(c[1], c[7], kW7, -kW1));
  Wide x6 = scaled(MultiplyPairs(c[5], c[3], kW5, kW3));
  Wide x7 = scaled(MultiplyPairs(c[5], c[3], kW3, -kW5));
  Wide x2 = scaled(MultiplyPairs(c[2], c[6], kW6, -kW2));
  Wide x3 = scaled(MultiplyPairs(c[2], c[6], kW2, kW6));
  Wide x1 = x4 + x6;
  x4 = x4 - x6;
  x6 = x5 + x7;
  x5 = x5 - x7;
  x7 = x8 + x3;
  x8 = x8 - x3;
  x3 = x0 + x2;
  x0 = x0 - x2;
  x2 = Scale181(x4 + x5);
  x4 = Scale181(x4 - x5);
  constexpr int kOutShift = kColumns ? 14 : 8;
  auto finish = [](Wide w) {
    const Wide shifted = ShiftRight<kOutShift>(w);
    return kColumns ? Saturate16(shifted) : Truncate16(shifted);
  };
  out[0] = finish(x7 + x1);
  out[1] = finish(x3 + x2);
  out[2] = finish(x0 + x4);
  out[3] = finish(x8 + x6);
  out[4] = finish(x8 - x6);
  out[5] = finish(x0 - x4);
  out[6] = finish(x3 - x2);
  out[7] = finish(x7 - x1);
}

inline void Transpose(__m128i r[8]) {
  const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]);
  const __m128i a1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]);
  const __m128i a3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]);
  const __m128i a5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]);
  const __m128i a7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2);
  const __m128i b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3);
  const __m128i b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6);
  const __m128i b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7);
  const __m128i b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4);
  r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5);
  r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6);
  r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7);
  r[7] = _mm_unpackhi_epi64(b3, b7);
}

// Transposed coefficients in, the eight rows of samples out (saturated to 16 bits,
// not yet limited). Skipping rows or columns without AC terms, as the plain form
// does, gives the same results as computing them, so both agree to the bit.
inline void TransformToRows(const int16_t* transposed, __m128i rows[8]) {
  __m128i v[8];
  for (int k = 0; k < 8; ++k) {
    v[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(transposed) + k);
  }
  __m128i rowOutputs[8];
  Pass<false>(v, rowOutputs);  // rowOutputs[k]: output k of each row
  Transpose(rowOutputs);       // now row m of the row outputs
  Pass<true>(rowOutputs, rows);
}

#endif  // __SSE2__

}  // namespace

void InverseTransformRowsThenColumns(int16_t block[64]) {
  for (int i = 0; i < 8; ++i) Row(block + 8 * i);
  for (int i = 0; i < 8; ++i) Column(block + i);
}

#if defined(__SSE2__)

void InverseTransform(int16_t block[64]) {
  alignas(16) int16_t transposed[64];
  for (int i = 0; i < 64; ++i) transposed[TransposedIndex(i)] = block[i];
  __m128i rows[8];
  TransformToRows(transposed, rows);
  for (int m = 0; m < 8; ++m) {
    const __m128i limited =
        _mm_min_epi16(_mm_max_epi16(rows[m], _mm_set1_epi16(-256)), _mm_set1_epi16(255));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block) + m, limited);
  }
}

// Limiting to -256..255 first would change nothing here: any sample outside that
// range clamps to the same end of 0..255 either way.
void InverseTransformPut(const int16_t transposed[64], uint8_t* destination, ptrdiff_t stride) {
  __m128i rows[8];
  TransformToRows(transposed, rows);
  for (int m = 0; m < 8; m += 2) {
    const __m128i bytes = _mm_packus_epi16(rows[m], rows[m + 1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(destination), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(destination + stride), _mm_srli_si128(bytes, 8));
    destination += 2 * stride;
  }
}

void InverseTransformAdd(const int16_t transposed[64], uint8_t* destination, ptrdiff_t stride) {
  __m128i rows[8];
  TransformToRows(transposed, rows);
  const __m128i zero = _mm_setzero_si128();
  for (int m = 0; m < 8; ++m, destination += stride) {
    const __m128i old =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(destination)), zero);
    const __m128i sum = _mm_adds_epi16(old, rows[m]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(destination), _mm_packus_epi16(sum, sum));
  }
}

#else

void InverseTransform(int16_t block[64]) { InverseTransformRowsThenColumns(block); }

namespace {
void ToRaster(const int16_t* transposed, int16_t* block) {
  for (int i = 0; i < 64; ++i) block[i] = transposed[TransposedIndex(i)];
  InverseTransformRowsThenColumns(block);
}
inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
}  // namespace

void InverseTransformPut(const int16_t transposed[64], uint8_t* destination, ptrdiff_t stride) {
  int16_t block[64];
  ToRaster(transposed, block);
  for (int j = 0; j < 8; ++j, destination += stride) {
    for (int i = 0; i < 8; ++i) destination[i] = Clamp255(block[j * 8 + i]);
  }
}

void InverseTransformAdd(const int16_t transposed[64], uint8_t* destination, ptrdiff_t stride) {
  int16_t block[64];
  ToRaster(transposed, block);
  for (int j = 0; j < 8; ++j, destination += stride) {
    for (int i = 0; i < 8; ++i) destination[i] = Clamp255(destination[i] + block[j * 8 + i]);
  }
}

#endif

}  // namespace velmora::mpeg
