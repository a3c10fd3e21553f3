/*
 * Resamples 32-bit BGRA pictures with a Lanczos-3 filter. MakeLanczos3Axis builds a weight table
 * for each axis. Lanczos3Resample then turns each needed source row into alpha-weighted floats,
 * filters it horizontally into a ring of rows, adds the ring rows vertically by the row weights,
 * and converts the sums back to bytes. Lanczos3Resize and FitAndResampleLanczos3 wrap this for
 * DibImage pictures, the latter sizing through FitSize first. The SSE2 and plain loops compute the
 * same values.
 */
#include "imaging/resample/lanczos3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "imaging/fit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::imaging {
namespace {

// The kernel reaches zero at three, and the support on each side is this times the reduction
// factor.
constexpr double kLobes = 3.0;

// One source row as alpha-weighted floats, four per pixel (blue, green, red, alpha).
void LoadPremultipliedRow(const uint8_t* row, int32_t width, float* out) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // _mm_set_epi32 lists lanes from high to low, so this mask keeps lanes 0-2 (blue, green, red)
  // and the next keeps lane 3 (alpha).
  const __m128 colourMask = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  const __m128 alphaMask = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
  const __m128 inverse255 = _mm_set1_ps(1.0f / 255.0f);
  for (int32_t x = 0; x < width; ++x) {
    int32_t packed;
    std::memcpy(&packed, row + 4 * static_cast<ptrdiff_t>(x), 4);
    // Two unpacks with zero widen the four bytes into four 32-bit lanes in memory order: blue,
    // green, red, alpha.
    __m128i wide = _mm_unpacklo_epi8(_mm_cvtsi32_si128(packed), zero);
    wide = _mm_unpacklo_epi16(wide, zero);
    const __m128 value = _mm_cvtepi32_ps(wide);
    const __m128 alpha = _mm_shuffle_ps(value, value, _MM_SHUFFLE(3, 3, 3, 3));
    // Each lane is multiplied by alpha / 255; red 200 at alpha 128 becomes about 100.4. Lane 3
    // would be alpha squared over 255, so the masks below put the plain alpha back.
    const __m128 weighted = _mm_mul_ps(value, _mm_mul_ps(alpha, inverse255));
    _mm_storeu_ps(out + 4 * static_cast<ptrdiff_t>(x),
                  _mm_or_ps(_mm_and_ps(weighted, colourMask), _mm_and_ps(value, alphaMask)));
  }
#else
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t* p = row + 4 * static_cast<ptrdiff_t>(x);
    const float alpha = p[3];
    const float factor = alpha * (1.0f / 255.0f);
    float* o = out + 4 * static_cast<ptrdiff_t>(x);
    o[0] = p[0] * factor;
    o[1] = p[1] * factor;
    o[2] = p[2] * factor;
    o[3] = alpha;
  }
#endif
}

// Horizontal pass of one row: `in` holds the source row as four floats a pixel.
void FilterRow(const float* in, const Lanczos3Axis& axis, int32_t width, float* out) {
  const int32_t taps = axis.taps;
  for (int32_t x = 0; x < width; ++x) {
    const float* weights = axis.weights.data() + static_cast<ptrdiff_t>(x) * taps;
    // The taps are contiguous source pixels from start, because every window lies inside the row.
    const float* pixel = in + 4 * static_cast<ptrdiff_t>(axis.start[static_cast<size_t>(x)]);
#if defined(__SSE2__)
    __m128 sum = _mm_setzero_ps();
    for (int32_t k = 0; k < taps; ++k) {
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(weights[k]), _mm_loadu_ps(pixel + 4 * k)));
    }
    _mm_storeu_ps(out + 4 * static_cast<ptrdiff_t>(x), sum);
#else
    float sum[4] = {0, 0, 0, 0};
    for (int32_t k = 0; k < taps; ++k) {
      for (int c = 0; c < 4; ++c) sum[c] += weights[k] * pixel[4 * k + c];
    }
    std::copy(sum, sum + 4, out + 4 * static_cast<ptrdiff_t>(x));
#endif
  }
}

// acc += weight * row over `count` floats (a multiple of four).
void AddWeightedRow(float* __restrict acc, const float* __restrict row, float weight,
                    size_t count) {
#if defined(__SSE2__)
  const __m128 w = _mm_set1_ps(weight);
  for (size_t i = 0; i < count; i += 4) {
    _mm_storeu_ps(acc + i, _mm_add_ps(_mm_loadu_ps(acc + i), _mm_mul_ps(w, _mm_loadu_ps(row + i))));
  }
#else
  for (size_t i = 0; i < count; ++i) acc[i] += weight * row[i];
#endif
}

uint8_t ToByte(float value) {
  // Written as !(value > 0) so that NaN as well as negatives give 0.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  // Rounds half up: 254.6 becomes 255 and 12.4 becomes 12.
  return static_cast<uint8_t>(value + 0.5f);
}

// Alpha-weighted floats back to BGRA bytes. The kernel's negative lobes may leave a
// value a little outside 0-255; it is clamped.
void StoreRow(const float* acc, int32_t width, uint8_t* out) {
  for (int32_t x = 0; x < width; ++x) {
    const float* v = acc + 4 * static_cast<ptrdiff_t>(x);
    uint8_t* o = out + 4 * static_cast<ptrdiff_t>(x);
    const uint8_t alpha = ToByte(v[3]);
    o[3] = alpha;
    // A transparent result gets colour 0 rather than a division by a near-zero alpha.
    if (alpha == 0) {
      o[0] = o[1] = o[2] = 0;
      continue;
    }
    // Undoes the alpha weighting. An alpha sum of 127.6 stores as 128, and each colour sum is
    // scaled by 255 / 127.6.
    const float factor = 255.0f / v[3];
    o[0] = ToByte(v[0] * factor);
    o[1] = ToByte(v[1] * factor);
    o[2] = ToByte(v[2] * factor);
  }
}

}  // namespace

double Lanczos3Kernel(double x) {
  x = std::fabs(x);
  if (x >= kLobes) return 0.0;
  // The formula is 0 / 0 at zero, where its limit is 1.
  if (x < 1e-12) return 1.0;
  const double px = std::numbers::pi * x;
  return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

Lanczos3Axis MakeLanczos3Axis(int32_t inSize, int32_t outSize) {
  Lanczos3Axis axis;
  if (inSize < 1 || outSize < 1) return axis;
  // For 1000 to 250 samples: scale 4, stretch 4, support 12, taps min(1000, 24 + 1) = 25. For 100
  // to 400: scale 0.25, stretch 1, support 3, taps 7.
  const double scale = static_cast<double>(inSize) / outSize;
  const double stretch = std::max(scale, 1.0);
  const double support = kLobes * stretch;
  axis.taps = static_cast<int32_t>(
      std::min<int64_t>(inSize, static_cast<int64_t>(std::ceil(2.0 * support)) + 1));
  const auto taps = static_cast<size_t>(axis.taps);
  axis.start.resize(static_cast<size_t>(outSize));
  axis.weights.assign(static_cast<size_t>(outSize) * taps, 0.0f);
  std::vector<double> dense(taps);
  for (int32_t i = 0; i < outSize; ++i) {
    // Output i's centre in source coordinates; sample j sits at j + 0.5, so its distance in kernel
    // units is (j + 0.5 - centre) / stretch.
    const double centre = (i + 0.5) * scale;
    const auto first = static_cast<int64_t>(std::floor(centre - support));
    const auto last = static_cast<int64_t>(std::ceil(centre + support));
    // The window starts at the first sample with a weight, held inside the picture.
    int64_t lowest = inSize - 1;
    for (int64_t j = first; j <= last; ++j) {
      if (Lanczos3Kernel((j + 0.5 - centre) / stretch) != 0.0) {
        lowest = std::min(lowest, std::clamp<int64_t>(j, 0, inSize - 1));
      }
    }
    // Also capped at inSize - taps so that start + taps never passes the last sample.
    const int64_t start = std::max<int64_t>(0, std::min<int64_t>(lowest, inSize - axis.taps));
    std::fill(dense.begin(), dense.end(), 0.0);
    double sum = 0.0;
    for (int64_t j = first; j <= last; ++j) {
      const double w = Lanczos3Kernel((j + 0.5 - centre) / stretch);
      if (w == 0.0) continue;
      // A sample past an edge is clamped to sample 0 or inSize - 1, so its weight adds to the edge
      // sample's slot.
      const int64_t slot = std::clamp<int64_t>(j, 0, inSize - 1) - start;
      if (slot < 0 || slot >= axis.taps) continue;  // cannot happen: the window covers them
      dense[static_cast<size_t>(slot)] += w;
      sum += w;
    }
    axis.start[static_cast<size_t>(i)] = static_cast<int32_t>(start);
    float* weights = axis.weights.data() + static_cast<size_t>(i) * taps;
    // With no weight at all, the output copies the sample under its truncated centre, kept inside
    // the window.
    if (sum == 0.0) {
      weights[static_cast<size_t>(
          std::clamp<int64_t>(static_cast<int64_t>(centre), start, start + axis.taps - 1) -
          start)] = 1.0f;
      continue;
    }
    // Dividing by the sum makes each output's weights add up to one, so a flat area keeps its
    // value.
    for (size_t k = 0; k < taps; ++k) weights[k] = static_cast<float>(dense[k] / sum);
  }
  return axis;
}

bool Lanczos3Resample(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                      ptrdiff_t sourceStride, uint8_t* destination, int32_t width, int32_t height,
                      ptrdiff_t destinationStride) {
  if (source == nullptr || destination == nullptr || sourceWidth < 1 || sourceHeight < 1 ||
      width < 1 || height < 1) {
    return false;
  }
  const Lanczos3Axis across = MakeLanczos3Axis(sourceWidth, width);
  const Lanczos3Axis down = MakeLanczos3Axis(sourceHeight, height);
  const size_t rowFloats = 4 * static_cast<size_t>(width);
  std::vector<float> sourceRow(4 * static_cast<size_t>(sourceWidth));
  // Horizontally filtered rows, kept in a ring as long as the vertical window needs
  // them: the windows move down monotonically, so each source row is filtered once.
  const auto ringSize = static_cast<size_t>(down.taps);
  std::vector<float> ring(ringSize * rowFloats);
  std::vector<int32_t> ringRow(ringSize, -1);
  std::vector<float> acc(rowFloats);
  for (int32_t y = 0; y < height; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    const int32_t start = down.start[static_cast<size_t>(y)];
    const float* weights = down.weights.data() + static_cast<size_t>(y) * ringSize;
    for (int32_t k = 0; k < down.taps; ++k) {
      const int32_t row = start + k;
      const size_t slot = static_cast<size_t>(row) % ringSize;
      float* filtered = ring.data() + slot * rowFloats;
      // A slot is filtered again only when it holds another row.
      if (ringRow[slot] != row) {
        LoadPremultipliedRow(source + row * sourceStride, sourceWidth, sourceRow.data());
        FilterRow(sourceRow.data(), across, width, filtered);
        ringRow[slot] = row;
      }
      // A row with zero weight is still filtered above, so it is ready for a later output row that
      // weights it.
      if (weights[k] != 0.0f) AddWeightedRow(acc.data(), filtered, weights[k], rowFloats);
    }
    StoreRow(acc.data(), width, destination + y * destinationStride);
  }
  return true;
}

DibImage* Lanczos3Resize(RasterServices& raster, const DibImage* image, int32_t width,
                         int32_t height) {
  if (image == nullptr || width < 1 || height < 1 || Width(image) < 1 || Height(image) < 1) {
    return nullptr;
  }
  DibImage* result = raster.CreateImage32(width, height, nullptr);
  if (result == nullptr) return nullptr;
  // Both pictures are passed with strides of four bytes a pixel.
  Lanczos3Resample(reinterpret_cast<const uint8_t*>(Pixels(image)), Width(image), Height(image),
                   4 * static_cast<ptrdiff_t>(Width(image)),
                   reinterpret_cast<uint8_t*>(Pixels(result)), width, height,
                   4 * static_cast<ptrdiff_t>(width));
  return result;
}

DibImage* FitAndResampleLanczos3(RasterServices& raster, const DibImage* image, int32_t boxWidth,
                                 int32_t boxHeight) {
  if (image == nullptr) return nullptr;
  FittedSize fitted;
  // A failed fit, such as an empty source or a side truncated to zero, gives null before any
  // picture is made.
  if (!FitSize(Width(image), Height(image), boxWidth, boxHeight, &fitted)) return nullptr;
  return Lanczos3Resize(raster, image, fitted.width, fitted.height);
}

}  // namespace velmora::imaging
