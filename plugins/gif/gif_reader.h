// Reads the first image of a GIF file (87a or 89a) into a 32-bit or a 24-bit picture.
// Everything beyond that image's pixels (position, transparency, animation, comments)
// is ignored; every pixel is opaque.
#pragma once

#include <cstdint>
#include <span>

#include "host/abi/dib_image.h"
#include "host/abi/image_info.h"
#include "host/abi/raster_services.h"
#include "plugins/gif/byte_source.h"
#include "plugins/gif/gif_status.h"

namespace velmora::formats::gif {

// Fills `info` as the module answers it: 8 bits per pixel, one still frame at 25 per
// second, the first image's size. The fixed fields are set even when the scan fails.
Status ReadGifInfo(ByteSource& source, ImageInfo* info);

// Decode a whole file held in memory. A given target is re-initialised to the image's
// size (it must have room); otherwise the picture is made through `raster`. On failure
// the result is null and a picture made here has been freed again. rgbOrder 0 gives
// blue, green, red bytes, anything else red, green, blue.
DibImage* ReadGif32(std::span<const uint8_t> file, DibImage* target, int32_t rgbOrder,
                    RasterServices* raster, Status* status);
Image24* ReadGif24(std::span<const uint8_t> file, Image24* target, int32_t rgbOrder,
                   RasterServices* raster, Status* status);

}  // namespace velmora::formats::gif
