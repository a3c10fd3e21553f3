/*
 * Thin wrappers that turn or flip a picture in place through the raster services, each doing
 * nothing for a null picture.
 */
#include "imaging/quarter_turns.h"

namespace velmora::imaging {

void ApplyQuarterTurns(RasterServices& raster, DibImage* image, int32_t turns) {
  if (image == nullptr) return;
  switch (turns) {
    case 1:
      raster.RotateClockwise(image);
      break;
    case 2:
      raster.ReversePixels(image);
      break;
    case 3:
      raster.RotateCounterClockwise(image);
      break;
    default:
      break;
  }
}

void MirrorLeftRight(RasterServices& raster, DibImage* image) {
  if (image != nullptr) raster.MirrorHorizontal(image);
}

void FlipTopBottom(RasterServices& raster, DibImage* image) {
  if (image != nullptr) raster.FlipVertical(image);
}

void ApplyFlips(RasterServices& raster, DibImage* image, bool horizontal, bool vertical) {
  if (image == nullptr) return;
  // Each call makes at most one raster call. Both flags together take the single half-turn call
  // rather than a mirror followed by a flip.
  if (horizontal && vertical) {
    raster.Rotate180(image);
  } else if (horizontal) {
    raster.MirrorHorizontal(image);
  } else if (vertical) {
    raster.FlipVertical(image);
  }
}

}  // namespace velmora::imaging
