#include "plugins/formats/heif/sequence_frames.h"

#include <cstring>

namespace velmora::formats::heif {
namespace {

uint32_t Read32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint64_t Read64(const uint8_t* p) { return (uint64_t{Read32(p)} << 32) | Read32(p + 4); }

// The bytes of a box's body (or of the whole file).
struct Span {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

struct Box {
  const uint8_t* type = nullptr;
  Span body;
};

// The box at `at` inside `parent`, advancing `at` past it. False at the end or when a
// length does not fit its parent.
bool NextBox(Span parent, size_t& at, Box& box) {
  if (parent.data == nullptr || parent.size - at < 8) return false;
  const uint8_t* start = parent.data + at;
  const size_t left = parent.size - at;
  uint64_t length = Read32(start);
  size_t header = 8;
  if (length == 1) {
    if (left < 16) return false;
    length = Read64(start + 8);
    header = 16;
  } else if (length == 0) {
    length = left;  // to the end of the parent
  }
  if (length < header || length > left) return false;
  box.type = start + 4;
  box.body = {start + header, static_cast<size_t>(length - header)};
  at += static_cast<size_t>(length);
  return true;
}

// The body of the first child box of `type`; empty when there is none.
Span FindChild(Span parent, const char* type) {
  size_t at = 0;
  for (Box box; NextBox(parent, at, box);) {
    if (std::memcmp(box.type, type, 4) == 0) return box.body;
  }
  return {};
}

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
