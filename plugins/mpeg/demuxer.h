// The video elementary stream inside a file: the file itself for an elementary
// stream, or the payload of the packets of video stream 0xE0 of a system stream
// (MPEG-1 packs or MPEG-2 program stream), everything else skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "plugins/mpeg/input_stream.h"

namespace velmora::formats::mpeg {

enum class StreamKind { kElementary, kSystem };

// What the first start code of a stream says it is; false for a transport stream or
// anything else this decoder does not read.
bool IdentifyStream(const InputStream& input, StreamKind& kind);

class Demuxer {
 public:
  static constexpr size_t kBufferSize = 69720;  // 30 video-CD sectors of data

  void Reset(const InputStream* input, StreamKind kind);
  // Continues at a logical position: the start of a packet (or any byte of an
  // elementary stream). Video bytes are then counted from 0 again.
  void Seek(int64_t position);
  // Copies up to count video bytes; 0 only at the end of the stream.
  size_t Read(uint8_t* destination, size_t count);
  // Where to Seek so that reading again delivers the video byte with this count
  // (counted since the last Seek) among the first bytes.
  int64_t ResumePosition(uint64_t videoOffset) const;

 private:
  bool Ensure(size_t count);  // at least count bytes buffered at position_
  uint8_t At(size_t i) const { return buffer_[static_cast<size_t>(position_ - bufferStart_) + i]; }
  bool NextVideoPacket();

  const InputStream* input_ = nullptr;
  StreamKind kind_ = StreamKind::kElementary;
  std::vector<uint8_t> buffer_;
  int64_t bufferStart_ = 0;  // logical position of buffer_[0]
  size_t bufferFill_ = 0;
  int64_t position_ = 0;  // logical read position
  int64_t seekBase_ = 0;
  uint64_t delivered_ = 0;       // video bytes since the last Seek
  int64_t packetRemaining_ = 0;  // payload bytes of the current video packet
  // (first video byte count, packet position) of recent video packets.
  std::deque<std::pair<uint64_t, int64_t>> packets_;
};

}  // namespace velmora::formats::mpeg
