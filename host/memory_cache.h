// One named cache with a memory budget: a short list while it holds few items, a table
// of 2^16 buckets from the tenth item on, and eviction of the oldest items nobody holds.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/cache_item.h"

namespace velmora::host {

class Cache {
 public:
  // lookup-or-insert flags
  static constexpr int32_t kNoLoad = 1;
  static constexpr int32_t kLookUpOnly = 2;
  static constexpr int32_t kStoreGiven = 4;
  static constexpr int32_t kFreeGiven = 8;

  static constexpr int64_t kDefaultBudget = 100ll * 1048576;
  static constexpr int32_t kDefaultMaximumCount = 1000000;
  static constexpr int32_t kTrimSharePercent = 15;
  static constexpr int32_t kSmallestTrim = 10;
  static constexpr int32_t kListThreshold = 10;

  Cache() = default;
  ~Cache();
  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;

  // Applies a configuration row: a non-zero budget in MiB (trimming down to it when it
  // shrinks), the id and the name ("Cache 0x%04X" when empty).
  void Configure(int32_t id, const std::string& name, float budgetMiB);

  int32_t Id() const { return id_; }
  const std::string& Name() const { return name_; }
  int64_t Budget() const { return budget_; }
  int32_t Count() const;
  int64_t ByteTotal() const;
  bool UsesBuckets() const;

  // The stored item equal to `item` (its last use renewed), or a newly stored one
  // (the item itself with kStoreGiven, else a clone), loaded unless kNoLoad; null with
  // kLookUpOnly when there is none. kFreeGiven deletes `item` unless it was stored.
  CacheItem* LookUpOrInsert(CacheItem* item, int32_t flags);

  // Evicts the oldest unheld items until the total is within `budget` and the count
  // within `maximumCount` (negative values: the cache's own).
  void Trim(int64_t budget = -1, int32_t maximumCount = -1);

  // The stored item equal to `probe` held for reading, or null when there is none or
  // it is still being loaded. Release it with ReleaseHeld.
  CacheItem* AcquireForReading(const CacheItem& probe);
  static void ReleaseHeld(CacheItem* item);

 private:
  CacheNode* FindLocked(const CacheItem& item) const;
  void InsertLocked(CacheNode* node);
  void TrimLocked(int64_t budget, int32_t maximumCount, bool automatic);
  template <typename Visit>
  void ForEachNode(Visit visit) const;
  void UnlinkLocked(CacheNode* node);

  std::string name_;
  int32_t id_ = -1;
  CacheNode* list_ = nullptr;
  std::vector<CacheNode*> buckets_;  // empty until the list threshold is reached
  int32_t count_ = 0;
  int64_t byteTotal_ = 0;
  int64_t budget_ = kDefaultBudget;
  int32_t maximumCount_ = kDefaultMaximumCount;
  int32_t bucketBits_ = 16;
  uint64_t clock_ = 0;  // a use counter: later uses read larger
  mutable std::mutex lock_;
};

}  // namespace velmora::host
