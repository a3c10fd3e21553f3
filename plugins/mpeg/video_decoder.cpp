/*
 * Drives picture decoding over a file. Open identifies the stream, reads units up to the first
 * group or picture to learn the sequence, and checks the coded size against a pixel limit.
 * DecodeNextFrame then walks the units, using context_ to route extensions, and DecodePicture
 * reads one picture header with its extensions, chooses a frame buffer and references, and feeds
 * the slices to PictureDecoder. The two reference pointers swap on each non-B picture, and B
 * pictures decode into frames_[2]. A first field stays pending until an opposite field of the same
 * B-ness completes the same frame.
 */
#include "plugins/mpeg/video_decoder.h"

#include <new>
#include <utility>
#include <vector>

#include "host/abi/dib_image.h"

namespace velmora::formats::mpeg {

namespace {

// Units read while looking for the first group before a file is given up.
constexpr int kMaxUnitsBeforeGroup = 4096;

// The macroblock height depends on progressiveSequence as well as on the height. Example: a height
// of 720 gives 45 rows when progressive and 2 * 23 = 46 when interlaced.
bool SameLayout(const SequenceState& a, const SequenceState& b) {
  return a.width == b.width && a.height == b.height && a.chromaFormat == b.chromaFormat &&
         a.MacroblockHeight() == b.MacroblockHeight();
}

bool IsSlice(uint8_t code) { return code >= kFirstSliceCode && code <= kLastSliceCode; }

}  // namespace

void VideoDecoder::Close() {
  input_.Close();
  current_ = nullptr;
  lastNumber_ = -1;
  lastType_ = 0;
  lastDecoded_ = false;
  fieldPending_ = false;
  // Assigning empty buffers releases their pixels, so a later Open allocates afresh.
  for (FrameBuffer& frame : frames_) frame = FrameBuffer{};
}

Status VideoDecoder::Open(const std::string& path, int64_t pixelLimit) {
  Close();
  if (!input_.Open(path)) return Status::kWrongStreamKind;
  if (!IdentifyStream(input_, kind_)) {
    input_.Close();
    return Status::kWrongStreamKind;
  }
  demuxer_.Reset(&input_, kind_);
  reader_.Reset(&demuxer_);
  numbering_.Reset();
  sequence_ = SequenceState{};
  compatible_ = true;
  bool haveSequence = false;
  bool found = false;
  Unit unit;
  // Units before the first sequence header are skipped, and a sequence or group header that fails
  // to parse ends the search.
  for (int units = 0; units < kMaxUnitsBeforeGroup && reader_.Next(unit); ++units) {
    if (unit.code == kSequenceHeaderCode) {
      BitReader bits(unit.data.data(), unit.data.size());
      if (!ParseSequenceHeader(bits, sequence_)) break;
      haveSequence = true;
      startPosition_ = unit.resume;
      context_ = Context::kSequence;
      continue;
    }
    if (!haveSequence) continue;
    if (unit.code == kExtensionCode && context_ == Context::kSequence) {
      BitReader bits(unit.data.data(), unit.data.size());
      if (!ParseSequenceLevelExtension(bits, sequence_)) break;
      continue;
    }
    // The group or picture is handed back so that DecodeNextFrame meets it first. firstNumber_
    // stays 0 when a picture comes before any group.
    if (unit.code == kGroupCode || unit.code == kPictureStartCode) {
      firstNumber_ = 0;
      if (unit.code == kGroupCode) {
        GroupOfPictures group;
        BitReader bits(unit.data.data(), unit.data.size());
        if (!ParseGroupOfPictures(bits, group)) break;
        firstNumber_ = TimeCodeFrameNumber(group, sequence_);
      }
      reader_.PutBack(std::move(unit));
      found = true;
      break;
    }
  }
  // The limit is checked on the macroblock-rounded coded size, which is the size the buffers will
  // have.
  const int64_t codedWidth = int64_t{sequence_.MacroblockWidth()} * 16;
  const int64_t codedHeight = int64_t{sequence_.MacroblockHeight()} * 16;
  if (!found || !haveSequence || !IsAllowedImageSize(codedWidth, codedHeight) ||
      codedWidth * codedHeight > pixelLimit) {
    input_.Close();
    return haveSequence ? Status::kInvalidHeader : Status::kMissingHeader;
  }
  // The frame buffers are made only when a picture's slices arrive: a header alone
  // may claim 16383 x 16383 in a file of a few bytes.
  references_[0] = &frames_[0];
  references_[1] = &frames_[1];
  context_ = Context::kNone;
  opened_ = sequence_;
  return Status::kOk;
}

// Frame numbers become -1 so that Held matches nothing stale. The buffers keep their allocation
// and pixels, so no memory is allocated again after a seek.
void VideoDecoder::Reposition(int64_t position) {
  demuxer_.Seek(position);
  reader_.Reset(&demuxer_);
  numbering_.Reset();
  fieldPending_ = false;
  context_ = Context::kNone;
  current_ = nullptr;
  lastNumber_ = -1;
  lastType_ = 0;
  lastDecoded_ = false;
  for (FrameBuffer& frame : frames_) frame.number = -1;
}

FrameBuffer* VideoDecoder::Held(int64_t number) {
  if (number < 0) return nullptr;
  if (current_ != nullptr && current_->number == number) return current_;
  for (FrameBuffer* reference : references_) {
    // A reference counts only once it has been allocated.
    if (reference->number == number && reference->width() > 0) return reference;
  }
  return nullptr;
}

// Only empty buffers are allocated. Their labels are saved before Allocate and restored
// afterwards. On bad_alloc, the buffers already allocated in this call remain allocated.
bool VideoDecoder::MakeBuffers(std::initializer_list<FrameBuffer*> frames) {
  try {
    for (FrameBuffer* frame : frames) {
      if (frame->width() > 0) continue;
      // A reference that never arrived predicts from mid grey. The picture's labels are
      // already set and stay.
      const FrameBuffer labels = std::move(*frame);
      frame->Allocate(opened_.MacroblockWidth() * 16, opened_.MacroblockHeight() * 16,
                      opened_.chromaFormat);
      frame->number = labels.number;
      frame->type = labels.type;
      frame->progressive = labels.progressive;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool VideoDecoder::ReadSequenceHeader(const Unit& unit) {
  BitReader bits(unit.data.data(), unit.data.size());
  context_ = Context::kSequence;
  // The candidate starts as a copy of the current sequence and is adopted only when its layout
  // matches the opened one.
  candidate_ = sequence_;
  if (!ParseSequenceHeader(bits, candidate_)) {
    compatible_ = false;
    return false;
  }
  return AdoptCandidate();
}

bool VideoDecoder::HandleExtension(const Unit& unit) {
  // Picture-level extensions are consumed inside DecodePicture, so here only extensions in
  // sequence context are read.
  if (context_ != Context::kSequence) return false;
  BitReader bits(unit.data.data(), unit.data.size());
  if (!ParseSequenceLevelExtension(bits, candidate_)) {
    compatible_ = false;
    return false;
  }
  return AdoptCandidate();
}

bool VideoDecoder::AdoptCandidate() {
  // A stream that changes its picture layout midway: pictures of another layout are
  // passed over, as the buffers are made for the first.
  compatible_ = SameLayout(candidate_, opened_);
  // On a mismatch, sequence_ keeps the last matching state, and compatible_ stays false until a
  // matching header arrives, which makes DecodePicture skip every picture in between.
  if (compatible_) sequence_ = candidate_;
  return compatible_;
}

// Returns kOk as soon as a frame picture or a second field is done, even a skipped one.
// lastDecoded_ tells whether its pixels were decoded.
Status VideoDecoder::DecodeNextFrame(int64_t wanted, bool skipOtherB) {
  if (!input_.IsOpen()) return Status::kMissingHeader;
  Unit unit;
  while (reader_.Next(unit)) {
    switch (unit.code) {
      case kSequenceHeaderCode:
        ReadSequenceHeader(unit);
        break;
      case kExtensionCode:
        HandleExtension(unit);
        break;
      case kGroupCode: {
        context_ = Context::kGroup;
        GroupOfPictures group;
        BitReader bits(unit.data.data(), unit.data.size());
        // A damaged group header leaves the numbering running on from the previous group.
        if (ParseGroupOfPictures(bits, group)) numbering_.OnGroup(group, sequence_);
        break;
      }
      case kPictureStartCode:
        if (DecodePicture(unit, wanted, skipOtherB)) return Status::kOk;
        break;
      default:
        break;
    }
  }
  return Status::kEndOfData;
}

bool VideoDecoder::DecodePicture(const Unit& unit, int64_t wanted, bool skipOtherB) {
  PictureHeader header;
  BitReader bits(unit.data.data(), unit.data.size());
  context_ = Context::kPicture;
  if (!ParsePictureHeader(bits, header)) return false;
  bool valid = true;
  Unit next;
  while (reader_.Next(next)) {
    if (next.code == kExtensionCode) {
      BitReader extension(next.data.data(), next.data.size());
      // Matrices from the extension go into a copy, which is kept only while the stream's layout
      // is compatible. User data is passed over, and any other unit is handed back.
      SequenceState matrices = sequence_;
      if (ParsePictureLevelExtension(extension, header, matrices)) {
        if (compatible_) sequence_ = matrices;
      } else {
        valid = false;
      }
    } else if (next.code != kUserDataCode) {
      reader_.PutBack(std::move(next));
      break;
    }
  }
  if (header.structure != kFramePicture && sequence_.progressiveSequence) valid = false;

  const bool field = header.structure != kFramePicture;
  const bool isB = header.type == kPictureB;
  bool second = false;
  if (fieldPending_ && field && header.structure != pendingStructure_ &&
      (pendingType_ == kPictureB) == isB) {
    second = true;
  }
  // A first field whose second never came stays as it is.
  fieldPending_ = false;

  FrameBuffer* frame;
  FrameBuffer* forward;
  FrameBuffer* backward;
  int64_t number;
  bool skip;
  if (second) {
    frame = pendingFrame_;
    forward = pendingForward_;
    backward = pendingBackward_;
    number = pendingNumber_;
    skip = pendingSkipped_;
  } else {
    number = numbering_.OnPicture(header.temporalReference);
    // A B picture predicts forward from the older reference and backward from the newer one.
    if (isB) {
      frame = &frames_[2];
      forward = references_[0];
      backward = references_[1];
    } else {
      // The older reference is recycled; the newer becomes the forward reference.
      FrameBuffer* recycled = references_[0];
      references_[0] = references_[1];
      references_[1] = recycled;
      frame = recycled;
      forward = backward = references_[0];
    }
    // A skipped B picture sets no labels, so frames_[2] keeps its previous number and Held cannot
    // return it as the skipped one.
    skip = isB && skipOtherB && number != wanted;
    if (!skip) {
      frame->number = number;
      frame->type = header.type;
      frame->progressive = !field && header.progressiveFrame;
    }
  }
  if (!compatible_ || !valid) skip = true;
  bool begun = false;
  // BeginPicture runs only on the first slice, after the buffers exist. If allocation fails, the
  // remaining slices are skipped.
  const auto decode = [&](const Unit& slice) {
    if (skip) return;
    if (!begun) {
      if (!MakeBuffers({frame, forward, backward})) {
        skip = true;
        return;
      }
      pictures_.BeginPicture(sequence_, header, second, frame, forward, backward);
      begun = true;
    }
    pictures_.DecodeSlice(slice.code, slice.data.data(), slice.data.size());
  };
  // A picture that would make the frame buffers is read whole first: headers may claim
  // 16383 x 16383 over a few bytes of slices, and buffers of that size cost gigabytes.
  // The smallest coded macroblock takes well over a bit, so a picture must hold at least
  // one bit per macroblock of its size to be decoded at all.
  const bool makesBuffers =
      !skip && (frame->width() == 0 || forward->width() == 0 || backward->width() == 0);
  std::vector<Unit> held;
  int64_t heldBytes = 0;
  Unit slice;
  while (reader_.Next(slice, !skip)) {
    if (!IsSlice(slice.code)) {
      reader_.PutBack(std::move(slice));
      break;
    }
    if (skip) continue;
    if (makesBuffers) {
      heldBytes += static_cast<int64_t>(slice.data.size());
      held.push_back(std::move(slice));
      slice = Unit();
      continue;
    }
    decode(slice);
  }
  if (makesBuffers && !held.empty()) {
    const int64_t macroblocks = int64_t{opened_.MacroblockWidth()} * opened_.MacroblockHeight();
    // Example: 120 x 68 macroblocks (8160) need at least 1020 bytes of slices. Each held slice is
    // still passed to decode, which returns at once once skip is set.
    if (heldBytes * 8 < macroblocks) skip = true;
    for (const Unit& kept : held) decode(kept);
  }
  // A picture without slices decodes to nothing.
  if (!begun) skip = true;
  // A first field returns false, so DecodeNextFrame keeps reading until the second field. Its skip
  // decision travels with it through pendingSkipped_.
  if (field && !second) {
    fieldPending_ = true;
    pendingStructure_ = header.structure;
    pendingType_ = header.type;
    pendingNumber_ = number;
    pendingFrame_ = frame;
    pendingForward_ = forward;
    pendingBackward_ = backward;
    pendingSkipped_ = skip;
    return false;
  }
  lastNumber_ = number;
  // For a second field, pendingType_ still holds the first field's type, because it is overwritten
  // only by a first field.
  lastType_ = second ? pendingType_ : header.type;
  lastDecoded_ = !skip;
  // current_ moves only to decoded frames, so Held keeps returning the last picture that was
  // actually decoded.
  if (!skip) current_ = frame;
  return true;
}

}  // namespace velmora::formats::mpeg
