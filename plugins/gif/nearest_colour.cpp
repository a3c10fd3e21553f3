/*
 * Answers nearest-palette-entry queries through a cache of per-cell candidate lists that is filled
 * in lazily. Find locates the colour's cell and has ListCandidates fill that cell's list the first
 * time the cell is met. It then measures only the listed entries. MapToNearest makes one
 * NearestColour per call and skips the lookup while consecutive pixels repeat a colour.
 */
#include "plugins/gif/nearest_colour.h"

#include <algorithm>
#include <limits>

namespace velmora::formats::gif {
namespace {

constexpr int kCells = 1 << 15;
constexpr int kCellSide = 8;

int CellOf(uint8_t red, uint8_t green, uint8_t blue) {
  // The top five bits of each channel pick the cell: (200, 17, 255) gives 25, 2, 31 and cell 25 *
  // 1024 + 2 * 32 + 31 = 25695.
  return ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
}

}  // namespace

NearestColour::NearestColour(std::span<const uint8_t> palette)
    : cellStart_(kCells, kNotListed), cellCount_(kCells, 0) {
  for (size_t i = 0; i + 2 < palette.size(); i += 3) {
    palette_.push_back({palette[i], palette[i + 1], palette[i + 2]});
  }
}

void NearestColour::ListCandidates(int cell) {
  const int low[3] = {(cell >> 10) * kCellSide, ((cell >> 5) & 31) * kCellSide,
                      (cell & 31) * kCellSide};
  std::vector<int> closest(palette_.size());
  int bound = std::numeric_limits<int>::max();
  for (size_t i = 0; i < palette_.size(); ++i) {
    int near = 0, far = 0;
    for (int c = 0; c < 3; ++c) {
      const int value = palette_[i][c];
      const int lo = low[c], hi = low[c] + kCellSide - 1;
      // inside is the channel's distance to the cell's range, 0 when the value lies within it;
      // outside is its distance to the farther end of the range.
      const int inside = value < lo ? lo - value : value > hi ? value - hi : 0;
      const int outside = std::max(std::abs(value - lo), std::abs(value - hi));
      near += inside * inside;
      far += outside * outside;
    }
    closest[i] = near;
    // bound is the smallest worst-case distance, so some entry is always that close, and any entry
    // whose best case exceeds it can never win.
    bound = std::min(bound, far);
  }
  cellStart_[cell] = static_cast<uint32_t>(candidates_.size());
  for (size_t i = 0; i < palette_.size(); ++i) {
    // Keeping equal values and adding them in index order lets Find's lower-index tie rule hold.
    // The entry that set bound always qualifies, since near never exceeds far, so the list is
    // never empty for a non-empty palette.
    if (closest[i] <= bound) candidates_.push_back(static_cast<uint8_t>(i));
  }
  cellCount_[cell] = static_cast<uint16_t>(candidates_.size() - cellStart_[cell]);
}

uint8_t NearestColour::Find(uint8_t red, uint8_t green, uint8_t blue) {
  const int cell = CellOf(red, green, blue);
  if (cellStart_[cell] == kNotListed) ListCandidates(cell);
  const uint8_t* candidate = candidates_.data() + cellStart_[cell];
  const uint8_t* const end = candidate + cellCount_[cell];
  uint8_t bestIndex = *candidate;
  int best = std::numeric_limits<int>::max();
  for (; candidate != end; ++candidate) {
    const std::array<int, 3>& entry = palette_[*candidate];
    const int dr = entry[0] - red, dg = entry[1] - green, db = entry[2] - blue;
    const int distance = dr * dr + dg * dg + db * db;
    // Candidates come in index order: the first of equal distances stays.
    if (distance < best) {
      best = distance;
      bestIndex = *candidate;
    }
  }
  return bestIndex;
}

std::vector<uint8_t> MapToNearest(std::span<const uint8_t> rgb, std::span<const uint8_t> palette) {
  NearestColour nearest(palette);
  std::vector<uint8_t> indexes(rgb.size() / 3);
  // No 24-bit colour equals this value, so the first pixel always does a lookup.
  uint32_t lastColour = 0xFFFFFFFFu;
  uint8_t lastIndex = 0;
  for (size_t i = 0, p = 0; p < indexes.size(); ++p, i += 3) {
    const uint32_t colour = (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
    if (colour != lastColour) {
      lastIndex = nearest.Find(rgb[i], rgb[i + 1], rgb[i + 2]);
      lastColour = colour;
    }
    indexes[p] = lastIndex;
  }
  return indexes;
}

}  // namespace velmora::formats::gif
