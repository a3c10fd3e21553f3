// Prefix-code lookup: a root table indexed by the next rootBits bits, with one
// second-level table for each root entry whose codes are longer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "plugins/mpeg/bit_reader.h"

namespace velmora::formats::mpeg {

struct VlcCode {
  const char* bits;  // '0' and '1'; spaces are ignored
  int32_t value;
};

inline constexpr int32_t kVlcInvalid = INT32_MIN;

class VlcTable {
 public:
  VlcTable(std::initializer_list<VlcCode> codes, int rootBits);

  // The value of the code at the reader's position, consuming it; kVlcInvalid (with an
  // unspecified number of bits consumed) when no code matches.
  int32_t Decode(BitReader& reader) const {
    const Entry& entry = entries_[reader.Peek(rootBits_)];
    if (entry.subBits == 0) {
      if (entry.length == 0) return kVlcInvalid;
      reader.Skip(entry.length);
      return entry.value;
    }
    reader.Skip(rootBits_);
    const Entry& leaf = entries_[entry.sub + reader.Peek(entry.subBits)];
    if (leaf.length == 0) return kVlcInvalid;
    reader.Skip(leaf.length);
    return leaf.value;
  }

 private:
  struct Entry {
    int32_t value = 0;
    uint8_t length = 0;  // 0: no code
    uint8_t subBits = 0;
    uint32_t sub = 0;
  };
  int rootBits_;
  std::vector<Entry> entries_;
};

}  // namespace velmora::formats::mpeg
