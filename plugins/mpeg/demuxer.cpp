/*
 * Yields the video bytes of an MPEG file. IdentifyStream classifies the file from its first start
 * code. After Reset, a Demuxer serves Read from a sliding buffer that Ensure refills. For an
 * elementary stream Read copies file bytes directly. For a system stream, NextVideoPacket walks
 * start codes, skips packs and other streams, and leaves position_ at the next video payload. It
 * records where each packet began, so that ResumePosition can map a video byte count back to a
 * file position.
 */
#include "plugins/mpeg/demuxer.h"

#include <algorithm>
#include <cstring>

namespace velmora::formats::mpeg {

namespace {

constexpr uint8_t kPackCode = 0xBA;
constexpr uint8_t kSystemHeaderCode = 0xBB;
constexpr uint8_t kProgramEndCode = 0xB9;
constexpr uint8_t kVideoStreamId = 0xE0;
constexpr uint8_t kSequenceHeader = 0xB3;
constexpr uint8_t kTransportSync = 0x47;
constexpr size_t kIdentifyWindow = 65536;
constexpr size_t kRecentPackets = 512;

}  // namespace

bool IdentifyStream(const InputStream& input, StreamKind& kind) {
  std::vector<uint8_t> head(kIdentifyWindow);
  const size_t n = input.ReadAt(0, head.data(), head.size());
  // A first byte of 0x47 is refused as transport sync, and fewer than four bytes cannot hold a
  // start code.
  if (n < 4 || head[0] == kTransportSync) return false;
  // Leading zero bytes (padding of video-CD sectors) come before the first code.
  for (size_t i = 0; i + 3 < n; ++i) {
    // Only zero bytes may come before the first prefix: in 00 00 00 01 B3, i=1 finds 00 01 after
    // it and reads code B3.
    if (head[i] != 0) return false;
    if (head[i + 1] == 0 && head[i + 2] == 1) {
      const uint8_t code = head[i + 3];
      if (code == kSequenceHeader) {
        kind = StreamKind::kElementary;
        return true;
      }
      if (code == kPackCode || code == kVideoStreamId) {
        kind = StreamKind::kSystem;
        return true;
      }
      return false;
    }
  }
  return false;
}

void Demuxer::Reset(const InputStream* input, StreamKind kind) {
  input_ = input;
  kind_ = kind;
  buffer_.resize(kBufferSize);
  Seek(0);
}

void Demuxer::Seek(int64_t position) {
  position_ = std::clamp<int64_t>(position, 0, input_ ? input_->size() : 0);
  seekBase_ = position_;
  bufferStart_ = position_;
  bufferFill_ = 0;
  delivered_ = 0;
  packetRemaining_ = 0;
  packets_.clear();
}

bool Demuxer::Ensure(size_t count) {
  const size_t offset = static_cast<size_t>(position_ - bufferStart_);
  if (offset + count <= bufferFill_) return true;
  // Keep what is left and read behind it.
  const size_t left = offset < bufferFill_ ? bufferFill_ - offset : 0;
  if (left > 0) std::memmove(buffer_.data(), buffer_.data() + offset, left);
  bufferStart_ = position_;
  bufferFill_ = left;
  bufferFill_ += input_->ReadAt(position_ + static_cast<int64_t>(left), buffer_.data() + left,
                                buffer_.size() - left);
  return count <= bufferFill_;
}

int64_t Demuxer::ResumePosition(uint64_t videoOffset) const {
  if (kind_ == StreamKind::kElementary) return seekBase_ + static_cast<int64_t>(videoOffset);
  // Picks the last recorded packet whose payload began at or before the offset. For example,
  // entries (0, A), (2000, B), (4000, C) with offset 3000 give B, and 1000 bytes are read from
  // there before that byte.
  int64_t best = packets_.empty() ? seekBase_ : packets_.front().second;
  for (const auto& [first, position] : packets_) {
    if (first > videoOffset) break;
    best = position;
  }
  return best;
}

size_t Demuxer::Read(uint8_t* destination, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (kind_ == StreamKind::kElementary) {
      if (!Ensure(1)) break;
    } else if (packetRemaining_ == 0) {
      if (!NextVideoPacket()) break;
      continue;
    } else if (!Ensure(1)) {
      break;
    }
    const size_t offset = static_cast<size_t>(position_ - bufferStart_);
    size_t n = std::min(count - done, bufferFill_ - offset);
    if (kind_ == StreamKind::kSystem)
      n = std::min<size_t>(n, static_cast<size_t>(packetRemaining_));
    std::memcpy(destination + done, buffer_.data() + offset, n);
    done += n;
    delivered_ += n;
    position_ += static_cast<int64_t>(n);
    if (kind_ == StreamKind::kSystem) packetRemaining_ -= static_cast<int64_t>(n);
  }
  return done;
}

bool Demuxer::NextVideoPacket() {
  for (;;) {
    // Find the next start code prefix.
    for (;;) {
      if (!Ensure(4)) return false;
      const size_t offset = static_cast<size_t>(position_ - bufferStart_);
      const uint8_t* begin = buffer_.data() + offset;
      const size_t available = bufferFill_ - offset;
      const void* one = std::memchr(begin + 2, 1, available - 2);
      if (one == nullptr) {
        // No 0x01 here, so all but the last two bytes are skipped; those two may be the 00 00 of a
        // prefix cut by the buffer's end.
        position_ += static_cast<int64_t>(available - 2);
        continue;
      }
      const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(one) - begin);
      if (begin[at - 1] == 0 && begin[at - 2] == 0) {
        position_ += static_cast<int64_t>(at - 2);
        break;
      }
      position_ += static_cast<int64_t>(at - 1);
    }
    if (!Ensure(4)) return false;
    const uint8_t code = At(3);
    if (code == kPackCode) {
      if (!Ensure(14)) return false;
      // An MPEG-2 pack header has '01' in the top bits of its fifth byte and is 14 bytes plus the
      // stuffing count in its last byte's low bits; an MPEG-1 pack header is 12 bytes.
      if ((At(4) & 0xC0) == 0x40) {
        position_ += 14 + (At(13) & 7);  // MPEG-2 pack header and its stuffing
      } else {
        position_ += 12;
      }
      continue;
    }
    if (code == kProgramEndCode) {
      position_ += 4;
      continue;
    }
    if (code < kSystemHeaderCode) {
      position_ += 1;  // not a system-layer code: look further
      continue;
    }
    if (!Ensure(6)) return false;
    const int64_t packetPosition = position_;
    const int length = (At(4) << 8) | At(5);
    if (code != kVideoStreamId || length == 0) {
      position_ += 6 + length;
      continue;
    }
    // Header of a video packet: where its payload starts.
    if (!Ensure(6 + std::min<size_t>(static_cast<size_t>(length), 40))) {
      position_ += 6;
      continue;
    }
    size_t header = 0;
    const size_t available = std::min<size_t>(static_cast<size_t>(length), 40);
    // Bytes past the packet or past the 40 buffered ones read as 0, so header parsing stays in
    // range; a header longer than its packet is skipped below.
    auto byte = [&](size_t i) { return i < available ? At(6 + i) : uint8_t{0}; };
    // An MPEG-2 header ('10' top bits) is 3 bytes plus its length byte. An MPEG-1 header is up to
    // 16 0xFF bytes, an optional 2-byte buffer field, then 5, 10 or 1 bytes; for example, FF FF 21
    // ... gives 7.
    if ((byte(0) & 0xC0) == 0x80) {
      header = 3 + byte(2);
    } else {
      while (header < 16 && byte(header) == 0xFF) ++header;
      if ((byte(header) & 0xC0) == 0x40) header += 2;
      const uint8_t flags = byte(header);
      if ((flags & 0xF0) == 0x20) {
        header += 5;
      } else if ((flags & 0xF0) == 0x30) {
        header += 10;
      } else {
        header += 1;  // 0x0F: no time stamps
      }
    }
    if (header > static_cast<size_t>(length)) {
      position_ += 6 + length;
      continue;
    }
    position_ += 6 + static_cast<int64_t>(header);
    packetRemaining_ = length - static_cast<int64_t>(header);
    if (packetRemaining_ == 0) continue;
    packets_.emplace_back(delivered_, packetPosition);
    if (packets_.size() > kRecentPackets) packets_.pop_front();
    return true;
  }
}

}  // namespace velmora::formats::mpeg
