/*
 * Scales 8-bit pixel data with three or four channels. Equal sizes are copied row by row, and
 * growth on both axes replicates nearest pixels. Any other case gives each destination pixel the
 * average of a source block: one column run and one row run from BuildRunTable. BlockAverager
 * works one destination row at a time: it sums that row's source rows column-wise in 16- or 64-bit
 * lanes, then adds each column run and divides, with the path chosen from the largest block.
 * StreamingAreaReducer32 feeds it rows top first; HalveInto is a plain 2×2 box average.
 */
#include "plugins/rasterkit/area_resampler.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "plugins/rasterkit/image_blocks.h"
#include "plugins/rasterkit/scratch_buffer.h"

namespace velmora::rasterkit {

namespace {

constexpr size_t kFixedColumnEntries = 2399;
constexpr size_t kFixedRowEntries = 1799;

// Column sums of up to 257 rows of bytes fit 16 bits (257 × 255 = 65535).
constexpr int32_t kMaxRowsIn16Bits = 257;

// How a block sum becomes a channel value.
struct Divider {
  bool exact;  // sum / n; otherwise the 15-bit fixed-point reciprocal

  // The fixed-point path computes floor(sum × floor(32768 / n) / 32768), which can fall one short.
  // For n = 3 and three bytes of 255, sum 765 with reciprocal 10922 gives 16710660 >> 16 = 254
  // instead of 255. For n = 4 the reciprocal 8192 is exact, and 1020 gives 255.
  uint32_t operator()(uint64_t sum, uint32_t n) const {
    if (exact) return static_cast<uint32_t>(sum / n);
    const uint64_t reciprocal = 32768 / n;
    return static_cast<uint32_t>((2 * sum * reciprocal) >> 16);
  }
};

// acc[k] (+)= row[k] for k < count; the first row of a run stores instead of adding.
void AccumulateRow16(uint16_t* __restrict acc, const uint8_t* __restrict row, size_t count,
                     bool first) {
  const __m128i zero = _mm_setzero_si128();
  size_t k = 0;
  if (first) {
    for (; k + 16 <= count; k += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + k), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + k + 8), _mm_unpackhi_epi8(v, zero));
    }
    for (; k < count; ++k) acc[k] = row[k];
    return;
  }
  // The 16-bit adds wrap modulo 65536, so BlockAverager uses this only when no row run is longer
  // than kMaxRowsIn16Bits.
  for (; k + 16 <= count; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
    __m128i* low = reinterpret_cast<__m128i*>(acc + k);
    __m128i* high = reinterpret_cast<__m128i*>(acc + k + 8);
    _mm_storeu_si128(low, _mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(v, zero)));
    _mm_storeu_si128(high, _mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(v, zero)));
  }
  for (; k < count; ++k) acc[k] = static_cast<uint16_t>(acc[k] + row[k]);
}

void AccumulateRow64(uint64_t* __restrict acc, const uint8_t* __restrict row, size_t count,
                     bool first) {
  if (first) {
    for (size_t k = 0; k < count; ++k) acc[k] = row[k];
  } else {
    for (size_t k = 0; k < count; ++k) acc[k] += row[k];
  }
}

// One destination row from the column sums of its source rows: each destination pixel
// adds the sums of its column run.
template <int kChannels, typename Sum>
void AverageColumns(uint8_t* __restrict out, const Sum* __restrict sums, const SourceRun* columns,
                    int32_t destinationWidth, uint32_t rowCount, Divider divide) {
  for (int32_t i = 0; i < destinationWidth; ++i) {
    const SourceRun run = columns[i];
    const Sum* from = sums + static_cast<size_t>(run.first) * kChannels;
    uint64_t total[kChannels] = {};
    for (int32_t x = 0; x < run.count; ++x) {
      for (int c = 0; c < kChannels; ++c) total[c] += from[x * kChannels + c];
    }
    // n is the number of source pixels in the block: a run of 2 columns over 3 added rows gives n
    // = 6, and total holds each channel summed over those 6 pixels.
    const uint32_t n = static_cast<uint32_t>(run.count) * rowCount;
    for (int c = 0; c < kChannels; ++c) {
      out[i * kChannels + c] = static_cast<uint8_t>(divide(total[c], n));
    }
  }
}

// The four-channel case with 16-bit column sums, four channels added at a time in 32-bit
// lanes (the caller makes sure a block's total fits them).
void AverageColumnsFourChannels(uint8_t* __restrict out, const uint16_t* __restrict sums,
                                const SourceRun* columns, int32_t destinationWidth,
                                uint32_t rowCount, Divider divide) {
  const __m128i zero = _mm_setzero_si128();
  alignas(16) uint32_t total[4];
  for (int32_t i = 0; i < destinationWidth; ++i) {
    const SourceRun run = columns[i];
    const uint16_t* from = sums + static_cast<size_t>(run.first) * 4;
    __m128i sum = zero;
    int32_t x = 0;
    // Each 16-byte load holds the four channel sums of two neighbouring columns. Unpacking against
    // zero widens them into 32-bit lanes, so lane c collects channel c. An odd last column is
    // loaded as 8 bytes.
    for (; x + 2 <= run.count; x += 2) {
      const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * x));
      sum = _mm_add_epi32(sum, _mm_unpacklo_epi16(two, zero));
      sum = _mm_add_epi32(sum, _mm_unpackhi_epi16(two, zero));
    }
    if (x < run.count) {
      const __m128i one = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + 4 * x));
      sum = _mm_add_epi32(sum, _mm_unpacklo_epi16(one, zero));
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(total), sum);
    const uint32_t n = static_cast<uint32_t>(run.count) * rowCount;
    // A one-pixel block's total is the pixel itself, so no division is needed.
    if (n == 1) {
      for (int c = 0; c < 4; ++c) out[i * 4 + c] = static_cast<uint8_t>(total[c]);
      continue;
    }
    for (int c = 0; c < 4; ++c) out[i * 4 + c] = static_cast<uint8_t>(divide(total[c], n));
  }
}

// Blocks of up to 128 pixels: the fixed-point path's sums and their doubles stay below 2^16.
constexpr int32_t kMaxFixedPointBlock = 128;

// Holds floor(32768 / n) for block sizes 1 to 128, built at compile time; entry 0 stays 0.
struct FixedPointReciprocals {
  uint16_t r[kMaxFixedPointBlock + 1] = {};
  constexpr FixedPointReciprocals() {
    for (int n = 1; n <= kMaxFixedPointBlock; ++n) r[n] = static_cast<uint16_t>(32768 / n);
  }
};
constexpr FixedPointReciprocals kReciprocals;

// The fixed-point average of four channels, two destination pixels at a time:
// trunc(2 × sum × r / 65536) is the high half of the 16-bit product (2 × sum) × r.
void AverageColumnsFixedPoint4(uint8_t* __restrict out, const uint16_t* __restrict sums,
                               const SourceRun* columns, int32_t destinationWidth,
                               uint32_t rowCount) {
  // Adds the column sums of pixel i's run in 16-bit lanes; at most 128 pixels of 255 keep the sum
  // at or below 32640, so it cannot wrap.
  auto blockSum = [&](int32_t i) {
    const SourceRun run = columns[i];
    const uint16_t* from = sums + static_cast<size_t>(run.first) * 4;
    __m128i sum = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    for (int32_t x = 1; x < run.count; ++x) {
      sum = _mm_add_epi16(sum, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + 4 * x)));
    }
    return sum;
  };
  auto reciprocal = [&](int32_t i) {
    // The int16_t cast only carries the 16-bit pattern into _mm_setr_epi16; _mm_mulhi_epu16 reads
    // it back as unsigned, so r[1] = 32768 turns 2 × sum back into sum.
    return static_cast<int16_t>(kReciprocals.r[static_cast<uint32_t>(columns[i].count) * rowCount]);
  };
  int32_t i = 0;
  for (; i + 2 <= destinationWidth; i += 2) {
    __m128i sum = _mm_unpacklo_epi64(blockSum(i), blockSum(i + 1));
    // Doubled sums are at most 65280 and still fit unsigned 16-bit lanes; for n = 4 (r = 8192) a
    // sum of 400 becomes 800, and the high half of 800 × 8192 is 100.
    sum = _mm_add_epi16(sum, sum);
    const int16_t first = reciprocal(i), second = reciprocal(i + 1);
    // Lanes 0-3 hold pixel i and lanes 4-7 hold pixel i + 1, each with its own reciprocal, since
    // neighbouring runs can differ in size.
    const __m128i r = _mm_setr_epi16(first, first, first, first, second, second, second, second);
    const __m128i value = _mm_mulhi_epu16(sum, r);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * i), _mm_packus_epi16(value, value));
  }
  if (i < destinationWidth) {
    __m128i sum = blockSum(i);
    sum = _mm_add_epi16(sum, sum);
    const __m128i value = _mm_mulhi_epu16(sum, _mm_set1_epi16(reciprocal(i)));
    const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(value, value));
    std::memcpy(out + 4 * i, &packed, 4);
  }
}

// Averages blocks, one destination row at a time: the column sums of its source rows
// (added in any order), then the sums of each column run. Which sums and which averaging
// are used depends only on the run tables, so a picture fed row by row gives the same
// bytes as a whole one.
template <int kChannels>
class BlockAverager {
 public:
  BlockAverager(int32_t sourceWidth, const SourceRun* columns, int32_t destinationWidth,
                const SourceRun* rows, int32_t destinationHeight, Divider divide)
      : rowBytes_(static_cast<size_t>(sourceWidth) * kChannels),
        columns_(columns),
        destinationWidth_(destinationWidth),
        divide_(divide) {
    // The largest block is bounded by the longest row run times the widest column run; this bound
    // picks the averaging path.
    int32_t longestRun = 0;
    for (int32_t j = 0; j < destinationHeight; ++j) longestRun = std::max(longestRun, rows[j].count);
    int32_t widestRun = 0;
    for (int32_t i = 0; i < destinationWidth; ++i) widestRun = std::max(widestRun, columns[i].count);
    const int64_t largestBlock = int64_t{longestRun} * widestRun;
    // A block of at most 128 pixels has at most 128 rows, so whenever this is set the 16-bit sums
    // are the ones allocated.
    smallFixedPointBlocks_ = kChannels == 4 && !divide.exact && largestBlock <= kMaxFixedPointBlock;
    // Each 32-bit lane of AverageColumnsFourChannels holds a whole block's total for one channel,
    // up to largestBlock × 255.
    totalsFit32Bits_ = largestBlock * 255 <= std::numeric_limits<uint32_t>::max();
    // Exactly one of the two vectors is allocated; Add and Average tell which one by testing
    // sums16_ for emptiness.
    if (longestRun <= kMaxRowsIn16Bits) {
      sums16_.resize(rowBytes_ + 8);
    } else {
      sums64_.resize(rowBytes_);
    }
  }

  // Adds one source row to the sums; the first row of a block replaces them.
  void Add(const uint8_t* row, bool first) {
    if (!sums16_.empty()) {
      AccumulateRow16(sums16_.data(), row, rowBytes_, first);
    } else {
      AccumulateRow64(sums64_.data(), row, rowBytes_, first);
    }
  }

  // Writes the destination row of the `rowCount` rows added since the last first one.
  void Average(uint8_t* out, uint32_t rowCount) const {
    // Paths go from the narrowest lanes to the widest: 16-bit fixed point, then four channels in
    // 32-bit lanes, then the scalar loop with 64-bit totals over 16- or 64-bit sums.
    if (smallFixedPointBlocks_) {
      AverageColumnsFixedPoint4(out, sums16_.data(), columns_, destinationWidth_, rowCount);
    } else if (kChannels == 4 && !sums16_.empty() && totalsFit32Bits_) {
      AverageColumnsFourChannels(out, sums16_.data(), columns_, destinationWidth_, rowCount,
                                 divide_);
    } else if (!sums16_.empty()) {
      AverageColumns<kChannels>(out, sums16_.data(), columns_, destinationWidth_, rowCount,
                                divide_);
    } else {
      AverageColumns<kChannels>(out, sums64_.data(), columns_, destinationWidth_, rowCount,
                                divide_);
    }
  }

 private:
  size_t rowBytes_;
  const SourceRun* columns_;
  int32_t destinationWidth_;
  Divider divide_;
  bool smallFixedPointBlocks_ = false;
  bool totalsFit32Bits_ = false;
  std::vector<uint16_t> sums16_;
  std::vector<uint64_t> sums64_;
};

template <int kChannels>
void AverageBlocks(uint8_t* destination, int64_t destinationStride, int32_t destinationWidth,
                   int32_t destinationHeight, const uint8_t* source, int64_t sourceStride,
                   int32_t sourceWidth, const SourceRun* columns, const SourceRun* rows,
                   Divider divide) {
  BlockAverager<kChannels> averager(sourceWidth, columns, destinationWidth, rows,
                                    destinationHeight, divide);
  // Each destination row adds the rows of its run, with the first one replacing the previous row's
  // sums, and then averages them. On a growing axis every run has one row, so a source row is
  // summed again for each destination row it covers.
  for (int32_t j = 0; j < destinationHeight; ++j) {
    const SourceRun run = rows[j];
    for (int32_t r = 0; r < run.count; ++r) {
      averager.Add(source + (run.first + r) * sourceStride, r == 0);
    }
    averager.Average(destination + j * destinationStride, static_cast<uint32_t>(run.count));
  }
}

// Strong reductions divide exactly; milder ones use the fixed-point reciprocal, which is
// a little low for counts that are not powers of two.
Divider DividerFor(int32_t sw, int32_t sh, int32_t dw, int32_t dh, bool alwaysExact) {
  // Integer ratios decide. Shrinking 1000 columns to 100 gives 10 and exact division; 1000 to 400
  // gives 2 and the fixed-point reciprocal unless alwaysExact is set. A growing axis gives 0.
  return Divider{alwaysExact || sw / dw >= 7 || sh / dh >= 7};
}

// Nearest-pixel replication when neither side shrinks.
template <int kChannels>
void Replicate(uint8_t* destination, int64_t destinationStride, int32_t destinationWidth,
               int32_t destinationHeight, const uint8_t* source, int64_t sourceStride,
               const SourceRun* columns, const SourceRun* rows) {
  for (int32_t j = 0; j < destinationHeight; ++j) {
    uint8_t* out = destination + j * destinationStride;
    // With growth every run has count 1, and neighbouring destination rows often share a source
    // row; in that case the earlier output row is copied instead of rebuilt.
    if (j > 0 && rows[j].first == rows[j - 1].first) {
      std::memcpy(out, out - destinationStride, static_cast<size_t>(destinationWidth) * kChannels);
      continue;
    }
    const uint8_t* in = source + rows[j].first * sourceStride;
    if constexpr (kChannels == 4) {
      auto* to = reinterpret_cast<uint32_t*>(out);
      const auto* from = reinterpret_cast<const uint32_t*>(in);
      for (int32_t i = 0; i < destinationWidth; ++i) to[i] = from[columns[i].first];
    } else {
      for (int32_t i = 0; i < destinationWidth; ++i) {
        std::memcpy(out + i * kChannels, in + columns[i].first * kChannels, kChannels);
      }
    }
  }
}

template <int kChannels>
void AreaResample(uint8_t* destination, int64_t destinationStride, int32_t dw, int32_t dh,
                  const uint8_t* source, int64_t sourceStride, int32_t sw, int32_t sh,
                  bool alwaysExact) {
  if (destination == nullptr || source == nullptr || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) {
    return;
  }
  // memmove, not memcpy, so source and destination rows may overlap.
  if (dw == sw && dh == sh) {
    for (int32_t y = 0; y < dh; ++y) {
      std::memmove(destination + y * destinationStride, source + y * sourceStride,
                   static_cast<size_t>(sw) * kChannels);
    }
    return;
  }
  ScratchBuffer<SourceRun, kFixedColumnEntries> columns(static_cast<size_t>(dw));
  ScratchBuffer<SourceRun, kFixedRowEntries> rows(static_cast<size_t>(dh));
  BuildRunTable(sw, dw, columns.data());
  BuildRunTable(sh, dh, rows.data());
  // Only growth on both axes replicates. When one axis grows and the other shrinks, the growing
  // axis has single-element runs and AverageBlocks handles both.
  if (dw >= sw && dh >= sh) {
    Replicate<kChannels>(destination, destinationStride, dw, dh, source, sourceStride,
                         columns.data(), rows.data());
    return;
  }
  const Divider divide = DividerFor(sw, sh, dw, dh, alwaysExact);
  AverageBlocks<kChannels>(destination, destinationStride, dw, dh, source, sourceStride, sw,
                           columns.data(), rows.data(), divide);
}

}  // namespace

void BuildRunTable(int32_t sourceSize, int32_t destinationSize, SourceRun* table) {
  // On growth every destination index takes one source index, floor(k × sourceSize /
  // destinationSize) in float, clamped to the last index; 2 to 5 gives 0, 0, 0, 1, 1.
  if (destinationSize >= sourceSize) {
    const float ratio = static_cast<float>(sourceSize) / static_cast<float>(destinationSize);
    // k × ratio in extended precision is exact (31 + 24 significant bits at most).
    for (int32_t k = 0; k < destinationSize; ++k) {
      const auto first = static_cast<int32_t>(static_cast<long double>(k) * ratio);
      table[k] = {std::min(first, sourceSize - 1), 1};
    }
    return;
  }
  // On a shrink, a Bresenham-style error term walks source indices 0 to sourceSize − 2. It extends
  // the current run while err is negative and closes the run at i otherwise. For 5 to 2: up = 2,
  // down = −6, and err starts at −2. Index 0 extends the run and 1 closes {0, 2}; 2 and 3 extend
  // the next run, and the final entry is {2, 3}.
  const int64_t up = 2 * (int64_t{destinationSize} - 1);
  const int64_t down = 2 * (int64_t{destinationSize} - sourceSize);
  int64_t err = up - (sourceSize - 1);
  int32_t k = 0;
  int32_t run = 0;
  for (int32_t i = 0; i <= sourceSize - 2; ++i) {
    if (err < 0) {
      err += up;
      ++run;
      continue;
    }
    ++k;
    err += down;
    if (k - 1 < destinationSize) table[k - 1] = {i - run, run + 1};
    run = 0;
  }
  // The last entry takes the remaining tail; a single destination entry gets {0, sourceSize},
  // since up is 0 and err stays negative.
  table[destinationSize - 1] = {sourceSize - 1 - run, run + 1};
}

void AreaResample32(uint32_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                    const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight) {
  // Rows are packed at four bytes per pixel, and mild reductions may use the fixed-point divider.
  AreaResample<4>(reinterpret_cast<uint8_t*>(destination), int64_t{destinationWidth} * 4,
                  destinationWidth, destinationHeight, reinterpret_cast<const uint8_t*>(source),
                  int64_t{sourceWidth} * 4, sourceWidth, sourceHeight, false);
}

void AreaResample24(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                    const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight) {
  // Three-channel pictures always divide exactly; rows use the Row24Bytes stride.
  AreaResample<3>(destination, Row24Bytes(destinationWidth), destinationWidth, destinationHeight,
                  source, Row24Bytes(sourceWidth), sourceWidth, sourceHeight, true);
}

void ResampleInto(const DibImage* image, DibImage* destination) {
  if (PixelCount(image) == 0 || PixelCount(destination) == 0) return;
  AreaResample32(Pixels(destination), Width(destination), Height(destination), Pixels(image),
                 Width(image), Height(image));
}

void ResampleInto24(const Image24* image, Image24* destination) {
  if (PixelBytes(image) == 0 || PixelBytes(destination) == 0) return;
  AreaResample24(Bytes(destination), destination->header.width, destination->header.height,
                 Bytes(image), image->header.width, image->header.height);
}

DibImage* ResizedCopy32(const DibImage* image, int32_t width, int32_t height, DibImage* target) {
  if (image == nullptr) return nullptr;
  // The recursive call reads from the copy, which is not the target, so it goes only one level
  // deep; the copy is freed whatever the result.
  if (image == target) {
    // Resizing a picture into its own block: read from a copy.
    DibImage* copy = CopyImage32(image, nullptr);
    if (copy == nullptr) return nullptr;
    DibImage* result = ResizedCopy32(copy, width, height, target);
    FreeBlock(copy);
    return result;
  }
  DibImage* result = PrepareTarget32(target, width, height);
  if (result == nullptr) return nullptr;
  ResampleInto(image, result);
  return result;
}

Image24* ResizedCopy24(const Image24* image, int32_t width, int32_t height) {
  if (image == nullptr) return nullptr;
  Image24* result = NewImage24(width, height);
  if (result == nullptr) return nullptr;
  ResampleInto24(image, result);
  return result;
}

DibImage* HalveInto(const DibImage* image, DibImage* target) {
  if (image == nullptr) return nullptr;
  const bool hasPixels = PixelCount(image) > 0;
  const int64_t width = hasPixels ? Width(image) : 0;
  const int64_t height = hasPixels ? Height(image) : 0;
  const uint8_t* in = reinterpret_cast<const uint8_t*>(Pixels(image));
  // Each result pixel reads source pixels at or after its own place, so halving a picture
  // into its own block is safe.
  DibImage* result = PrepareTarget32(target, width / 2, height / 2);
  if (result == nullptr) return nullptr;
  uint8_t* out = reinterpret_cast<uint8_t*>(Pixels(result));
  // Sizes round down, so an odd last column or row of the source is ignored; a picture with no
  // pixels prepares a target of width and height 0.
  const int64_t halfWidth = width / 2;
  for (int64_t y = 0; y < height / 2; ++y) {
    const uint8_t* low = in + 2 * y * width * 4;
    const uint8_t* high = low + width * 4;
    uint8_t* row = out + y * halfWidth * 4;
    for (int64_t x = 0; x < halfWidth * 4; ++x) {
      // x walks output bytes, and k is the same channel of the left source pixel of the pair. x =
      // 5 (pixel 1, channel 1) gives k = 9, and k + 4 = 13 is its right neighbour. The shift
      // floors the mean of the four bytes.
      const int64_t k = (x / 4) * 8 + x % 4;
      row[x] = static_cast<uint8_t>((low[k] + low[k + 4] + high[k] + high[k + 4]) >> 2);
    }
  }
  return result;
}

// The run tables live here so the pointers the averager keeps into them stay valid; the averager
// is built only after the tables are filled.
struct StreamingAreaReducer32::State {
  std::vector<SourceRun> columns;
  std::vector<SourceRun> rows;
  std::optional<BlockAverager<4>> averager;
};

StreamingAreaReducer32::StreamingAreaReducer32(int32_t sourceWidth, int32_t sourceHeight,
                                               uint32_t* destination, int32_t destinationWidth,
                                               int32_t destinationHeight)
    : state_(std::make_unique<State>()),
      destination_(reinterpret_cast<uint8_t*>(destination)),
      destinationStride_(int64_t{destinationWidth} * 4),
      sourceHeight_(sourceHeight),
      nextRow_(destinationHeight - 1) {
  // A refused size or a null destination sets nextRow_ to −1, and AddRow then ignores every row.
  if (!Handles(sourceWidth, sourceHeight, destinationWidth, destinationHeight) ||
      destination == nullptr) {
    nextRow_ = -1;
    return;
  }
  state_->columns.resize(static_cast<size_t>(destinationWidth));
  state_->rows.resize(static_cast<size_t>(destinationHeight));
  BuildRunTable(sourceWidth, destinationWidth, state_->columns.data());
  BuildRunTable(sourceHeight, destinationHeight, state_->rows.data());
  state_->averager.emplace(
      sourceWidth, state_->columns.data(), destinationWidth, state_->rows.data(),
      destinationHeight,
      DividerFor(sourceWidth, sourceHeight, destinationWidth, destinationHeight, false));
}

StreamingAreaReducer32::~StreamingAreaReducer32() = default;

void StreamingAreaReducer32::AddRow(const uint32_t* row) {
  // Rows beyond the source height, or after a refused setup, are dropped.
  if (nextRow_ < 0 || received_ >= sourceHeight_) return;
  // Rows arrive from the top; pictures are stored bottom-up, so the first rows
  // complete the last destination row, and each block's rows come highest first.
  const int32_t memoryRow = sourceHeight_ - 1 - received_++;
  const SourceRun run = state_->rows[static_cast<size_t>(nextRow_)];
  // For sourceHeight 6 and destination height 2, the row runs are {0, 3} and {3, 3}. Memory rows
  // 5, 4 and 3 fill destination row 1, with 5 starting the block and 3 writing it. Rows 2, 1 and 0
  // then fill row 0.
  state_->averager->Add(reinterpret_cast<const uint8_t*>(row),
                        memoryRow == run.first + run.count - 1);
  if (memoryRow == run.first) {
    state_->averager->Average(destination_ + nextRow_ * destinationStride_,
                              static_cast<uint32_t>(run.count));
    --nextRow_;
  }
}

}  // namespace velmora::rasterkit
