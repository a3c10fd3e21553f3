// The video layer of a file: sequence, group and picture headers, reference frames,
// and whole frames (a frame picture or a pair of fields) decoded one after the other.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "plugins/mpeg/demuxer.h"
#include "plugins/mpeg/frame_buffer.h"
#include "plugins/mpeg/input_stream.h"
#include "plugins/mpeg/picture_decoder.h"
#include "plugins/mpeg/picture_numbering.h"
#include "plugins/mpeg/stream_headers.h"
#include "plugins/mpeg/unit_reader.h"

namespace velmora::formats::mpeg {

enum class Status {
  kOk = 0,
  kEndOfData = 1,
  kMissingHeader = -1,
  kInvalidHeader = -2,
  kWrongStreamKind = -3,
  kSeekOutOfRange = -4,
  kNoMemory = -5,
};

class VideoDecoder {
 public:
  // Opens the file and reads its headers up to the first group of pictures (or the
  // first picture of a stream without groups). Pictures larger than pixelLimit luma
  // samples are refused.
  Status Open(const std::string& path, int64_t pixelLimit);
  void Close();

  const InputStream& input() const { return input_; }
  StreamKind kind() const { return kind_; }
  const SequenceState& sequence() const { return sequence_; }
  // Number of the first picture (from the first group's time code).
  int64_t firstNumber() const { return firstNumber_; }
  // Where decoding starts again from the first group.
  int64_t startPosition() const { return startPosition_; }

  // Decodes the next frame in stream order. B frames other than `wanted` are passed
  // over without being reconstructed when skipOtherB is set (nothing refers to them).
  Status DecodeNextFrame(int64_t wanted = -1, bool skipOtherB = false);
  // The frame passed last: its number and type, and whether it was reconstructed.
  int64_t lastNumber() const { return lastNumber_; }
  int lastType() const { return lastType_; }
  bool lastDecoded() const { return lastDecoded_; }
  // The frame reconstructed last, or null before any.
  FrameBuffer* current() { return current_; }
  // The reconstructed frame with this number among those the decoder still holds (the
  // last one and the two reference frames), or null. In stream order a reference
  // frame comes before the B frames shown ahead of it, so when those have been
  // fetched it is no longer the last one but is still held.
  FrameBuffer* Held(int64_t number);

  // Continues at a position the frame locator found (a group or the sequence
  // header before it); the reference frames are forgotten.
  void Reposition(int64_t position);

 private:
  bool ReadSequenceHeader(const Unit& unit);
  bool HandleExtension(const Unit& unit);
  bool AdoptCandidate();
  // Makes the buffers of the given frames that have none yet; false when memory fails.
  bool MakeBuffers(std::initializer_list<FrameBuffer*> frames);
  // Decodes one picture whose header is in unit; true when it completed a frame.
  bool DecodePicture(const Unit& unit, int64_t wanted, bool skipOtherB);

  InputStream input_;
  StreamKind kind_ = StreamKind::kElementary;
  Demuxer demuxer_;
  UnitReader reader_;
  SequenceState sequence_;
  SequenceState opened_;     // the layout the frame buffers were made for
  SequenceState candidate_;  // the sequence header being read, with its extensions
  PictureNumbering numbering_;
  PictureDecoder pictures_;
  FrameBuffer frames_[3];
  FrameBuffer* references_[2] = {&frames_[0], &frames_[1]};  // older, newer
  FrameBuffer* current_ = nullptr;
  int64_t firstNumber_ = 0;
  int64_t startPosition_ = 0;
  int64_t lastNumber_ = -1;
  int lastType_ = 0;
  bool lastDecoded_ = false;
  bool compatible_ = true;  // the last sequence header kept the first one's layout

  enum class Context { kNone, kSequence, kGroup, kPicture } context_ = Context::kNone;
  // The first field of a frame waiting for its second.
  bool fieldPending_ = false;
  int pendingStructure_ = 0;
  int pendingType_ = 0;
  int64_t pendingNumber_ = 0;
  FrameBuffer* pendingFrame_ = nullptr;
  FrameBuffer* pendingForward_ = nullptr;
  FrameBuffer* pendingBackward_ = nullptr;
  bool pendingSkipped_ = false;
};

}  // namespace velmora::formats::mpeg
