// Splits the video elementary stream into units: a start code and the bytes up to
// the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugins/mpeg/demuxer.h"

namespace velmora::formats::mpeg {

struct Unit {
  uint8_t code = 0;
  std::vector<uint8_t> data;  // after the start code, up to the next start code
  int64_t resume = 0;         // where to Seek the demuxer to meet this unit again
};

class UnitReader {
 public:
  // Largest unit kept whole; longer ones are cut (only damaged streams have them).
  static constexpr size_t kMaxUnit = size_t{16} << 20;

  void Reset(Demuxer* demuxer);
  // The next unit; false at the end of the stream. Without keepSlices the bytes of
  // slices are not copied, only their code and position (cheap skipping).
  bool Next(Unit& unit, bool keepSlices = true);
  // Hands a unit back, to be returned again by the next call of Next.
  void PutBack(Unit&& unit);

 private:
  bool Fill();
  // Index of the next "00 00 01" at or after from, or npos when the data ends first.
  size_t FindPrefix(size_t from);

  Demuxer* demuxer_ = nullptr;
  std::vector<uint8_t> window_;
  size_t begin_ = 0;           // first unread byte of window_
  uint64_t windowOffset_ = 0;  // video byte count of window_[0]
  bool ended_ = false;
  bool hasPending_ = false;
  Unit pending_;
};

}  // namespace velmora::formats::mpeg
