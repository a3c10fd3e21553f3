// The frame count of a HEIF picture sequence ('moov' with a picture or video track),
// read from the sample table of its first such track. libheif reads only the still
// pictures of a file, so the boxes are walked here, every length checked against its
// parent's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::formats::heif {

// 0 when the file holds no picture sequence or its sample table cannot be read.
int64_t CountSequenceFrames(const uint8_t* data, size_t size);

}  // namespace velmora::formats::heif
