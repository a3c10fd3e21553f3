/*
 * Converts between platform colour values, pixels and float colours, and builds picture operations
 * on top of the raster services. These are one-pixel blending, a copy fitted to a box, tinting
 * through a three-key ColourRamp, and laying a picture over a checkerboard tiled from a built-in
 * picture. Each operation that uses the raster services returns null, or does nothing, when
 * Raster() gives null.
 */
#include "host/drawing_services.h"

#include <cmath>
#include <cstdint>

#include "host/builtin_pictures.h"
#include "host/colour_ramp.h"
#include "host/plugin_host.h"
#include "host/abi/alpha_over.h"

namespace velmora::host {
namespace {

constexpr float kByteToUnit = 0.003921569f;
constexpr int32_t kCheckerboardPicture = 192;

// A fitted side, truncated toward zero; 0 for anything that is no usable size.
int32_t FittedSide(long double value) {
  // The negated test also rejects NaN. Example: a fit of 0.7 becomes 0, so no copy is made.
  if (!(value >= 1) || value > static_cast<long double>(INT32_MAX)) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace

uint32_t ColourValueToPixel(uint32_t colourValue) {
  const uint32_t red = colourValue & 0xFF;
  const uint32_t green = (colourValue >> 8) & 0xFF;
  const uint32_t blue = (colourValue >> 16) & 0xFF;
  return MakePixel(red, green, blue, 255);
}

FloatColour PixelToFloatColour(uint32_t pixel) {
  FloatColour colour;
  colour.blue = static_cast<float>(pixel & 0xFF) * kByteToUnit;
  colour.green = static_cast<float>((pixel >> 8) & 0xFF) * kByteToUnit;
  colour.red = static_cast<float>((pixel >> 16) & 0xFF) * kByteToUnit;
  colour.alpha = 1.0f;
  return colour;
}

uint32_t FloatColourToValue(float red, float green, float blue) {
  return ChannelByte(blue * 255.0f) | ChannelByte(green * 255.0f) << 8 |
         ChannelByte(red * 255.0f) << 16;
}

void BlendPixel(uint32_t* destination, uint32_t source) {
  if (destination) AlphaOver(*destination, source);
}

DibImage* FittedCopy(const DibImage* picture, int32_t width, int32_t height, bool interpolate) {
  RasterServices* raster = Raster();
  if (!raster || !picture) return nullptr;
  const long double w = Width(picture);
  const long double h = Height(picture);
  if (!(w > 0) || !(h > 0)) return nullptr;
  const long double boxWidth = width;
  const long double boxHeight = height;
  long double fitWidth = 0;
  long double fitHeight = 0;
  // Example: a 400 x 200 picture in a 100 x 100 box gives t = 50 and a 100 x 50 fit. In a 50 x 100
  // box, t = 200 exceeds 50, so the fit is 50 x 25.
  if (width < height) {
    const long double t = std::trunc(w / h * boxHeight);
    if (boxWidth < t) {
      fitWidth = boxWidth;
      fitHeight = std::trunc(h / w * boxWidth);
    } else {
      fitWidth = t;
      fitHeight = boxHeight;
    }
  } else {
    const long double t = std::trunc(h / w * boxWidth);
    if (boxHeight < t) {
      fitWidth = std::trunc(w / h * boxHeight);
      fitHeight = boxHeight;
    } else {
      fitWidth = boxWidth;
      fitHeight = t;
    }
  }
  const int32_t fittedWidth = FittedSide(fitWidth);
  const int32_t fittedHeight = FittedSide(fitHeight);
  if (fittedWidth <= 0 || fittedHeight <= 0 || !IsAllowedImageSize(fittedWidth, fittedHeight)) {
    return nullptr;
  }
  // Without interpolation the raster services make the resized copy in one call. With it, a blank
  // picture of the fitted size is made and the original is scaled into it; a failed create returns
  // null.
  if (!interpolate) return raster->ResizedCopy32(picture, fittedWidth, fittedHeight, nullptr);
  DibImage* copy = raster->CreateImage32(fittedWidth, fittedHeight, nullptr);
  if (copy) raster->ScaleInto(picture, copy);
  return copy;
}

void TintPicture(DibImage* picture, uint32_t colourValue) {
  if (!picture || Width(picture) <= 0 || Height(picture) <= 0) return;
  // The keys hold the colour in pixel byte order (blue first), so each ramp result
  // drops straight into the pixel's blue, green and red bytes.
  const uint32_t pixel = ColourValueToPixel(colourValue);
  ColourRamp ramp;
  ramp.AddColourKey(0, 0, 0, 0);
  ramp.AddColourKey(static_cast<float>(pixel & 0xFF) / 255.0f,
                    static_cast<float>((pixel >> 8) & 0xFF) / 255.0f,
                    static_cast<float>((pixel >> 16) & 0xFF) / 255.0f, 192.0f / 255.0f);
  ramp.AddColourKey(1, 1, 1, 1);
  uint32_t* pixels = Pixels(picture);
  const size_t count = static_cast<size_t>(Width(picture)) * static_cast<size_t>(Height(picture));
  for (size_t i = 0; i < count; ++i) {
    float c[3];
    // Only bits 16 to 23 pick the ramp position, and the alpha byte is masked back in unchanged.
    ramp.ColourAt(static_cast<float>((pixels[i] >> 16) & 0xFF) * kByteToUnit, c);
    pixels[i] = (pixels[i] & 0xFF000000u) | ChannelByte(c[2] * 255.0f) << 16 |
                ChannelByte(c[1] * 255.0f) << 8 | ChannelByte(c[0] * 255.0f);
  }
}

void LayOverCheckerboard(DibImage* picture, bool twice) {
  RasterServices* raster = Raster();
  if (!raster || !picture) return;
  const int32_t width = Width(picture);
  const int32_t height = Height(picture);
  if (width <= 0 || height <= 0) return;
  DibImage* tile = twice ? LoadBuiltInPicture2x(kCheckerboardPicture) : nullptr;
  if (!tile) tile = LoadBuiltInPicture(kCheckerboardPicture);
  if (!tile) return;
  raster->SetAlphaChannel(tile, 255);
  const int32_t tileWidth = Width(tile);
  const int32_t tileHeight = Height(tile);
  DibImage* board = raster->CreateImage32(width, height, nullptr);
  if (board && tileWidth > 0 && tileHeight > 0) {
    // Whole tile rows end exactly at the top row; the bottom row of tiles is cut off.
    const int32_t rows = height / tileHeight;
    // Example: height 100 with 16-pixel tiles gives rows = 6 and first = -12, so seven tile rows
    // start at -12 through 84 and the last ends at 100. Height 96 starts at 0, and its seventh row
    // starts at 96.
    const int32_t first = height % tileHeight == 0 ? 0 : height - tileHeight * (rows + 1);
    // One column more than fits whole, so the right edge is covered when the width is not a
    // multiple of the tile width.
    const int32_t columns = width / tileWidth + 1;
    for (int32_t k = 0; k <= rows; ++k) {
      for (int32_t j = 0; j < columns; ++j) {
        raster->Blit(board, j * tileWidth, first + k * tileHeight, tile, 0);
      }
    }
    // The board, with the picture blended over it, is then copied back into the picture's pixels.
    raster->BlendSameSize(board, picture);
    raster->SetPixels32(picture, Pixels(board));
  }
  // Both the board and the tile are freed on every path past the tile load, including when the
  // board could not be made.
  if (board) raster->FreeImage32(board);
  raster->FreeImage32(tile);
}

}  // namespace velmora::host
