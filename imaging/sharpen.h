// Edge sharpening with a fixed 3 x 3 kernel, blended with the unsharpened picture.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"

namespace velmora::imaging {

struct SharpenSettings {
  int32_t enabled = 0;
  float opacity = 0.12f;  // how strongly the sharpened copy replaces the picture, 0 ... 1
};

// The blend weight out of 255 for an opacity: trunc(opacity x 255), clamped.
int32_t SharpenBlendWeight(float opacity);

// Sharpens every channel (alpha too) with edge pixels repeated past the border, then
// blends at the opacity. In place.
void SharpenImage(DibImage* image, float opacity);

// Sharpens when the settings are enabled; otherwise does nothing.
void ApplySharpen(DibImage* image, const SharpenSettings& settings);

}  // namespace velmora::imaging
