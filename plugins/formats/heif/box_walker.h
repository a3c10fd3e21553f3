// Walks the boxes of a HEIF file, every length checked against its parent's, for what
// libheif does not tell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmora::formats::heif {

inline uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

inline uint32_t Read32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline uint64_t Read64(const uint8_t* p) { return (uint64_t{Read32(p)} << 32) | Read32(p + 4); }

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
inline bool NextBox(Span parent, size_t& at, Box& box) {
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
inline Span FindChild(Span parent, const char* type) {
  size_t at = 0;
  for (Box box; NextBox(parent, at, box);) {
    if (std::memcmp(box.type, type, 4) == 0) return box.body;
  }
  return {};
}

}  // namespace velmora::formats::heif
