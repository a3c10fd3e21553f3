#include "plugins/mpeg/idct.h"

#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velmora::formats::mpeg {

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

// The plain transform in the decoder's coefficient order.
void ToRaster(const int16_t* coefficients, int16_t* block) {
  for (int i = 0; i < 64; ++i) block[i] = coefficients[CoefficientSlot(i)];
  InverseTransformRowsThenColumns(block);
}

inline uint8_t Clamp255(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

void PutPlain(const int16_t* coefficients, uint8_t* destination, ptrdiff_t stride) {
  int16_t block[64];
  ToRaster(coefficients, block);
  for (int j = 0; j < 8; ++j, destination += stride) {
    for (int i = 0; i < 8; ++i) destination[i] = Clamp255(block[j * 8 + i]);
  }
}

void AddPlain(const int16_t* coefficients, uint8_t* destination, ptrdiff_t stride) {
  int16_t block[64];
  ToRaster(coefficients, block);
  for (int j = 0; j < 8; ++j, destination += stride) {
    for (int i = 0; i < 8; ++i) destination[i] = Clamp255(destination[i] + block[j * 8 + i]);
  }
}

// The vector forms. Products such as W7 * (x4 + x5) + (W1 - W7) * x4 in the plain form
// are formed as W1 * x4 + W7 * x5 by one multiply-add of a pair: the same sums, so the
// results agree to the bit.
// Rows: first scale 2048 with 128 added, outputs shifted by 8 and kept to 16 bits.
// Columns: first scale 256 with 8192 added, products with 4 added and shifted by 3,
// outputs shifted by 14 (saturated to 16 bits: every caller limits them further, and
// samples outside -256..255 clamp to the same end of 0..255 either way).
// Pair weights: p times the first (lower) value of each pair plus q times the second.
inline int PairWeights(int p, int q) {
  return static_cast<int>((static_cast<uint32_t>(q) << 16) | (static_cast<uint32_t>(p) & 0xFFFF));
}

#if defined(__x86_64__)

namespace sse2 {

// Eight lanes as two registers of four 32-bit values.
struct Wide {
  __m128i low, high;
};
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
// group[0] holds the pairs of lanes 0-3, group[1] those of lanes 4-7.
inline Wide Products(const __m128i* group, int p, int q) {
  const __m128i w = _mm_set1_epi32(PairWeights(p, q));
  return {_mm_madd_epi16(group[0], w), _mm_madd_epi16(group[1], w)};
}

// One pass over eight lanes; groups holds the pairs (0, 4), (1, 7), (5, 3), (2, 6).
template <bool kColumns>
inline void Pass(const __m128i groups[8], Wide out[8]) {
  constexpr int kFirst = kColumns ? 256 : 2048;
  constexpr int kBias = kColumns ? 8192 : 128;
  auto scaled = [](Wide w) {
    return kColumns ? ShiftRight<3>(AddConstant(w, 4)) : w;
  };
  Wide x8 = AddConstant(Products(groups, kFirst, kFirst), kBias);
  Wide x0 = AddConstant(Products(groups, kFirst, -kFirst), kBias);
  Wide x4 = scaled(Products(groups + 2, kW1, kW7));
  Wide x5 = scaled(Products(groups + 2, kW7, -kW1));
  Wide x6 = scaled(Products(groups + 4, kW5, kW3));
  Wide x7 = scaled(Products(groups + 4, kW3, -kW5));
  Wide x2 = scaled(Products(groups + 6, kW6, -kW2));
  Wide x3 = scaled(Products(groups + 6, kW2, kW6));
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
  out[0] = ShiftRight<kOutShift>(x7 + x1);
  out[1] = ShiftRight<kOutShift>(x3 + x2);
  out[2] = ShiftRight<kOutShift>(x0 + x4);
  out[3] = ShiftRight<kOutShift>(x8 + x6);
  out[4] = ShiftRight<kOutShift>(x8 - x6);
  out[5] = ShiftRight<kOutShift>(x0 - x4);
  out[6] = ShiftRight<kOutShift>(x3 - x2);
  out[7] = ShiftRight<kOutShift>(x7 - x1);
}

// Coefficients in, the eight rows of samples out (16 bits, not yet limited).
inline void TransformToRows(const int16_t* coefficients, __m128i rows[8]) {
  __m128i groups[8];
  for (int i = 0; i < 8; ++i) {
    groups[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients) + i);
  }
  Wide out[8];
  Pass<false>(groups, out);
  // out[k]: output k of each row, rows in pair order; as 16-bit values each 32-bit
  // unit is the pair of rows one group of the second pass wants at column k.
  __m128i q[8];
  for (int k = 0; k < 8; ++k) q[k] = Truncate16(out[k]);
  for (int h = 0; h < 2; ++h) {
    const __m128i* c = q + 4 * h;
    const __m128i t0 = _mm_unpacklo_epi32(c[0], c[1]);
    const __m128i t1 = _mm_unpacklo_epi32(c[2], c[3]);
    const __m128i t2 = _mm_unpackhi_epi32(c[0], c[1]);
    const __m128i t3 = _mm_unpackhi_epi32(c[2], c[3]);
    groups[0 + h] = _mm_unpacklo_epi64(t0, t1);
    groups[2 + h] = _mm_unpackhi_epi64(t0, t1);
    groups[4 + h] = _mm_unpacklo_epi64(t2, t3);
    groups[6 + h] = _mm_unpackhi_epi64(t2, t3);
  }
  Pass<true>(groups, out);
  for (int m = 0; m < 8; ++m) rows[m] = _mm_packs_epi32(out[m].low, out[m].high);
}

void Put(const int16_t* coefficients, uint8_t* destination, ptrdiff_t stride) {
  __m128i rows[8];
  TransformToRows(coefficients, rows);
  for (int m = 0; m < 8; m += 2) {
    const __m128i bytes = _mm_packus_epi16(rows[m], rows[m + 1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(destination), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(destination + stride), _mm_srli_si128(bytes, 8));
    destination += 2 * stride;
  }
}

void Add(const int16_t* coefficients, uint8_t* destination, ptrdiff_t stride) {
  __m128i rows[8];
  TransformToRows(coefficients, rows);
  const __m128i zero = _mm_setzero_si128();
  for (int m = 0; m < 8; ++m, destination += stride) {
    const __m128i old =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(destination)), zero);
    const __m128i sum = _mm_adds_epi16(old, rows[m]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(destination), _mm_packus_epi16(sum, sum));
  }
}

}  // namespace sse2

namespace avx2 {

#define VELMORA_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

// The same on all eight lanes of one register.
VELMORA_AVX2 __m256i Products(__m256i group, int p, int q) {
  return _mm256_madd_epi16(group, _mm256_set1_epi32(PairWeights(p, q)));
}
VELMORA_AVX2 __m256i Scale181(__m256i v) {
  return _mm256_srai_epi32(
      _mm256_add_epi32(_mm256_mullo_epi32(v, _mm256_set1_epi32(181)), _mm256_set1_epi32(128)), 8);
}

// Second-pass products are rounded to eighths.
template <bool kColumns>
VELMORA_AVX2 __m256i Scaled(__m256i w) {
  if constexpr (kColumns) return _mm256_srai_epi32(_mm256_add_epi32(w, _mm256_set1_epi32(4)), 3);
  return w;
}

template <bool kColumns>
VELMORA_AVX2 void Pass(__m256i pair04, __m256i pair17, __m256i pair53, __m256i pair26,
                       __m256i out[8]) {
  constexpr int kFirst = kColumns ? 256 : 2048;
  const __m256i bias = _mm256_set1_epi32(kColumns ? 8192 : 128);
  __m256i x8 = _mm256_add_epi32(Products(pair04, kFirst, kFirst), bias);
  __m256i x0 = _mm256_add_epi32(Products(pair04, kFirst, -kFirst), bias);
  __m256i x4 = Scaled<kColumns>(Products(pair17, kW1, kW7));
  __m256i x5 = Scaled<kColumns>(Products(pair17, kW7, -kW1));
  __m256i x6 = Scaled<kColumns>(Products(pair53, kW5, kW3));
  __m256i x7 = Scaled<kColumns>(Products(pair53, kW3, -kW5));
  __m256i x2 = Scaled<kColumns>(Products(pair26, kW6, -kW2));
  __m256i x3 = Scaled<kColumns>(Products(pair26, kW2, kW6));
  __m256i x1 = _mm256_add_epi32(x4, x6);
  x4 = _mm256_sub_epi32(x4, x6);
  x6 = _mm256_add_epi32(x5, x7);
  x5 = _mm256_sub_epi32(x5, x7);
  x7 = _mm256_add_epi32(x8, x3);
  x8 = _mm256_sub_epi32(x8, x3);
  x3 = _mm256_add_epi32(x0, x2);
  x0 = _mm256_sub_epi32(x0, x2);
  x2 = Scale181(_mm256_add_epi32(x4, x5));
  x4 = Scale181(_mm256_sub_epi32(x4, x5));
  constexpr int kOutShift = kColumns ? 14 : 8;
  out[0] = _mm256_srai_epi32(_mm256_add_epi32(x7, x1), kOutShift);
  out[1] = _mm256_srai_epi32(_mm256_add_epi32(x3, x2), kOutShift);
  out[2] = _mm256_srai_epi32(_mm256_add_epi32(x0, x4), kOutShift);
  out[3] = _mm256_srai_epi32(_mm256_add_epi32(x8, x6), kOutShift);
  out[4] = _mm256_srai_epi32(_mm256_sub_epi32(x8, x6), kOutShift);
  out[5] = _mm256_srai_epi32(_mm256_sub_epi32(x0, x4), kOutShift);
  out[6] = _mm256_srai_epi32(_mm256_sub_epi32(x3, x2), kOutShift);
  out[7] = _mm256_srai_epi32(_mm256_sub_epi32(x7, x1), kOutShift);
}

// Coefficients in; rows[p] holds sample rows 2p and 2p + 1 (16 bits, not limited).
VELMORA_AVX2 void TransformToRowPairs(const int16_t* coefficients, __m256i rows[4]) {
  const auto* groups = reinterpret_cast<const __m256i*>(coefficients);
  __m256i out[8];
  Pass<false>(_mm256_load_si256(groups), _mm256_load_si256(groups + 1),
              _mm256_load_si256(groups + 2), _mm256_load_si256(groups + 3), out);
  for (__m256i& v : out) v = _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16);
  // Packing outputs j and j + 4 gives, per 128-bit half, the 32-bit units (row pairs)
  // 0 and 1 (low half) or 2 and 3 (high half) of both; a transpose of those units
  // within the halves and an exchange of halves make the four groups of pass two.
  __m256i s[4];
  for (int j = 0; j < 4; ++j) s[j] = _mm256_packs_epi32(out[j], out[j + 4]);
  const __m256i t0 = _mm256_unpacklo_epi32(s[0], s[1]);
  const __m256i t1 = _mm256_unpacklo_epi32(s[2], s[3]);
  const __m256i t2 = _mm256_unpackhi_epi32(s[0], s[1]);
  const __m256i t3 = _mm256_unpackhi_epi32(s[2], s[3]);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t1);  // unit 0 of outputs 0-3 | unit 2
  const __m256i u1 = _mm256_unpackhi_epi64(t0, t1);  // unit 1 of outputs 0-3 | unit 3
  const __m256i u2 = _mm256_unpacklo_epi64(t2, t3);  // the same for outputs 4-7
  const __m256i u3 = _mm256_unpackhi_epi64(t2, t3);
  Pass<true>(_mm256_permute2x128_si256(u0, u2, 0x20), _mm256_permute2x128_si256(u1, u3, 0x20),
             _mm256_permute2x128_si256(u0, u2, 0x31), _mm256_permute2x128_si256(u1, u3, 0x31),
             out);
  for (int p = 0; p < 4; ++p) {
    rows[p] = _mm256_permute4x64_epi64(_mm256_packs_epi32(out[2 * p], out[2 * p + 1]), 0xD8);
  }
}

// Row pairs (0 1, 2 3) or (4 5, 6 7) as bytes, stored.
VELMORA_AVX2 void StoreRows(__m256i first, __m256i second, uint8_t* d, ptrdiff_t stride) {
  const __m256i bytes = _mm256_packus_epi16(first, second);  // rows 0, 2 | 1, 3
  const __m128i low = _mm256_castsi256_si128(bytes);
  const __m128i high = _mm256_extracti128_si256(bytes, 1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), low);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d + stride), high);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 2 * stride), _mm_srli_si128(low, 8));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 3 * stride), _mm_srli_si128(high, 8));
}

[[gnu::target("avx2")]] void Put(const int16_t* coefficients, uint8_t* destination,
                                 ptrdiff_t stride) {
  __m256i rows[4];
  TransformToRowPairs(coefficients, rows);
  StoreRows(rows[0], rows[1], destination, stride);
  StoreRows(rows[2], rows[3], destination + 4 * stride, stride);
}

[[gnu::target("avx2")]] void Add(const int16_t* coefficients, uint8_t* destination,
                                 ptrdiff_t stride) {
  __m256i rows[4];
  TransformToRowPairs(coefficients, rows);
  for (int p = 0; p < 4; ++p) {
    const uint8_t* d = destination + 2 * p * stride;
    const __m128i old = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d))),
                     reinterpret_cast<const double*>(d + stride)));
    rows[p] = _mm256_adds_epi16(rows[p], _mm256_cvtepu8_epi16(old));
  }
  StoreRows(rows[0], rows[1], destination, stride);
  StoreRows(rows[2], rows[3], destination + 4 * stride, stride);
}

#undef VELMORA_AVX2

}  // namespace avx2

#endif  // __x86_64__

std::vector<TransformKernel> MakeKernels() {
  std::vector<TransformKernel> kernels = {{"plain", PutPlain, AddPlain}};
#if defined(__x86_64__)
  kernels.push_back({"sse2", sse2::Put, sse2::Add});
  if (__builtin_cpu_supports("avx2")) kernels.push_back({"avx2", avx2::Put, avx2::Add});
#endif
  return kernels;
}

const TransformKernel& Best() {
  static const TransformKernel best = TransformKernels().back();
  return best;
}

}  // namespace

std::span<const TransformKernel> TransformKernels() {
  static const std::vector<TransformKernel> kernels = MakeKernels();
  return kernels;
}

void InverseTransformRowsThenColumns(int16_t block[64]) {
  for (int i = 0; i < 8; ++i) Row(block + 8 * i);
  for (int i = 0; i < 8; ++i) Column(block + i);
}

void InverseTransform(int16_t block[64]) {
#if defined(__x86_64__)
  alignas(16) int16_t coefficients[64];
  for (int i = 0; i < 64; ++i) coefficients[CoefficientSlot(i)] = block[i];
  __m128i rows[8];
  sse2::TransformToRows(coefficients, rows);
  for (int m = 0; m < 8; ++m) {
    const __m128i limited =
        _mm_min_epi16(_mm_max_epi16(rows[m], _mm_set1_epi16(-256)), _mm_set1_epi16(255));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block) + m, limited);
  }
#else
  InverseTransformRowsThenColumns(block);
#endif
}

void InverseTransformPut(const int16_t coefficients[64], uint8_t* destination, ptrdiff_t stride) {
  Best().put(coefficients, destination, stride);
}

void InverseTransformAdd(const int16_t coefficients[64], uint8_t* destination, ptrdiff_t stride) {
  Best().add(coefficients, destination, stride);
}

}  // namespace velmora::formats::mpeg
