// Shared helpers of the style and mask tests: the staged plug-ins, small pictures
// built from a function of top-down coordinates, and PNG files written for fixtures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"
#include "imaging/styles/thumbnail_style.h"

namespace velmora::styles_test {

// Loads the staged raster services and format libraries once; the raster services.
RasterServices* StagedRaster();

using PixelFunction = std::function<uint32_t(int x, int y)>;  // y = 0 is the top row

// A new picture (freed by the holder) whose pixel at top-down (x, y) is f(x, y).
imaging::DibImagePtr MakePicture(int width, int height, const PixelFunction& f);
inline imaging::DibImagePtr Filled(int width, int height, uint32_t pixel) {
  return MakePicture(width, height, [pixel](int, int) { return pixel; });
}

// The pixel at top-down (x, y).
uint32_t PixelAt(const DibImage* image, int x, int y);

inline uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t Blue(uint32_t p) { return p & 0xFF; }
inline uint32_t Alpha(uint32_t p) { return p >> 24; }

bool AllOpaque(const DibImage* image);

// PNG bytes of a width x height RGBA picture given by f (colour bytes as in pixels).
std::vector<uint8_t> PngBytes(int width, int height, const PixelFunction& f);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A fresh empty folder under $TMPDIR, removed when the test program ends.
std::string MakeTempFolder();

}  // namespace velmora::styles_test
