/*
 * Sizes the planes with chroma halved in width except for 4:4:4 and halved in height only for
 * 4:2:0, each unpadded (stride equals width), and clears the picture metadata.
 */
#include "plugins/mpeg/frame_buffer.h"

namespace velmora::formats::mpeg {

void FrameBuffer::Allocate(int width, int height, ChromaFormat format) {
  const int chromaWidth = format == ChromaFormat::k444 ? width : width / 2;
  const int chromaHeight = format == ChromaFormat::k420 ? height / 2 : height;
  for (int c = 0; c < 3; ++c) {
    widths_[c] = c == 0 ? width : chromaWidth;
    heights_[c] = c == 0 ? height : chromaHeight;
    strides_[c] = widths_[c];
    planes_[c].assign(static_cast<std::size_t>(widths_[c]) * heights_[c], 128);
  }
  number = -1;
  type = 0;
  progressive = true;
}

}  // namespace velmora::formats::mpeg
