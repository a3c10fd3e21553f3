#include "plugins/mpeg/idct.h"

#include <cstring>

#include "plugins/mpeg/simd_dispatch.h"

namespace velmora::mpeg {

namespace {

// 2048 * sqrt(2) * cos(k * pi / 16).
constexpr int kW1 = 2841;
constexpr int kW2 = 2676;
constexpr int kW3 = 2408;
constexpr int kW5 = 1609;
constexpr int kW6 = 1108;
constexpr int kW7 = 565;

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
  x2 = (181 * (x4 + x5) + 128) >> 8;
  x4 = (181 * (x4 - x5) + 128) >> 8;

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
  x2 = (181 * (x4 + x5) + 128) >> 8;
  x4 = (181 * (x4 - x5) + 128) >> 8;

  b[8 * 0] = Limit((x7 + x1) >> 14);
  b[8 * 1] = Limit((x3 + x2) >> 14);
  b[8 * 2] = Limit((x0 + x4) >> 14);
  b[8 * 3] = Limit((x8 + x6) >> 14);
  b[8 * 4] = Limit((x8 - x6) >> 14);
  b[8 * 5] = Limit((x0 - x4) >> 14);
  b[8 * 6] = Limit((x3 - x2) >> 14);
  b[8 * 7] = Limit((x7 - x1) >> 14);
}

using Lanes = int32_t __attribute__((vector_size(32)));

// The butterflies of one pass on eight lanes; x[k] holds coefficient k of each lane.
// Rows: first scale 2048 with 128 added, products exact, outputs shifted by 8.
// Columns: first scale 256 with 8192 added, products with 4 added and shifted by 3,
// outputs shifted by 14.
template <bool kColumns>
[[gnu::always_inline]] inline void Butterflies(const Lanes in[8], Lanes out[8]) {
  const int first = kColumns ? 256 : 2048;
  Lanes x0 = in[0] * first + (kColumns ? 8192 : 128);
  Lanes x1 = in[4] * first;
  Lanes x2 = in[6];
  Lanes x3 = in[2];
  Lanes x4 = in[1];
  Lanes x5 = in[7];
  Lanes x6 = in[5];
  Lanes x7 = in[3];
  const int round = kColumns ? 4 : 0;
  const int shift = kColumns ? 3 : 0;
  Lanes x8 = kW7 * (x4 + x5) + round;
  x4 = (x8 + (kW1 - kW7) * x4) >> shift;
  x5 = (x8 - (kW1 + kW7) * x5) >> shift;
  x8 = kW3 * (x6 + x7) + round;
  x6 = (x8 - (kW3 - kW5) * x6) >> shift;
  x7 = (x8 - (kW3 + kW5) * x7) >> shift;
  x8 = x0 + x1;
  x0 -= x1;
  x1 = kW6 * (x3 + x2) + round;
  x2 = (x1 - (kW2 + kW6) * x2) >> shift;
  x3 = (x1 + (kW2 - kW6) * x3) >> shift;
  x1 = x4 + x6;
  x4 -= x6;
  x6 = x5 + x7;
  x5 -= x7;
  x7 = x8 + x3;
  x8 -= x3;
  x3 = x0 + x2;
  x0 -= x2;
  x2 = (181 * (x4 + x5) + 128) >> 8;
  x4 = (181 * (x4 - x5) + 128) >> 8;
  const int outShift = kColumns ? 14 : 8;
  out[0] = (x7 + x1) >> outShift;
  out[1] = (x3 + x2) >> outShift;
  out[2] = (x0 + x4) >> outShift;
  out[3] = (x8 + x6) >> outShift;
  out[4] = (x8 - x6) >> outShift;
  out[5] = (x0 - x4) >> outShift;
  out[6] = (x3 - x2) >> outShift;
  out[7] = (x7 - x1) >> outShift;
}

using Short8 = int16_t __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
using Long2 = int64_t __attribute__((vector_size(16)));

// Rows to columns of an 8x8 block held as eight vectors of eight 16-bit values.
[[gnu::always_inline]] inline void Transpose(Short8 r[8]) {
  Short8 a[8];
  for (int i = 0; i < 8; i += 2) {
    a[i] = __builtin_shufflevector(r[i], r[i + 1], 0, 8, 1, 9, 2, 10, 3, 11);
    a[i + 1] = __builtin_shufflevector(r[i], r[i + 1], 4, 12, 5, 13, 6, 14, 7, 15);
  }
  Int4 b[8];
  for (int i = 0; i < 8; i += 4) {
    for (int h = 0; h < 2; ++h) {
      const Int4 x = reinterpret_cast<Int4>(a[i + h]);
      const Int4 y = reinterpret_cast<Int4>(a[i + 2 + h]);
      b[i + 2 * h] = __builtin_shufflevector(x, y, 0, 4, 1, 5);
      b[i + 2 * h + 1] = __builtin_shufflevector(x, y, 2, 6, 3, 7);
    }
  }
  for (int k = 0; k < 4; ++k) {
    const Long2 x = reinterpret_cast<Long2>(b[k]);
    const Long2 y = reinterpret_cast<Long2>(b[k + 4]);
    r[2 * k] = reinterpret_cast<Short8>(__builtin_shufflevector(x, y, 0, 2));
    r[2 * k + 1] = reinterpret_cast<Short8>(__builtin_shufflevector(x, y, 1, 3));
  }
}

// The same arithmetic on all eight rows (then all eight columns) at once, for
// processors with wide vectors. Skipping rows or columns without AC terms gives the
// same results as computing them, so both ways agree to the bit.
VELMORA_MPEG_HOT void TransformAll(int16_t* block) {
  Short8 v[8];
  std::memcpy(v, block, sizeof(v));
  Transpose(v);  // v[k]: coefficient k of each row
  Lanes in[8], out[8];
  for (int k = 0; k < 8; ++k) in[k] = __builtin_convertvector(v[k], Lanes);
  Butterflies<false>(in, out);
  // Row outputs are 16-bit values.
  for (int k = 0; k < 8; ++k) v[k] = __builtin_convertvector(out[k], Short8);
  Transpose(v);  // v[m]: row m of the row outputs
  for (int m = 0; m < 8; ++m) in[m] = __builtin_convertvector(v[m], Lanes);
  Butterflies<true>(in, out);
  for (int m = 0; m < 8; ++m) {
    Lanes limited = out[m] < -256 ? -256 : out[m];
    limited = limited > 255 ? 255 : limited;
    v[m] = __builtin_convertvector(limited, Short8);
  }
  std::memcpy(block, v, sizeof(v));
}

}  // namespace

void InverseTransformRowsThenColumns(int16_t block[64]) {
  for (int i = 0; i < 8; ++i) Row(block + 8 * i);
  for (int i = 0; i < 8; ++i) Column(block + i);
}

void InverseTransform(int16_t block[64]) { TransformAll(block); }

}  // namespace velmora::mpeg
