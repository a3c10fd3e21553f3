#include "plugins/mpeg/chroma_filters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velmora::formats::mpeg {

namespace {

inline uint8_t ToByte(int value) {
  return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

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

// Columns: MPEG-2 odd outputs from the six samples around them (even outputs are the
// samples themselves); MPEG-1 even and odd outputs mirror each other.
constexpr int kCositedOdd[6] = {21, -52, 159, 159, -52, 21};
constexpr int kBetweenEven[6] = {5, -21, 70, 228, -37, 11};
constexpr int kBetweenOdd[6] = {11, -37, 228, 70, -21, 5};

// The six source rows and the taps that make output row r.
struct RowFilter {
  const uint8_t* rows[6];
  const int* taps;
};

RowFilter SelectRows(const uint8_t* source, int stride, int height, bool interlaced, int r) {
  const uint8_t* base = source;
  std::ptrdiff_t step = stride;
  int count = height;
  int j;
  const Filter* filter;
  if (!interlaced) {
    j = r >> 1;
    filter = (r & 1) ? &kProgressiveOdd : &kProgressiveEven;
  } else {
    // The top field is rows 0, 2, 4 ... of the plane, the bottom 1, 3, 5 ... Output
    // row r belongs to field r % 2, of which it is row r / 2: the even and odd rows of
    // each field come from its source row r / 4.
    const int parity = r & 1;
    count = std::max(1, (height - parity + 1) / 2);
    base = source + static_cast<std::ptrdiff_t>(parity && height > 1) * stride;
    step = 2 * static_cast<std::ptrdiff_t>(stride);
    const int q = r >> 1;
    filter = (q & 1) ? (parity ? &kBottomOdd : &kTopOdd) : (parity ? &kBottomEven : &kTopEven);
    j = q >> 1;
  }
  RowFilter selected;
  for (int k = 0; k < 6; ++k) {
    selected.rows[k] = base + std::clamp(j + filter->offsets[k], 0, count - 1) * step;
  }
  selected.taps = filter->taps;
  return selected;
}

// out[i] = the taps over s[0][i] ... s[5][i], rounded and limited, from `from` on.
void SixTapsPlain(const uint8_t* const s[6], const int taps[6], int from, int width, uint8_t* out,
                  int outStep) {
  for (int i = from; i < width; ++i) {
    const int sum = taps[0] * s[0][i] + taps[1] * s[1][i] + taps[2] * s[2][i] +
                    taps[3] * s[3][i] + taps[4] * s[4][i] + taps[5] * s[5][i];
    out[i * outStep] = ToByte((sum + 128) >> 8);
  }
}

void DoubleRowPlain(const uint8_t* p, int from, int width, bool mpeg2, uint8_t* d) {
  const uint8_t* const shifted[7] = {p, p + 1, p + 2, p + 3, p + 4, p + 5, p + 6};
  if (mpeg2) {
    for (int i = from; i < width; ++i) d[2 * i] = p[i + 3];
    SixTapsPlain(shifted + 1, kCositedOdd, from, width, d + 1, 2);
  } else {
    SixTapsPlain(shifted, kBetweenEven, from, width, d, 2);
    SixTapsPlain(shifted + 1, kBetweenOdd, from, width, d + 1, 2);
  }
}

#if defined(__x86_64__)

// 32 outputs of six taps at once. Each pair of sources is interleaved byte by byte and
// widened, so that one multiply-add forms tap * a + tap * b exactly in 32 bits. Every
// step works within the two 128-bit halves, and the final packs put the samples back
// in order.
struct TapPairs {
  __m256i pair[3];
};

[[gnu::target("avx2")]] inline TapPairs MakeTapPairs(const int taps[6]) {
  TapPairs pairs;
  for (int k = 0; k < 3; ++k) {
    pairs.pair[k] = _mm256_set1_epi32(static_cast<int>(
        (static_cast<uint32_t>(taps[2 * k + 1]) << 16) | (taps[2 * k] & 0xFFFF)));
  }
  return pairs;
}

[[gnu::target("avx2")]] inline __m256i SixTaps32(const uint8_t* const s[6], int i,
                                                 const TapPairs& taps) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i sum[4];
  for (__m256i& part : sum) part = _mm256_set1_epi32(128);
  for (int k = 0; k < 3; ++k) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s[2 * k] + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s[2 * k + 1] + i));
    const __m256i low = _mm256_unpacklo_epi8(a, b);   // samples 0-7 | 16-23
    const __m256i high = _mm256_unpackhi_epi8(a, b);  // samples 8-15 | 24-31
    const __m256i w = taps.pair[k];
    sum[0] = _mm256_add_epi32(sum[0], _mm256_madd_epi16(_mm256_unpacklo_epi8(low, zero), w));
    sum[1] = _mm256_add_epi32(sum[1], _mm256_madd_epi16(_mm256_unpackhi_epi8(low, zero), w));
    sum[2] = _mm256_add_epi32(sum[2], _mm256_madd_epi16(_mm256_unpacklo_epi8(high, zero), w));
    sum[3] = _mm256_add_epi32(sum[3], _mm256_madd_epi16(_mm256_unpackhi_epi8(high, zero), w));
  }
  for (__m256i& part : sum) part = _mm256_srai_epi32(part, 8);
  return _mm256_packus_epi16(_mm256_packs_epi32(sum[0], sum[1]),
                             _mm256_packs_epi32(sum[2], sum[3]));
}

[[gnu::target("avx2")]] int FilterRowAvx2(const uint8_t* const s[6], const int taps[6], int width,
                                          uint8_t* out) {
  const TapPairs pairs = MakeTapPairs(taps);
  int i = 0;
  for (; i + 32 <= width; i += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), SixTaps32(s, i, pairs));
  }
  return i;
}

// Even and odd outputs interleaved: 64 output samples from 32 of each.
[[gnu::target("avx2")]] inline void StoreInterleaved(uint8_t* d, __m256i even, __m256i odd) {
  const __m256i low = _mm256_unpacklo_epi8(even, odd);   // outputs 0-15 | 32-47
  const __m256i high = _mm256_unpackhi_epi8(even, odd);  // outputs 16-31 | 48-63
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permute2x128_si256(low, high, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32),
                      _mm256_permute2x128_si256(low, high, 0x31));
}

[[gnu::target("avx2")]] int DoubleRowAvx2(const uint8_t* p, int width, bool mpeg2, uint8_t* d) {
  const uint8_t* const shifted[7] = {p, p + 1, p + 2, p + 3, p + 4, p + 5, p + 6};
  int i = 0;
  if (mpeg2) {
    const TapPairs odd = MakeTapPairs(kCositedOdd);
    for (; i + 32 <= width; i += 32) {
      const __m256i even = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 3));
      StoreInterleaved(d + 2 * i, even, SixTaps32(shifted + 1, i, odd));
    }
  } else {
    const TapPairs even = MakeTapPairs(kBetweenEven);
    const TapPairs odd = MakeTapPairs(kBetweenOdd);
    for (; i + 32 <= width; i += 32) {
      StoreInterleaved(d + 2 * i, SixTaps32(shifted, i, even), SixTaps32(shifted + 1, i, odd));
    }
  }
  return i;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif  // __x86_64__

}  // namespace

void UpsampleChromaRows(const uint8_t* source, int stride, int width, int height, bool interlaced,
                        uint8_t* destination) {
  for (int r = 0; r < 2 * height; ++r) {
    const RowFilter filter = SelectRows(source, stride, height, interlaced, r);
    SixTapsPlain(filter.rows, filter.taps, 0, width,
                 destination + static_cast<std::ptrdiff_t>(r) * width, 1);
  }
}

void UpsampleChromaColumns(const uint8_t* source, int width, int height, bool mpeg2,
                           uint8_t* destination) {
  if (width <= 0) return;
  std::vector<uint8_t> padded(static_cast<size_t>(width) + 6);
  for (int j = 0; j < height; ++j) {
    const uint8_t* s = source + static_cast<std::ptrdiff_t>(j) * width;
    std::memset(padded.data(), s[0], 3);
    std::memcpy(padded.data() + 3, s, static_cast<size_t>(width));
    std::memset(padded.data() + 3 + width, s[width - 1], 3);
    DoubleRowPlain(padded.data(), 0, width, mpeg2,
                   destination + static_cast<std::ptrdiff_t>(j) * 2 * width);
  }
}

void FilterChromaRow(const uint8_t* source, int stride, int width, int height, bool interlaced,
                     int r, uint8_t* out) {
  const RowFilter filter = SelectRows(source, stride, height, interlaced, r);
  int done = 0;
#if defined(__x86_64__)
  if (HasAvx2()) done = FilterRowAvx2(filter.rows, filter.taps, width, out);
#endif
  SixTapsPlain(filter.rows, filter.taps, done, width, out, 1);
}

void DoubleChromaRow(const uint8_t* padded, int width, bool mpeg2, uint8_t* out) {
  int done = 0;
#if defined(__x86_64__)
  if (HasAvx2()) done = DoubleRowAvx2(padded, width, mpeg2, out);
#endif
  DoubleRowPlain(padded, done, width, mpeg2, out);
}

}  // namespace velmora::formats::mpeg
