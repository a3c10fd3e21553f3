// Placing style pieces on a picture. Positions are top-down (y = 0 is the top row)
// while pictures store their rows bottom-up; everything outside the picture is
// clipped.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::imaging {

// Wherever the piece covers the picture, the picture's alpha is scaled by the piece's
// red value (255 keeps it, 0 clears it): an opaque picture takes the red value itself.
void SetAlphaFromPiece(DibImage* image, const DibImage* piece, int32_t x, int32_t y);

// Copies the piece's pixels over the picture.
void DrawPiece(DibImage* image, const DibImage* piece, int32_t x, int32_t y);

// A top-down rectangle, right and bottom excluded; the default covers everything.
struct PieceClip {
  int64_t left = 0, top = 0;
  int64_t right = INT64_MAX, bottom = INT64_MAX;
};
// DrawPiece, touching only the pixels inside `clip`.
void DrawPieceClipped(DibImage* image, const DibImage* piece, int32_t x, int32_t y,
                      const PieceClip& clip);

// Lightens or darkens the covered pixels by the piece's red value: 128 leaves them,
// above lightens towards white, below darkens towards black. Alpha is untouched.
void ShadeWithPiece(DibImage* image, const DibImage* piece, int32_t x, int32_t y);

// Lays `image` over an opaque `canvas` by its alpha.
void BlendOver(DibImage* canvas, const DibImage* image, int32_t x, int32_t y);

// The opaque pixel of a colour value (red in the low byte).
inline uint32_t ColourValueToPixel(uint32_t colour) {
  return MakePixel(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 255);
}

}  // namespace velmora::imaging
