#include "plugins/rasterkit/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "plugins/rasterkit/image_blocks.h"

namespace velmora::rasterkit {

namespace {

// Where a straight edge of a triangle meets the rows of the picture.
struct Edge {
  bool crosses = false;
  int64_t firstRow = 0;
  int64_t lastRow = -1;
  long double lowX = 0;
  long double lowY = 0;
  long double slope = 0;  // x per row

  bool Crosses(int64_t row) const { return crosses && row >= firstRow && row <= lastRow; }

  // The x of the edge on that row, cut to a whole number toward zero and kept in range.
  int32_t XAt(int64_t row) const {
    const long double x = std::trunc(lowX + (static_cast<long double>(row) - lowY) * slope);
    if (!(x > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (!(x < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(x);
  }
};

Edge MakeEdge(float xa, float ya, float xb, float yb, int64_t height) {
  Edge edge;
  if (!std::isfinite(xa) || !std::isfinite(ya) || !std::isfinite(xb) || !std::isfinite(yb)) {
    return edge;
  }
  if (ya == yb) return edge;  // a level edge crosses no row
  if (ya > yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
  const long double lowY = ya;
  const long double highY = yb;
  const long double first = std::max<long double>(std::ceil(lowY), 0);
  long double last = std::floor(highY);
  if (last == highY) last -= 1;  // a whole-numbered top end belongs to the next edge
  last = std::min<long double>(last, static_cast<long double>(height - 1));
  if (first > last) return edge;
  edge.crosses = true;
  edge.firstRow = static_cast<int64_t>(first);
  edge.lastRow = static_cast<int64_t>(last);
  edge.lowX = xa;
  edge.lowY = lowY;
  edge.slope = (static_cast<long double>(xb) - xa) / (highY - lowY);
  return edge;
}

}  // namespace

void DrawLine(DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  if (PixelCount(image) == 0) return;
  const int64_t width = Width(image);
  const int64_t height = Height(image);
  uint32_t* pixels = Pixels(image);
  auto put = [&](int64_t x, int64_t y) {
    if (x >= 0 && x < width && y >= 0 && y < height) pixels[y * width + x] = colour;
  };
  put(x0, y0);
  put(x1, y1);
  const int64_t dx = std::llabs(int64_t{x1} - x0);
  const int64_t dy = std::llabs(int64_t{y1} - y0);
  const bool alongX = dx >= dy;
  // Walk up the longer axis whichever end came first, so both directions give one line.
  if (alongX ? x0 > x1 : y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int64_t longStart = alongX ? x0 : y0;
  const int64_t shortStart = alongX ? y0 : x0;
  const int64_t longDiff = alongX ? dx : dy;
  const int64_t shortDiff = alongX ? dy : dx;
  const int64_t shortStep = (alongX ? y1 > y0 : x1 > x0) ? 1 : -1;
  const int64_t longLimit = alongX ? width : height;
  // The error-term walk moves the short coordinate after step t by
  // floor((2·short·t + long) / (2·long)), so any step can be found directly: only the
  // steps inside the picture are visited, however far the ends lie outside.
  const int64_t firstStep = std::max<int64_t>(1, -longStart);
  const int64_t lastStep = std::min<int64_t>(longDiff - 1, longLimit - 1 - longStart);
  for (int64_t t = firstStep; t <= lastStep; ++t) {
    const __int128 moves = (static_cast<__int128>(2 * shortDiff) * t + longDiff) / (2 * longDiff);
    const int64_t shortPos = shortStart + shortStep * static_cast<int64_t>(moves);
    if (alongX) {
      put(longStart + t, shortPos);
    } else {
      put(shortPos, longStart + t);
    }
  }
}

int32_t FillSpan(DibImage* image, int32_t x0, int32_t x1, int32_t y, uint32_t colour) {
  if (PixelCount(image) == 0 || y < 0 || y >= Height(image)) return 0;
  const int64_t width = Width(image);
  const int64_t first = std::max<int64_t>(std::min(x0, x1), 0);
  const int64_t last = std::min<int64_t>(std::max(x0, x1), width - 1);
  if (first > last) return 0;
  uint32_t* row = Pixels(image) + y * width;
  std::fill(row + first, row + last + 1, colour);
  return static_cast<int32_t>(last - first + 1);
}

int32_t FillRect(DibImage* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
  if (PixelCount(image) == 0) return 0;
  const int32_t first = std::max(std::min(y0, y1), 0);
  const int32_t last = std::min(std::max(y0, y1), Height(image) - 1);
  int32_t written = 0;
  for (int32_t y = first; y <= last; ++y) written += FillSpan(image, x0, x1, y, colour);
  return written;
}

DibImage* FillTriangle(DibImage* image, float x1, float y1, float x2, float y2, float x3, float y3,
                       uint32_t colour) {
  if (PixelCount(image) == 0) return image;
  const int64_t height = Height(image);
  const Edge edges[3] = {MakeEdge(x1, y1, x2, y2, height), MakeEdge(x2, y2, x3, y3, height),
                         MakeEdge(x3, y3, x1, y1, height)};
  int64_t firstRow = std::numeric_limits<int64_t>::max();
  int64_t lastRow = -1;
  for (const Edge& edge : edges) {
    if (!edge.crosses) continue;
    firstRow = std::min(firstRow, edge.firstRow);
    lastRow = std::max(lastRow, edge.lastRow);
  }
  for (int64_t row = firstRow; row <= lastRow; ++row) {
    int first = 0;
    while (first < 3 && !edges[first].Crosses(row)) ++first;
    int second = first + 1;
    while (second < 3 && !edges[second].Crosses(row)) ++second;
    if (second >= 3) continue;
    const auto y = static_cast<int32_t>(row);
    DrawLine(image, edges[first].XAt(row), y, edges[second].XAt(row), y, colour);
  }
  return image;
}

}  // namespace velmora::rasterkit
