/*
 * Finds decoding start points and the last picture number by reading unit headers through its own
 * Demuxer and UnitReader, which are reset for each search. FindStart runs ScanGroups from an
 * estimate and moves back further after each failed round. FindLastNumber scans ever larger
 * windows at the end of the file. groups_ holds only the result of the latest ScanGroups.
 */
#include "plugins/mpeg/frame_locator.h"

#include <algorithm>

#include "plugins/mpeg/picture_numbering.h"

namespace velmora::formats::mpeg {

namespace {

constexpr int64_t kFirstTailWindow = 256 * 1024;
constexpr int64_t kFirstStepBack = 256 * 1024;
constexpr int kMaxSearchRounds = 48;

}  // namespace

void FrameLocator::Reset(const InputStream* input, StreamKind kind, const SequenceState& sequence) {
  input_ = input;
  sequence_ = sequence;
  demuxer_.Reset(input, kind);
  reader_.Reset(&demuxer_);
  groups_.clear();
}

void FrameLocator::ScanGroups(int64_t position, int64_t stopAfter) {
  groups_.clear();
  demuxer_.Seek(position);
  reader_.Reset(&demuxer_);
  Unit unit;
  int64_t sequenceResume = -1;  // a sequence header with no picture after it yet
  while (reader_.Next(unit, false)) {
    if (unit.code == kSequenceHeaderCode) {
      // A group right after a sequence header resumes at the header, so decoding reads it first;
      // any picture in between cancels this.
      sequenceResume = unit.resume;
    } else if (unit.code == kGroupCode) {
      GroupOfPictures group;
      BitReader bits(unit.data.data(), unit.data.size());
      if (!ParseGroupOfPictures(bits, group)) continue;
      GroupEntry entry;
      entry.resume = sequenceResume >= 0 ? sequenceResume : unit.resume;
      entry.base = TimeCodeFrameNumber(group, sequence_);
      entry.closed = group.closed;
      groups_.push_back(entry);
      sequenceResume = -1;
      if (entry.base > stopAfter) return;
    } else if (unit.code == kPictureStartCode) {
      sequenceResume = -1;
      if (!groups_.empty() && groups_.back().firstCoded < 0) {
        PictureHeader header;
        BitReader bits(unit.data.data(), unit.data.size());
        if (ParsePictureHeader(bits, header)) {
          // With base 100 and temporal reference 2 this gives 102, so pictures 100 and 101 come
          // before the group's first coded picture.
          groups_.back().firstCoded = groups_.back().base + header.temporalReference;
        }
      }
    }
  }
}

bool FrameLocator::FindLastNumber(int64_t& last) {
  const int64_t size = input_->size();
  // The windows grow from 256 KiB to 1 MiB, 4 MiB and so on, until one reaches the file start.
  for (int64_t window = kFirstTailWindow;; window *= 4) {
    const int64_t from = std::max<int64_t>(0, size - window);
    demuxer_.Seek(from);
    reader_.Reset(&demuxer_);
    PictureNumbering numbering;
    bool found = false;
    int64_t largest = 0;
    Unit unit;
    while (reader_.Next(unit, false)) {
      if (unit.code == kGroupCode) {
        GroupOfPictures group;
        BitReader bits(unit.data.data(), unit.data.size());
        if (ParseGroupOfPictures(bits, group)) numbering.OnGroup(group, sequence_);
      } else if (unit.code == kPictureStartCode && numbering.seenGroup()) {
        PictureHeader header;
        BitReader bits(unit.data.data(), unit.data.size());
        if (!ParsePictureHeader(bits, header)) continue;
        const int64_t number = numbering.OnPicture(header.temporalReference);
        // Keeps the largest number rather than the last one, since pictures arrive in coded order.
        largest = found ? std::max(largest, number) : number;
        found = true;
      }
    }
    if (found) {
      last = largest;
      return true;
    }
    if (from == 0) return false;
  }
}

bool FrameLocator::FindStart(int64_t number, int64_t estimate, int64_t& position) {
  const int64_t size = input_->size();
  int64_t from = std::clamp<int64_t>(estimate, 0, size);
  int64_t step = kFirstStepBack;
  // Each failed round moves back by a doubling step: from an estimate of 5,000,000 the next rounds
  // start at 4,737,856, then 4,213,568, and never below 0.
  for (int round = 0; round < kMaxSearchRounds; ++round) {
    ScanGroups(from, number);
    // The last group starting at or before the picture.
    int k = -1;
    for (int i = 0; i < static_cast<int>(groups_.size()); ++i) {
      if (groups_[i].base <= number) k = i;
    }
    const bool atStart = from == 0;
    if (k >= 0) {
      const GroupEntry& group = groups_[k];
      const bool leadingB = !group.closed && group.firstCoded >= 0 && number < group.firstCoded;
      if (!leadingB) {
        position = group.resume;
        return true;
      }
      // A leading B picture of an open group needs the previous group, so decoding starts there.
      // When that group is not in the list, the search goes further back unless it is already at
      // the file start.
      if (k > 0) {
        position = groups_[k - 1].resume;
        return true;
      }
      if (atStart) {
        position = group.resume;
        return true;
      }
    } else if (atStart) {
      if (groups_.empty()) return false;
      position = groups_.front().resume;  // the picture lies before every group
      return true;
    }
    from = std::max<int64_t>(0, from - step);
    step *= 2;
  }
  return false;
}

}  // namespace velmora::formats::mpeg
