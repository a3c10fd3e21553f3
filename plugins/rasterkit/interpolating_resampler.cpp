/*
 * Resamples 32-bit pixels bilinearly in fixed point. BuildSamplePoints gives each destination
 * column and row two neighbouring source indices and a weight in sixteenths. InterpolateResample32
 * blends a source row across into a 16-bit buffer with InterpolateAcross, then blends two such
 * buffers down into each destination row with InterpolateDown. The two buffers act as a cache
 * keyed by source row, so a row shared by consecutive destination rows is blended across only
 * once.
 */
#include "plugins/rasterkit/interpolating_resampler.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "plugins/rasterkit/area_resampler.h"
#include "plugins/rasterkit/image_blocks.h"
#include "plugins/rasterkit/scratch_buffer.h"

namespace velmora::rasterkit {

namespace {

// ScratchBuffer's fixed capacity; each resample asks it for dw + dh points.
constexpr size_t kFixedSamplePoints = 4096;

// One source row interpolated across to the destination width: per pixel and channel
// (16 − fx) × left + fx × right, at most 16 × 255, in 16 bits.
void InterpolateAcross(uint16_t* __restrict out, const uint32_t* __restrict row,
                       const SamplePoint* columns, const int16_t* columnWeights,
                       int32_t destinationWidth) {
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  // Two pixels per pass; an odd width leaves the last one to the scalar loop.
  for (; i + 2 <= destinationWidth; i += 2) {
    const __m128i a =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row[columns[i].first])),
                           _mm_cvtsi32_si128(static_cast<int>(row[columns[i].second])));
    const __m128i b =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row[columns[i + 1].first])),
                           _mm_cvtsi32_si128(static_cast<int>(row[columns[i + 1].second])));
    // Column i owns eight weights from offset 8 × i: four of 16 − fx, then four of fx.
    const __m128i wa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnWeights + 8 * i));
    const __m128i wb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnWeights + 8 * i + 8));
    // Once widened, lanes 0-3 hold the left pixel's channels and lanes 4-7 the right's, so one
    // multiply applies both weights.
    const __m128i pa = _mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wa);
    const __m128i pb = _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb);
    // Low halves hold the left products, high halves the right ones.
    const __m128i lefts = _mm_unpacklo_epi64(pa, pb);
    // Their sum puts pixel i's four channels in lanes 0-3 and pixel i + 1's in lanes 4-7.
    const __m128i rights = _mm_unpackhi_epi64(pa, pb);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_add_epi16(lefts, rights));
  }
  for (; i < destinationWidth; ++i) {
    const uint32_t left = row[columns[i].first];
    const uint32_t right = row[columns[i].second];
    // With fx = 4, a left channel of 100 and a right of 200 give 12 × 100 + 4 × 200 = 2000.
    const uint32_t fx = static_cast<uint32_t>(columns[i].weight);
    for (int c = 0; c < 4; ++c) {
      out[4 * i + c] = static_cast<uint16_t>((16 - fx) * ((left >> (8 * c)) & 0xff) +
                                             fx * ((right >> (8 * c)) & 0xff));
    }
  }
}

// Blends two interpolated rows down: ((16 − fy) × lower + fy × upper) >> 8. The sum is at
// most 256 × 255, so 16-bit lanes hold it exactly.
void InterpolateDown(uint8_t* __restrict out, const uint16_t* __restrict lower,
                     const uint16_t* __restrict upper, int32_t fy, size_t count) {
  const __m128i lowerWeight = _mm_set1_epi16(static_cast<int16_t>(16 - fy));
  const __m128i upperWeight = _mm_set1_epi16(static_cast<int16_t>(fy));
  size_t k = 0;
  for (; k + 16 <= count; k += 16) {
    const __m128i l0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + k));
    const __m128i l1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + k + 8));
    const __m128i u0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + k));
    const __m128i u1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + k + 8));
    // The shift is logical, so sums above 32767 stay unsigned. After >> 8 each lane is at most
    // 255, so the saturating pack never clips.
    const __m128i r0 = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(l0, lowerWeight), _mm_mullo_epi16(u0, upperWeight)), 8);
    const __m128i r1 = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(l1, lowerWeight), _mm_mullo_epi16(u1, upperWeight)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(r0, r1));
  }
  // fy = 8 with lower 3200 and upper 1600 gives (25600 + 12800) >> 8 = 150.
  for (; k < count; ++k) {
    out[k] = static_cast<uint8_t>(((16 - fy) * lower[k] + fy * upper[k]) >> 8);
  }
}

}  // namespace

void BuildSamplePoints(int32_t sourceSize, int32_t destinationSize, SamplePoint* points) {
  // The scale that maps the last destination index onto the last source index. A source of
  // one pixel (or a destination of one) has none: every index samples the first pixel.
  float scale = 0.0f;
  if (sourceSize > 1) {
    // The product is formed in long double, so (destinationSize − 1) × sourceSize cannot overflow
    // int32.
    scale = static_cast<float>(static_cast<long double>(destinationSize - 1) * sourceSize /
                               (sourceSize - 1));
  }
  const bool usable = scale > 0.0f && std::isfinite(scale);
  for (int32_t i = 0; i < destinationSize; ++i) {
    const float u = usable ? static_cast<float>(static_cast<long double>(i) / scale) : 0.0f;
    // 14-bit fraction of the position, scaled up to the source size; 4 bits of it weigh.
    const auto fraction = static_cast<int64_t>(u * 16384.0f);
    // position / 16384 is i × (sourceSize − 1) / (destinationSize − 1). For sizes 2 → 3, scale is
    // 4, and i = 1 gives fraction 4096, position 8192, first 0 and weight 8.
    const int64_t position = int64_t{sourceSize} * fraction;
    int64_t first = position >> 14;
    int32_t weight = static_cast<int32_t>((position >> 10) & 15);
    // The last index has no right neighbour, so points reaching it get weight 0 and second equals
    // first (i = 2 in the example above).
    if (first >= sourceSize - 1) {
      first = sourceSize - 1;
      weight = 0;
    }
    points[i] = {static_cast<int32_t>(first),
                 static_cast<int32_t>(std::min<int64_t>(first + 1, sourceSize - 1)), weight};
  }
}

void InterpolateResample32(uint32_t* destination, int32_t dw, int32_t dh, const uint32_t* source,
                           int32_t sw, int32_t sh) {
  if (destination == nullptr || source == nullptr || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) {
    return;
  }
  // Equal sizes copy straight across; memmove also tolerates overlapping buffers.
  if (dw == sw && dh == sh) {
    std::memmove(destination, source, static_cast<size_t>(dw) * dh * 4);
    return;
  }
  ScratchBuffer<SamplePoint, kFixedSamplePoints> points(static_cast<size_t>(dw) + dh);
  SamplePoint* columns = points.data();
  SamplePoint* rows = points.data() + dw;
  BuildSamplePoints(sw, dw, columns);
  BuildSamplePoints(sh, dh, rows);

  // Per column: four lanes of the left weight, then four of the right.
  std::vector<int16_t> columnWeights(static_cast<size_t>(dw) * 8);
  for (int32_t i = 0; i < dw; ++i) {
    const auto fx = static_cast<int16_t>(columns[i].weight);
    std::fill_n(columnWeights.begin() + 8 * i, 4, static_cast<int16_t>(16 - fx));
    std::fill_n(columnWeights.begin() + 8 * i + 4, 4, fx);
  }
  // Two interpolated source rows, reused while consecutive destination rows share them.
  const size_t lanes = static_cast<size_t>(dw) * 4;
  std::vector<uint16_t> across[2] = {std::vector<uint16_t>(lanes), std::vector<uint16_t>(lanes)};
  int32_t held[2] = {-1, -1};
  auto fill = [&](int slot, int32_t sourceRow) {
    InterpolateAcross(across[slot].data(), source + static_cast<size_t>(sourceRow) * sw, columns,
                      columnWeights.data(), dw);
    held[slot] = sourceRow;
  };
  auto find = [&](int32_t sourceRow) {
    return held[0] == sourceRow ? 0 : held[1] == sourceRow ? 1 : -1;
  };
  // When upscaling, row j + 1 usually needs (k + 1, k + 2) after row j's (k, k + 1). Row k + 1 is
  // found, and only k + 2 is blended across, into the slot k held.
  for (int32_t j = 0; j < dh; ++j) {
    const SamplePoint row = rows[j];
    int lowerSlot = find(row.first);
    if (lowerSlot < 0) {
      // This skips the slot holding this point's upper row, so that row survives.
      lowerSlot = held[0] == row.second ? 1 : 0;
      fill(lowerSlot, row.first);
    }
    int upperSlot = find(row.second);
    if (upperSlot < 0) {
      // The other slot is used so the lower row is kept. When first equals second, the search
      // above has already returned the lower slot.
      upperSlot = 1 - lowerSlot;
      fill(upperSlot, row.second);
    }
    InterpolateDown(reinterpret_cast<uint8_t*>(destination + static_cast<size_t>(j) * dw),
                    across[lowerSlot].data(), across[upperSlot].data(), row.weight, lanes);
  }
}

int32_t InterpolateInto(const DibImage* image, DibImage* destination) {
  // A picture of no valid size returns 0 without writing anything.
  if (image == nullptr || destination == nullptr) return 1;
  if (PixelCount(image) == 0 || PixelCount(destination) == 0) return 0;
  InterpolateResample32(Pixels(destination), Width(destination), Height(destination), Pixels(image),
                        Width(image), Height(image));
  return 0;
}

void ScaleInto(const DibImage* image, DibImage* destination) {
  if (image == nullptr || destination == nullptr) return;
  // The bound uses integer thirds. A 300-wide source averages areas for a width of 199 and
  // interpolates from 200, and both sides must reach the bound to interpolate.
  if (ScaleAveragesAreas(Width(image), Height(image), Width(destination), Height(destination))) {
    ResampleInto(image, destination);
  } else {
    InterpolateInto(image, destination);
  }
}

}  // namespace velmora::rasterkit
