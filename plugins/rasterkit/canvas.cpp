/*
 * Grows, shrinks and crops 32-bit pictures, and walks the part of one picture that lies on another
 * when it is placed at (x, y). FindOverlap is the clipping step all of them share: it turns a
 * placement into offset ranges inside the placed rectangle. WalkOverlap uses those ranges for Blit
 * and the two callback walkers. CropCopy uses them with the roles swapped, so the picture is the
 * target and the crop rectangle is the placed one. Pixels are addressed as y × width + x with no
 * row padding, and new results come from NewImage32 or PrepareTarget32.
 */
#include "plugins/rasterkit/canvas.h"

#include <algorithm>
#include <cstring>

#include "host/abi/alpha_over.h"
#include "plugins/rasterkit/image_blocks.h"

namespace velmora::rasterkit {

namespace {

// Fill for the parts of a crop rectangle that lie off the picture: top byte set, the other three
// bytes zero.
constexpr uint32_t kOpaqueBlack = 0xff000000u;

// Calls visit(destination pixel, source pixel) for every overlapping pair, row by row from
// the source's first row; returns the number of pairs.
template <typename Visit>
int32_t WalkOverlap(DibImage* destination, int32_t x, int32_t y, const DibImage* source,
                    Visit visit) {
  // PixelCount is 0 for a null picture or a bad size, so either side being empty visits nothing
  // and returns 0.
  if (PixelCount(destination) == 0 || PixelCount(source) == 0) return 0;
  const int64_t dw = Width(destination);
  const int64_t sw = Width(source);
  // Offsets are inside the source. For example, dw = 10, x = −3 and sw = 5 give firstU = 3 and
  // endU = 5, so source columns 3 and 4 land on destination columns 0 and 1.
  const Overlap o = FindOverlap(dw, Height(destination), x, y, sw, Height(source));
  if (o.Empty()) return 0;
  uint32_t* to = Pixels(destination);
  const uint32_t* from = Pixels(source);
  for (int64_t v = o.firstV; v < o.endV; ++v) {
    // Adding x here makes toRow[u] destination column x + u, matching source column u.
    uint32_t* toRow = to + (y + v) * dw + x;
    const uint32_t* fromRow = from + v * sw;
    for (int64_t u = o.firstU; u < o.endU; ++u) visit(toRow[u], fromRow[u]);
  }
  // The pair count is the area of the clipped rectangle, which is exactly how many times visit
  // ran.
  return static_cast<int32_t>((o.endU - o.firstU) * (o.endV - o.firstV));
}

}  // namespace

// Each range starts where the placed offset stops being left of or below 0 and ends where it runs
// past the target. For example, targetWidth 8, x = 6 and width 5 give u in [0, 2). When x ≥
// targetWidth, endU ≤ 0 and the overlap is Empty.
Overlap FindOverlap(int64_t targetWidth, int64_t targetHeight, int64_t x, int64_t y, int64_t width,
                    int64_t height) {
  Overlap o;
  o.firstU = std::max<int64_t>(0, -x);
  o.endU = std::min(width, targetWidth - x);
  o.firstV = std::max<int64_t>(0, -y);
  o.endV = std::min(height, targetHeight - y);
  return o;
}

DibImage* GrowCanvas(const DibImage* image, int32_t border, int32_t mode, uint32_t colour) {
  if (image == nullptr) return nullptr;
  // A border of zero or less gives a plain copy, whatever the mode.
  if (border <= 0) return CopyImage32(image, nullptr);
  const int64_t width = Width(image);
  const int64_t height = Height(image);
  const int64_t n = border;
  if (mode == kGrowShrink) {
    // Cuts `border` from every side. For example, 10 × 8 with border 2 crops x 2..8 and y 2..6,
    // giving 6 × 4.
    return CropCopy(image, border, border, static_cast<int32_t>(width - n),
                    static_cast<int32_t>(height - n), nullptr);
  }
  // An unknown mode yields null, but only once the border is positive.
  if (mode != kGrowWithColour && mode != kGrowRepeatingEdges) return nullptr;
  DibImage* result = NewImage32(width + 2 * n, height + 2 * n);
  if (result == nullptr) return nullptr;
  const int64_t resultWidth = width + 2 * n;
  const int64_t resultHeight = height + 2 * n;
  uint32_t* out = Pixels(result);
  const uint32_t* in = Pixels(image);
  if (mode == kGrowWithColour || width == 0 || height == 0) {
    // An empty picture has no edge to repeat: its border takes the colour.
    std::fill(out, out + resultWidth * resultHeight, colour);
    for (int64_t y = 0; y < height; ++y) {
      std::memcpy(out + (y + n) * resultWidth + n, in + y * width, 4 * static_cast<size_t>(width));
    }
    return result;
  }
  // Repeating edges: each output row copies the source row clamped into range, then extends its
  // first and last pixel sideways, so every corner takes the nearest corner pixel.
  for (int64_t y = 0; y < resultHeight; ++y) {
    const uint32_t* from = in + std::clamp<int64_t>(y - n, 0, height - 1) * width;
    uint32_t* to = out + y * resultWidth;
    std::fill(to, to + n, from[0]);
    std::memcpy(to + n, from, 4 * static_cast<size_t>(width));
    std::fill(to + n + width, to + resultWidth, from[width - 1]);
  }
  return result;
}

DibImage* CropCopy(const DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   DibImage* target) {
  if (image == nullptr) return nullptr;
  if (target == image) {
    // Cropping a picture into its own block: read from a copy, since the header and the
    // rows change under the walk.
    DibImage* copy = CopyImage32(image, nullptr);
    if (copy == nullptr) return nullptr;
    // The copy is never the target, so this call takes the normal path and does not recurse again.
    DibImage* result = CropCopy(copy, x0, y0, x1, y1, target);
    FreeBlock(copy);
    return result;
  }
  const int64_t left = std::min(x0, x1);
  const int64_t bottom = std::min(y0, y1);
  // Corner order does not matter, and the larger coordinate is excluded. For example, x0 = 5 and
  // x1 = 2 give columns 2, 3 and 4. Equal coordinates still give one column or row.
  const int64_t width = x0 == x1 ? 1 : int64_t{std::max(x0, x1)} - left;
  const int64_t height = y0 == y1 ? 1 : int64_t{std::max(y0, y1)} - bottom;
  // A picture with no valid pixels counts as 0 × 0, so the whole crop turns black.
  const bool hasPixels = PixelCount(image) > 0;
  const int64_t sourceWidth = hasPixels ? Width(image) : 0;
  const int64_t sourceHeight = hasPixels ? Height(image) : 0;
  // A given target gets a new header in place, so it must already have room for width × height
  // pixels.
  DibImage* result = PrepareTarget32(target, width, height);
  if (result == nullptr) return nullptr;
  uint32_t* out = Pixels(result);
  const uint32_t* in = Pixels(image);
  // The part of the rectangle that lies on the picture; the rest is opaque black.
  const Overlap o = FindOverlap(sourceWidth, sourceHeight, left, bottom, width, height);
  if (o.Empty()) {
    std::fill(out, out + width * height, kOpaqueBlack);
    return result;
  }
  for (int64_t v = 0; v < height; ++v) {
    uint32_t* row = out + v * width;
    if (v < o.firstV || v >= o.endV) {
      std::fill(row, row + width, kOpaqueBlack);
      continue;
    }
    std::fill(row, row + o.firstU, kOpaqueBlack);
    std::memcpy(row + o.firstU, in + (bottom + v) * sourceWidth + left + o.firstU,
                4 * static_cast<size_t>(o.endU - o.firstU));
    std::fill(row + o.endU, row + width, kOpaqueBlack);
  }
  return result;
}

int32_t Blit(DibImage* destination, int32_t x, int32_t y, const DibImage* source, int32_t blend) {
  // Any nonzero blend puts each source pixel over the destination with AlphaOver; zero overwrites.
  if (blend != 0) {
    return WalkOverlap(destination, x, y, source,
                       [](uint32_t& to, const uint32_t& from) { AlphaOver(to, from); });
  }
  return WalkOverlap(destination, x, y, source,
                     [](uint32_t& to, const uint32_t& from) { to = from; });
}

int32_t ForEachOverlap(DibImage* destination, int32_t x, int32_t y, DibImage* source,
                       PairFn32 function) {
  // A null callback visits nothing and reports 0 pairs.
  if (function == nullptr) return 0;
  return WalkOverlap(destination, x, y, source, [function](uint32_t& to, const uint32_t& from) {
    // The walk reads the source through a const reference, so the constness is cast away to match
    // the callback's signature.
    function(&to, const_cast<uint32_t*>(&from));
  });
}

int32_t ForEachOverlapWithData(DibImage* destination, int32_t x, int32_t y, DibImage* source,
                               PairDataFn32 function, void* data) {
  if (function == nullptr) return 0;
  return WalkOverlap(destination, x, y, source,
                     [function, data](uint32_t& to, const uint32_t& from) {
                       // The same `data` pointer is passed, unchanged, to every call.
                       function(&to, const_cast<uint32_t*>(&from), data);
                     });
}

}  // namespace velmora::rasterkit
