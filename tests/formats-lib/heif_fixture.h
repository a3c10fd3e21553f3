// HEIF files made for the tests with libheif's own encoders (x265 for HEIC, aom for
// AVIF), so every case states exactly what its file holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/formats-lib/format_test_support.h"

namespace velmora::formats::fixtures {

enum class HeifCodec { kHevc, kAv1 };

struct HeifRecipe {
  HeifCodec codec = HeifCodec::kHevc;
  RgbaPicture picture;  // the primary picture; its alpha is stored when `alpha`
  bool alpha = false;
  std::vector<uint8_t> icc;     // stored as the primary picture's profile when not empty
  int nclxPrimaries = 0;        // with sRGB's transfer, stored as nclx when not 0
  RgbaPicture thumbnailSource;  // reduced into a thumbnail of `thumbnailSide` when given
  int thumbnailSide = 0;
  int extraImages = 0;        // further top-level pictures after the primary one
  std::vector<uint8_t> exif;  // a TIFF-structured Exif block for the primary picture
  int transform = 1;          // an orientation (1 to 8) stored as irot/imir properties
};

// The encoded file; fails the calling test (and returns nothing) when encoding fails.
std::vector<uint8_t> EncodeHeif(const HeifRecipe& recipe);

// Smooth colour ramps (and an alpha ramp) that lossy coding keeps close.
RgbaPicture Ramps(int32_t width, int32_t height);
RgbaPicture Solid(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b);

// An RGB profile with sRGB's primaries and white but a straight (gamma 1) tone curve.
std::vector<uint8_t> LinearRgbProfile();

// A 'moov' box with one picture track whose sample table lists `frames` samples.
std::vector<uint8_t> SequenceBox(uint32_t frames);

// Every 'ispe' box of the file made to claim width x height.
void ClaimSize(std::vector<uint8_t>& file, uint32_t width, uint32_t height);

}  // namespace velmora::formats::fixtures
