// Finds where in a file decoding must start to reach a picture, and the number of
// the stream's last picture, by reading headers only (slices are skipped unread).
#pragma once

#include <cstdint>
#include <vector>

#include "plugins/mpeg/demuxer.h"
#include "plugins/mpeg/input_stream.h"
#include "plugins/mpeg/stream_headers.h"
#include "plugins/mpeg/unit_reader.h"

namespace velmora::formats::mpeg {

struct GroupEntry {
  int64_t resume = 0;       // the group, or the sequence header just before it
  int64_t base = 0;         // number of the group's time code
  int64_t firstCoded = -1;  // number of its first picture in stream order (the I picture)
  bool closed = false;
};

class FrameLocator {
 public:
  void Reset(const InputStream* input, StreamKind kind, const SequenceState& sequence);

  // The largest picture number in the stream, searching back from its end. False when
  // no group of pictures with a picture after it is found.
  bool FindLastNumber(int64_t& last);

  // A position from which decoding reaches picture `number` with all the references
  // it needs: the group holding it, or the group before when the picture is one of
  // the leading B pictures of an open group. estimate is where the picture is
  // expected (bytes per frame times its index). False when no group is found.
  bool FindStart(int64_t number, int64_t estimate, int64_t& position);

  // Groups met by the last search, in stream order (for tests and diagnostics).
  const std::vector<GroupEntry>& groups() const { return groups_; }

 private:
  // Lists the groups from position on, up to and including the first whose base is
  // past stopAfter, or to the end of the stream.
  void ScanGroups(int64_t position, int64_t stopAfter);

  const InputStream* input_ = nullptr;
  SequenceState sequence_;
  Demuxer demuxer_;
  UnitReader reader_;
  std::vector<GroupEntry> groups_;
};

}  // namespace velmora::formats::mpeg
