/*
 * Forms half-sample motion-compensated predictions. PredictBlock splits a vector into a
 * whole-sample offset and half flags. It reads the reference directly when the block and its extra
 * column and row lie inside the plane, and otherwise copies an edge-repeating 17-wide patch.
 * InterpolateAny then sends widths 16 and 8 to the SSE2 forms when SSE2 is built in, and every
 * other width to the plain loops. kAverage, fixed at compile time, chooses between overwriting the
 * destination and a rounded average with it.
 */
#include "plugins/mpeg/motion_compensation.h"

#include <algorithm>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::formats::mpeg {

namespace {

// The average rounds halves up, which is what pavgb gives, so the plain and vector forms agree.
template <bool kAverage>
inline void Store(uint8_t* d, int value) {
  if constexpr (kAverage) {
    *d = static_cast<uint8_t>((*d + value + 1) >> 1);
  } else {
    *d = static_cast<uint8_t>(value);
  }
}

// Each half flag averages with the next column or row, so the source must hold one extra column
// and row. Example: 10, 11, 13 and 14 give (48 + 2) >> 2 = 12.
template <bool kAverage>
void Interpolate(const uint8_t* s, int stride, int halfX, int halfY, int width, int height,
                 uint8_t* d, int dStride) {
  if (!halfX && !halfY) {
    for (int j = 0; j < height; ++j, s += stride, d += dStride) {
      for (int i = 0; i < width; ++i) Store<kAverage>(d + i, s[i]);
    }
  } else if (halfX && !halfY) {
    for (int j = 0; j < height; ++j, s += stride, d += dStride) {
      for (int i = 0; i < width; ++i) Store<kAverage>(d + i, (s[i] + s[i + 1] + 1) >> 1);
    }
  } else if (!halfX && halfY) {
    for (int j = 0; j < height; ++j, s += stride, d += dStride) {
      for (int i = 0; i < width; ++i) Store<kAverage>(d + i, (s[i] + s[i + stride] + 1) >> 1);
    }
  } else {
    for (int j = 0; j < height; ++j, s += stride, d += dStride) {
      for (int i = 0; i < width; ++i) {
        Store<kAverage>(d + i, (s[i] + s[i + 1] + s[i + stride] + s[i + stride + 1] + 2) >> 2);
      }
    }
  }
}

#if defined(__SSE2__)

// Rows of 16 or 8 samples (kWide) on SSE2. pavgb is exactly (a + b + 1) >> 1; the
// four-sample average is formed in 16 bits.
template <bool kWide>
inline __m128i Load(const uint8_t* p) {
  if constexpr (kWide) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

template <bool kWide, bool kAverage>
inline void StoreRow(uint8_t* d, __m128i value) {
  if constexpr (kAverage) value = _mm_avg_epu8(value, Load<kWide>(d));
  if constexpr (kWide) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), value);
  } else {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), value);
  }
}

// a + b in 16 bits: the low eight samples, then (wide rows only) the high eight.
struct PairSums {
  __m128i low, high;
};
template <bool kWide>
inline PairSums HorizontalSums(const uint8_t* s) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = Load<kWide>(s);
  const __m128i b = Load<kWide>(s + 1);
  PairSums sums;
  sums.low = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
  // For narrow rows the high half is zero; packing fills the upper eight bytes with zeros, which
  // the 8-byte store drops.
  sums.high = kWide ? _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)) : zero;
  return sums;
}

template <bool kWide, bool kAverage>
void InterpolateVector(const uint8_t* s, int stride, int halfX, int halfY, int height, uint8_t* d,
                       int dStride) {
  if (!halfX && !halfY) {
    for (int j = 0; j < height; ++j, s += stride, d += dStride) {
      StoreRow<kWide, kAverage>(d, Load<kWide>(s));
    }
  } else if (halfX && !halfY) {
    for (int j = 0; j < height; ++j, s += stride, d += dStride) {
      StoreRow<kWide, kAverage>(d, _mm_avg_epu8(Load<kWide>(s), Load<kWide>(s + 1)));
    }
  } else if (!halfX && halfY) {
    // The lower row is carried over as the next upper row, so each source row is loaded once.
    __m128i above = Load<kWide>(s);
    for (int j = 0; j < height; ++j, s += stride, d += dStride) {
      const __m128i below = Load<kWide>(s + stride);
      StoreRow<kWide, kAverage>(d, _mm_avg_epu8(above, below));
      above = below;
    }
  } else {
    // Averaging twice with pavgb would round twice, so the four-sample sum is kept in 16 bits; it
    // peaks at 4 * 255 + 2 = 1022.
    const __m128i two = _mm_set1_epi16(2);
    PairSums above = HorizontalSums<kWide>(s);
    for (int j = 0; j < height; ++j, s += stride, d += dStride) {
      const PairSums below = HorizontalSums<kWide>(s + stride);
      const __m128i low =
          _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(above.low, below.low), two), 2);
      const __m128i high =
          _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(above.high, below.high), two), 2);
      StoreRow<kWide, kAverage>(d, _mm_packus_epi16(low, high));
      above = below;
    }
  }
}

#endif  // __SSE2__

template <bool kAverage>
void InterpolateAny(const uint8_t* s, int stride, int halfX, int halfY, int width, int height,
                    uint8_t* d, int dStride) {
#if defined(__SSE2__)
  // Any other width falls through to the plain loops below.
  if (width == 16) {
    return InterpolateVector<true, kAverage>(s, stride, halfX, halfY, height, d, dStride);
  }
  if (width == 8) {
    return InterpolateVector<false, kAverage>(s, stride, halfX, halfY, height, d, dStride);
  }
#endif
  Interpolate<kAverage>(s, stride, halfX, halfY, width, height, d, dStride);
}

}  // namespace

void PredictBlock(const PlaneView& reference, int x, int y, int vx, int vy, int width, int height,
                  uint8_t* destination, int destinationStride, bool average) {
  // The arithmetic shift floors. For example, vx = -3 gives an offset of -2 with the half flag
  // set, so the sample lies between columns -2 and -1.
  const int halfX = vx & 1;
  const int halfY = vy & 1;
  const int left = x + (vx >> 1);
  const int top = y + (vy >> 1);
  const uint8_t* source;
  int stride;
  // Largest block: 16 x 16 plus the interpolation's extra column and row.
  uint8_t patch[17 * 17];
  if (left >= 0 && top >= 0 && left + width + halfX <= reference.width &&
      top + height + halfY <= reference.height) {
    source = reference.data + static_cast<std::ptrdiff_t>(top) * reference.stride + left;
    stride = reference.stride;
  } else {
    // The loops are inclusive, so the extra row and column are always filled. Clamping repeats the
    // edges: left = -2 copies column 0 three times before column 1.
    for (int j = 0; j <= height; ++j) {
      const int row = std::clamp(top + j, 0, reference.height - 1);
      const uint8_t* line = reference.data + static_cast<std::ptrdiff_t>(row) * reference.stride;
      for (int i = 0; i <= width; ++i) {
        patch[j * 17 + i] = line[std::clamp(left + i, 0, reference.width - 1)];
      }
    }
    source = patch;
    stride = 17;
  }
  if (average) {
    InterpolateAny<true>(source, stride, halfX, halfY, width, height, destination,
                         destinationStride);
  } else {
    InterpolateAny<false>(source, stride, halfX, halfY, width, height, destination,
                          destinationStride);
  }
}

}  // namespace velmora::formats::mpeg
