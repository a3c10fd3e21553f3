/*
 * Reads from a span through a cursor, or from a stdio stream. MemorySource never reads past the
 * end: with 10 bytes and position 8, asking for 5 returns 2.
 */
#include "plugins/gif/byte_source.h"

#include <algorithm>
#include <cstring>

namespace velmora::formats::gif {

size_t MemorySource::Read(uint8_t* buffer, size_t count) {
  const size_t available = std::min(count, data_.size() - position_);
  if (available != 0) std::memcpy(buffer, data_.data() + position_, available);
  position_ += available;
  return available;
}

size_t StreamSource::Read(uint8_t* buffer, size_t count) {
  // A count of 0 returns at once without calling fread.
  return count == 0 ? 0 : std::fread(buffer, 1, count, file_);
}

}  // namespace velmora::formats::gif
