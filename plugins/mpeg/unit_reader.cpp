/*
 * Reads demuxed video bytes in 64 KiB chunks into a sliding window and cuts that window at each 00
 * 00 01 prefix into Units. begin_ marks the first unconsumed byte, and Fill discards everything
 * before it while advancing windowOffset_, so resume positions stay absolute in the video byte
 * count. PutBack holds a single unit, and Next returns it before scanning any further.
 */
#include "plugins/mpeg/unit_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace velmora::formats::mpeg {

namespace {
constexpr size_t kChunk = 65536;
constexpr size_t npos = static_cast<size_t>(-1);
}  // namespace

void UnitReader::Reset(Demuxer* demuxer) {
  demuxer_ = demuxer;
  window_.clear();
  begin_ = 0;
  windowOffset_ = 0;
  ended_ = false;
  hasPending_ = false;
}

void UnitReader::PutBack(Unit&& unit) {
  pending_ = std::move(unit);
  hasPending_ = true;
}

// The consumed bytes are dropped before each append, so the window holds only unread data plus one
// chunk. Once the demuxer returns zero bytes, ended_ makes every later call fail at once.
bool UnitReader::Fill() {
  if (ended_) return false;
  if (begin_ > 0) {
    window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(begin_));
    windowOffset_ += begin_;
    begin_ = 0;
  }
  const size_t old = window_.size();
  window_.resize(old + kChunk);
  const size_t n = demuxer_->Read(window_.data() + old, kChunk);
  window_.resize(old + n);
  if (n == 0) ended_ = true;
  return n > 0;
}

size_t UnitReader::FindPrefix(size_t from) {
  const uint8_t* data = window_.data();
  // Starting two bytes on makes every match's prefix begin at or after from, since a 01 byte found
  // at position at gives at - 2 >= from.
  size_t i = from + 2;
  while (i < window_.size()) {
    const void* one = std::memchr(data + i, 1, window_.size() - i);
    if (one == nullptr) return npos;
    const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(one) - data);
    if (data[at - 1] == 0 && data[at - 2] == 0) return at - 2;
    i = at + 1;
  }
  return npos;
}

bool UnitReader::Next(Unit& unit, bool keepSlices) {
  if (hasPending_) {
    unit = std::move(pending_);
    hasPending_ = false;
    return true;
  }
  // The start code.
  size_t start;
  for (;;) {
    start = FindPrefix(begin_);
    // The code byte after the prefix must also be in the window; if it is not, more data is read
    // and the search repeats.
    if (start != npos && start + 3 < window_.size()) break;
    // Keep the last bytes: a prefix may straddle the refill.
    if (start == npos && window_.size() >= 3) begin_ = std::max(begin_, window_.size() - 3);
    if (!Fill()) return false;
  }
  unit.code = window_[start + 3];
  // Only slice bytes depend on keepSlices. Every other unit keeps its data.
  const bool keepData = keepSlices || unit.code < 0x01 || unit.code > 0xAF;
  unit.resume = demuxer_->ResumePosition(windowOffset_ + start);
  unit.data.clear();
  begin_ = start + 4;
  // Its bytes, up to the next start code or the end of the stream.
  for (;;) {
    const size_t next = FindPrefix(begin_);
    // Without a further prefix, the last two bytes are held back, since they may be the 00 00 of a
    // prefix that the next refill completes.
    const size_t end =
        next == npos ? (window_.size() >= 2 ? window_.size() - 2 : window_.size()) : next;
    // The max keeps stop from falling behind begin_ when fewer than two bytes lie past it.
    const size_t stop = std::max(end, begin_);
    if (keepData && unit.data.size() < kMaxUnit) {
      // Bytes beyond kMaxUnit are consumed but not stored, which truncates the unit.
      const size_t take = std::min(stop - begin_, kMaxUnit - unit.data.size());
      unit.data.insert(unit.data.end(), window_.begin() + static_cast<std::ptrdiff_t>(begin_),
                       window_.begin() + static_cast<std::ptrdiff_t>(begin_ + take));
    }
    begin_ = stop;
    if (next != npos) return true;
    if (!Fill()) {
      // End of stream: the last bytes belong to this unit.
      if (keepData && unit.data.size() < kMaxUnit) {
        unit.data.insert(unit.data.end(), window_.begin() + static_cast<std::ptrdiff_t>(begin_),
                         window_.end());
      }
      begin_ = window_.size();
      return true;
    }
  }
}

}  // namespace velmora::formats::mpeg
