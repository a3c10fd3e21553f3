#include "plugins/formats/heif/sequence_frames.h"

#include <cstring>

#include "plugins/formats/heif/box_walker.h"

namespace velmora::formats::heif {
namespace {

// Picture sequences use 'pict'; some writers mark theirs as video.
bool IsPictureTrack(Span track) {
  const Span handler = FindChild(FindChild(track, "mdia"), "hdlr");
  // version and flags, pre_defined, handler type
  if (handler.size < 12) return false;
  return std::memcmp(handler.data + 8, "pict", 4) == 0 ||
         std::memcmp(handler.data + 8, "vide", 4) == 0;
}

int64_t SampleCount(Span track) {
  const Span table = FindChild(FindChild(FindChild(track, "mdia"), "minf"), "stbl");
  // stsz: version and flags, sample size, sample count; stz2: version and flags,
  // reserved and field size, sample count.
  const Span sizes = FindChild(table, "stsz");
  if (sizes.size >= 12) return Read32(sizes.data + 8);
  const Span compact = FindChild(table, "stz2");
  if (compact.size >= 12) return Read32(compact.data + 8);
  return 0;
}

}  // namespace

int64_t CountSequenceFrames(const uint8_t* data, size_t size) {
  const Span movie = FindChild({data, size}, "moov");
  size_t at = 0;
  for (Box box; NextBox(movie, at, box);) {
    if (std::memcmp(box.type, "trak", 4) == 0 && IsPictureTrack(box.body)) {
      return SampleCount(box.body);
    }
  }
  return 0;
}

}  // namespace velmora::formats::heif
