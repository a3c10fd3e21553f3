#include "plugins/formats/heif/derived_items.h"

#include <set>

#include "plugins/formats/heif/box_walker.h"

namespace velmora::formats::heif {
namespace {

bool IsDerivedType(const uint8_t* type) {
  return std::memcmp(type, "grid", 4) == 0 || std::memcmp(type, "iovl", 4) == 0;
}

// The IDs of the grid and overlay items listed in 'iinf'.
std::set<uint32_t> DerivedItems(Span info) {
  std::set<uint32_t> derived;
  if (info.size < 6) return derived;
  // version and flags, then the entry count (16 bits in version 0, else 32)
  const size_t first = info.data[0] == 0 ? 6 : 8;
  if (info.size < first) return derived;
  size_t at = first;
  for (Box entry; NextBox(info, at, entry);) {
    if (std::memcmp(entry.type, "infe", 4) != 0 || entry.body.size < 4) continue;
    const uint8_t version = entry.body.data[0];
    if (version < 2) continue;  // no item types before version 2
    // version and flags, item ID (16 or 32 bits), protection index, item type
    const size_t idBytes = version == 2 ? 2 : 4;
    if (entry.body.size < 4 + idBytes + 2 + 4) continue;
    const uint8_t* fields = entry.body.data + 4;
    const uint32_t id = idBytes == 2 ? Read16(fields) : Read32(fields);
    if (IsDerivedType(fields + idBytes + 2)) derived.insert(id);
  }
  return derived;
}

}  // namespace

bool HasNestedDerivedImages(const uint8_t* data, size_t size) {
  const Span meta = FindChild({data, size}, "meta");
  if (meta.size < 4) return false;
  const Span children{meta.data + 4, meta.size - 4};  // after version and flags
  const std::set<uint32_t> derived = DerivedItems(FindChild(children, "iinf"));
  if (derived.size() < 2) return false;
  const Span references = FindChild(children, "iref");
  if (references.size < 4) return false;
  const size_t idBytes = references.data[0] == 0 ? 2 : 4;
  const auto readId = [idBytes](const uint8_t* p) {
    return idBytes == 2 ? uint32_t{Read16(p)} : Read32(p);
  };
  const Span list{references.data + 4, references.size - 4};
  size_t at = 0;
  for (Box reference; NextBox(list, at, reference);) {
    if (std::memcmp(reference.type, "dimg", 4) != 0) continue;
    // from item, reference count, to items
    const Span body = reference.body;
    if (body.size < idBytes + 2) continue;
    if (derived.count(readId(body.data)) == 0) continue;
    const size_t count = Read16(body.data + idBytes);
    for (size_t i = 0; i < count && idBytes + 2 + (i + 1) * idBytes <= body.size; ++i) {
      if (derived.count(readId(body.data + idBytes + 2 + i * idBytes)) != 0) return true;
    }
  }
  return false;
}

}  // namespace velmora::formats::heif
