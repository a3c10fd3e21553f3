// The raster services of this process: the one table that makes, converts, draws on and
// frees every picture. Tests and the plug-in wrapper reach it here.
#pragma once

#include "host/abi/raster_services.h"

namespace velmora::rasterkit {

// The single process-wide table; it lives until the process ends.
RasterServices* Services();

}  // namespace velmora::rasterkit
