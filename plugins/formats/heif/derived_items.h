// Pictures built from other pictures: a grid of tiles ('grid') or an overlay ('iovl').
// libheif gives each its own canvas, and a built picture whose parts are built pictures
// again multiplies those canvases (a 1.7 KB file asked for 2 GB); real pictures never
// nest them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::formats::heif {

// True when a grid or overlay of the file's 'meta' box refers to another grid or
// overlay as one of its parts.
bool HasNestedDerivedImages(const uint8_t* data, size_t size);

}  // namespace velmora::formats::heif
