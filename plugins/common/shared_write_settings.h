// A writer's settings record as the host hands it over (SetWriteSettings): set on one
// thread while another may be writing, so each write takes a copy under the lock.
#pragma once

#include <cstring>
#include <mutex>
#include <type_traits>

namespace velmora::plugin {

template <class Settings>
class SharedWriteSettings {
  static_assert(std::is_trivially_copyable_v<Settings>, "handed over as raw bytes");

 public:
  // `record` points to the bytes of a Settings; null changes nothing.
  void Take(const void* record) {
    if (record == nullptr) return;
    Settings incoming;
    std::memcpy(&incoming, record, sizeof incoming);
    const std::lock_guard lock(lock_);
    settings_ = incoming;
  }

  Settings Get() const {
    const std::lock_guard lock(lock_);
    return settings_;
  }

 private:
  mutable std::mutex lock_;
  Settings settings_{};
};

}  // namespace velmora::plugin
