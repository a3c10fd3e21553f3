/*
 * Keeps converted frames in a fixed set of reusable slots, choosing the slot to reuse by use
 * stamp.
 */
#include "plugins/mpeg/frame_store.h"

#include <new>

namespace velmora::formats::mpeg {

void FrameStore::Reset() {
  for (Slot& slot : slots_) slot = Slot{};
  counter_ = 1;
}

void FrameStore::Release() {
  for (Slot& slot : slots_) slot = Slot{};
}

int FrameStore::Find(int32_t index) const {
  for (int i = 0; i < kSlots; ++i) {
    if (slots_[i].index == index && slots_[i].buffer) return i;
  }
  return -1;
}

int FrameStore::Claim(int32_t index, size_t bytes) {
  int chosen = 0;
  // Free and touched slots (stamp -1) are taken before any stamped one. A buffer is reused when
  // its size matches and remade otherwise, and a failed allocation leaves the slot free.
  for (int i = 1; i < kSlots; ++i) {
    if (slots_[i].stamp < slots_[chosen].stamp) chosen = i;
  }
  Slot& slot = slots_[chosen];
  if (!slot.buffer || slot.size != bytes) {
    slot.buffer.reset(new (std::nothrow) uint8_t[bytes]);
    slot.size = slot.buffer ? bytes : 0;
    if (!slot.buffer) {
      slot.stamp = slot.index = -1;
      return -1;
    }
  }
  slot.stamp = counter_++;
  slot.index = index;
  return chosen;
}

}  // namespace velmora::formats::mpeg
