// The cache manager: the program's sixteen configured caches, found by id.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "host/memory_cache.h"

namespace velmora::host {

struct CacheConfiguration {
  int32_t id;
  char name[100];
  float budgetMiB;
};

// The configured caches in table order; the last row has id -1.
const CacheConfiguration* CacheConfigurationTable();

inline constexpr int32_t kThumbnailCacheId = 16;

class CacheManager {
 public:
  // Makes and configures one cache for each row of `table` (up to the row with id -1).
  explicit CacheManager(const CacheConfiguration* table = CacheConfigurationTable());

  int32_t CacheCount() const { return static_cast<int32_t>(caches_.size()); }
  // The cache with `id`; null for ids of 0 or less and ids without a cache.
  Cache* CacheById(int32_t id) const;

 private:
  std::vector<std::unique_ptr<Cache>> caches_;
  std::array<int32_t, 1000> index_;
  mutable std::mutex lock_;
};

// The process's cache manager, made with the host.
CacheManager& SharedCacheManager();

}  // namespace velmora::host
