#include "imaging/styles/piece_drawing.h"

#include <algorithm>

namespace velmora::imaging {
namespace {

// Visits every pixel pair where `piece` placed at top-down (x, y) overlaps `image`,
// within the top-down clip rectangle when one is given.
template <typename Visit>
void ForOverlap(DibImage* image, const DibImage* piece, int32_t x, int32_t y, Visit visit,
                const PieceClip& clip = PieceClip{}) {
  if (!image || !piece) return;
  const int64_t iw = Width(image), ih = Height(image);
  const int64_t pw = Width(piece), ph = Height(piece);
  const int64_t x0 = std::max<int64_t>({0, x, clip.left});
  const int64_t x1 = std::min<int64_t>({iw, int64_t{x} + pw, clip.right});
  const int64_t y0 = std::max<int64_t>({0, y, clip.top});
  const int64_t y1 = std::min<int64_t>({ih, int64_t{y} + ph, clip.bottom});
  if (x0 >= x1 || y0 >= y1) return;
  uint32_t* pixels = Pixels(image);
  const uint32_t* source = Pixels(piece);
  for (int64_t ty = y0; ty < y1; ++ty) {
    uint32_t* row = pixels + (ih - 1 - ty) * iw;
    const uint32_t* pieceRow = source + (ph - 1 - (ty - y)) * pw;
    for (int64_t tx = x0; tx < x1; ++tx) visit(row[tx], pieceRow[tx - x]);
  }
}

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

}  // namespace

void SetAlphaFromPiece(DibImage* image, const DibImage* piece, int32_t x, int32_t y) {
  // The picture's own transparency stays: an opaque pixel takes the piece's value
  // exactly, a half-transparent one half of it.
  ForOverlap(image, piece, x, y, [](uint32_t& target, uint32_t source) {
    const uint32_t alpha = (target >> 24) * Channel(source, 16) / 255;
    target = (target & 0x00FFFFFF) | (alpha << 24);
  });
}

void DrawPiece(DibImage* image, const DibImage* piece, int32_t x, int32_t y) {
  ForOverlap(image, piece, x, y, [](uint32_t& target, uint32_t source) { target = source; });
}

void DrawPieceClipped(DibImage* image, const DibImage* piece, int32_t x, int32_t y,
                      const PieceClip& clip) {
  ForOverlap(
      image, piece, x, y, [](uint32_t& target, uint32_t source) { target = source; }, clip);
}

void ShadeWithPiece(DibImage* image, const DibImage* piece, int32_t x, int32_t y) {
  ForOverlap(image, piece, x, y, [](uint32_t& target, uint32_t source) {
    const uint32_t red = Channel(source, 16);
    if (red == 128) return;
    // The strength is (red / 128 - 1) x 255 above 128 and red / 128 x 255 below; both
    // are exact in integers because 128 is a power of two.
    const bool lighten = red > 128;
    const uint32_t c = lighten ? std::min<uint32_t>(255, (red - 128) * 255 / 128) : red * 255 / 128;
    uint32_t result = target & 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t v = Channel(target, shift);
      const uint32_t shaded = lighten ? (c * 255 + v * (255 - c)) / 255 : (c * v + 255 - c) / 255;
      result |= std::min<uint32_t>(255, shaded) << shift;
    }
    target = result;
  });
}

void BlendOver(DibImage* canvas, const DibImage* image, int32_t x, int32_t y) {
  ForOverlap(canvas, image, x, y, [](uint32_t& target, uint32_t source) {
    const uint32_t a = source >> 24;
    if (a == 0) return;
    if (a == 255) {
      target = source;
      return;
    }
    uint32_t result = 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
      result |= ((Channel(target, shift) * (255 - a) + Channel(source, shift) * a) / 255) << shift;
    }
    target = result;
  });
}

}  // namespace velmora::imaging
