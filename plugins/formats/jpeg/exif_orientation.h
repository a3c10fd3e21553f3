// The orientation tag of a photograph's Exif block, read defensively: the block comes
// from the file and may be cut short or lie about its offsets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::formats::jpeg {

// `payload` is the body of an APP1 segment (starting with "Exif\0\0"). Returns the
// orientation 1..8, or 0 when the block is not Exif, is damaged or has no valid tag.
int ReadExifOrientation(const uint8_t* payload, size_t size);

}  // namespace velmora::formats::jpeg
