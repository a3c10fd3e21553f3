/*
 * Builds the two-level table that Decode walks: codes up to rootBits long fill every root slot
 * that begins with them, and longer codes go to a subtable reached from the slot of their first
 * rootBits bits.
 */
#include "plugins/mpeg/vlc_table.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace velmora::formats::mpeg {

namespace {

// Drops every character but '0' and '1', so "001 01" reads as "00101".
std::string Bits(const char* text) {
  std::string bits;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '0' || *p == '1') bits.push_back(*p);
  }
  return bits;
}

// Reads count characters starting at `from` as a binary number, most significant first: "101"
// gives 5.
uint32_t Number(const std::string& bits, size_t from, size_t count) {
  uint32_t value = 0;
  for (size_t i = from; i < from + count; ++i) value = (value << 1) | (bits[i] == '1');
  return value;
}

}  // namespace

VlcTable::VlcTable(std::initializer_list<VlcCode> codes, int rootBits) : rootBits_(rootBits) {
  entries_.resize(size_t{1} << rootBits);
  // Codes longer than the root, grouped by their root prefix.
  std::map<uint32_t, std::vector<std::pair<std::string, int32_t>>> longer;
  for (const VlcCode& code : codes) {
    const std::string bits = Bits(code.bits);
    const int length = static_cast<int>(bits.size());
    if (length <= rootBits) {
      // With rootBits 3, code "01" becomes 010 and fills slots 2 and 3 with length 2, so Decode
      // skips only those two bits.
      const uint32_t first = Number(bits, 0, bits.size()) << (rootBits - length);
      for (uint32_t i = 0; i < (1u << (rootBits - length)); ++i) {
        entries_[first + i].value = code.value;
        entries_[first + i].length = static_cast<uint8_t>(length);
      }
    } else {
      longer[Number(bits, 0, rootBits)].emplace_back(bits.substr(rootBits), code.value);
    }
  }
  for (const auto& [prefix, group] : longer) {
    size_t subBits = 0;
    for (const auto& item : group) subBits = std::max(subBits, item.first.size());
    const uint32_t sub = static_cast<uint32_t>(entries_.size());
    // Each subtable is appended after the root and sized by its group's longest remainder; shorter
    // remainders fill several slots, as in the root.
    entries_.resize(entries_.size() + (size_t{1} << subBits));
    for (const auto& [bits, value] : group) {
      const uint32_t first = Number(bits, 0, bits.size()) << (subBits - bits.size());
      for (uint32_t i = 0; i < (1u << (subBits - bits.size())); ++i) {
        entries_[sub + first + i].value = value;
        entries_[sub + first + i].length = static_cast<uint8_t>(bits.size());
      }
    }
    entries_[prefix].subBits = static_cast<uint8_t>(subBits);
    entries_[prefix].sub = sub;
  }
}

}  // namespace velmora::formats::mpeg
