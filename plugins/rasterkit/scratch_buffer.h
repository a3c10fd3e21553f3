// A working array that lives on the stack up to a fixed count and on the heap beyond it,
// so that everyday calls allocate nothing.
#pragma once

#include <cstddef>
#include <memory>

namespace velmora::rasterkit {

template <typename T, size_t kFixed>
class ScratchBuffer {
 public:
  explicit ScratchBuffer(size_t count)
      : heap_(count > kFixed ? std::make_unique<T[]>(count) : nullptr),
        data_(count > kFixed ? heap_.get() : fixed_) {}
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;

  T* data() { return data_; }
  T& operator[](size_t i) { return data_[i]; }

 private:
  T fixed_[kFixed];
  std::unique_ptr<T[]> heap_;
  T* data_;
};

}  // namespace velmora::rasterkit
