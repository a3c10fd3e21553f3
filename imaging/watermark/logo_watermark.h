// The logo watermark: a picture or one icon entry laid onto the finished render at an
// anchored position, either blended with an opacity or pressed in as a relief.
#pragma once

#include <cstdint>
#include <string>

#include "host/abi/dib_image.h"
#include "imaging/watermark/watermark_services.h"
#include "imaging/watermark/watermark_settings.h"

namespace velmora::imaging::watermark {

// The logo ready for ApplyLogo, owned by the caller (FreeImage32), or null when there is
// no logo or it cannot be read. Without emboss it is the picture with its alpha scaled by
// the opacity; with emboss it is the picture's relief map.
DibImage* LoadLogo(const WatermarkSettings& settings, const WatermarkServices& services);

// Stamps the prepared logo onto `image`, clipped to it. Null arguments do nothing.
void ApplyLogo(const WatermarkSettings& settings, const WatermarkServices& services,
               DibImage* image, const DibImage* logo);

// alpha <- truncate(alpha * f) for every pixel, f = percent * 0.01 kept as a float, so
// 100 leaves alpha as it is and 0 clears it.
void ScaleAlpha(DibImage* image, int32_t percent);

// The relief map of a picture: opaque grey, 128 where the picture is flat (and on the
// outermost rows and columns), lighter or darker along its diagonal edges.
DibImage* MakeEmbossMap(RasterServices* raster, const DibImage* picture);
// The same on raw bottom-up pixels; `map` receives width x height pixels.
void ComputeEmbossMap(const uint32_t* picture, int32_t width, int32_t height, uint32_t* map);

// Lightens `region` where the map is above 128 grey and darkens it where it is below;
// alpha is kept. Nothing happens unless both have the same size.
void ApplyRelief(DibImage* region, const DibImage* map);

// Whether a mark of w x h with its top-left at (x, y) covers any pixel of `image`.
bool Overlaps(const DibImage* image, int64_t x, int64_t y, int64_t w, int64_t h);

// The extension of the file name in `path` from its last dot, lower-cased ("" if none).
std::string LowerExtension(const std::string& path);

}  // namespace velmora::imaging::watermark
