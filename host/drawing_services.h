// Small drawing services the windows and image operations share: colour values and
// pixels, one-pixel blending, fitted copies, tinting through a colour ramp, and the
// checkerboard laid under pictures with transparency.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::host {

// A platform colour value holds red in its low byte; a pixel holds blue in its low byte.
uint32_t ColourValueToPixel(uint32_t colourValue);  // alpha 255

struct FloatColour {
  float red = 0, green = 0, blue = 0, alpha = 1;
};
FloatColour PixelToFloatColour(uint32_t pixel);
uint32_t FloatColourToValue(float red, float green, float blue);

// The alpha-over rule on one pixel: source over *destination.
void BlendPixel(uint32_t* destination, uint32_t source);

// A new picture: the largest size inside width x height with the picture's proportions.
// Null for an empty fit.
DibImage* FittedCopy(const DibImage* picture, int32_t width, int32_t height, bool interpolate);

// Recolours through a ramp black -> colour -> white by each pixel's red byte; alpha stays.
void TintPicture(DibImage* picture, uint32_t colourValue);

// Lays the picture over checkerboard tiles (built-in picture 192, alpha forced to 255),
// the way controls show pictures that have transparency. With `twice`, the tiles drawn
// at twice the pixels, for a picture made for a screen of twice the density.
void LayOverCheckerboard(DibImage* picture, bool twice = false);

}  // namespace velmora::host
