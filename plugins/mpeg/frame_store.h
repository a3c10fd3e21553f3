// The reader's store of converted frames: 20 slots, each a use stamp, a frame index
// and a buffer of three planes (red, green, blue), made on first use.
//
// A slot that serves a request gets the stamp -1, and a new frame goes to the slot
// with the smallest stamp (the first of equals), so the first slot always holds the
// frame delivered last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmora::formats::mpeg {

class FrameStore {
 public:
  static constexpr int kSlots = 20;

  FrameStore() { Reset(); }

  // Every slot free (stamp -1, index -1, no buffer); the counter back to 1.
  void Reset();
  // Frees the buffers and marks every slot free; the counter stays.
  void Release();

  // The slot holding frame index, or -1.
  int Find(int32_t index) const;
  // Takes the slot with the smallest stamp for frame index, giving it the counter's
  // value (the counter then grows) and a buffer of `bytes`. -1 when the buffer cannot
  // be allocated.
  int Claim(int32_t index, size_t bytes);
  // Marks a slot as just used.
  void Touch(int slot) { slots_[slot].stamp = -1; }

  uint8_t* Buffer(int slot) { return slots_[slot].buffer.get(); }
  const uint8_t* Buffer(int slot) const { return slots_[slot].buffer.get(); }
  int32_t Stamp(int slot) const { return slots_[slot].stamp; }
  int32_t Index(int slot) const { return slots_[slot].index; }
  int32_t counter() const { return counter_; }

 private:
  struct Slot {
    int32_t stamp = -1;
    int32_t index = -1;
    std::unique_ptr<uint8_t[]> buffer;
    size_t size = 0;
  };
  Slot slots_[kSlots];
  int32_t counter_ = 1;
};

}  // namespace velmora::formats::mpeg
