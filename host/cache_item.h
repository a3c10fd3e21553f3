// What a cache stores: items behind an interface of eight operations, and the hold a
// stored item's node carries (spinning reader/writer counters).
#pragma once

#include <atomic>
#include <cstdint>

namespace velmora::host {

struct CacheNode;

class CacheItem {
 public:
  virtual ~CacheItem() = default;
  /* 0 */ virtual int32_t TypeId() const = 0;
  /* 1 */ virtual uint32_t Hash() const = 0;
  /* 2 */ virtual int32_t SizeInBytes() const = 0;
  /* 3 */ virtual bool Equals(const CacheItem& other) const = 0;
  /* 4 */ virtual void Init() = 0;
  // A copy in `target` (an item of the same type) or, with null, in a new item.
  /* 5 */ virtual CacheItem* Clone(CacheItem* target) const = 0;
  /* 6 */ virtual int32_t Load() = 0;
  /* 7 */ virtual void Release() = 0;

  // The node holding the item while it is stored, else null.
  CacheNode* Node() const { return node_; }

 private:
  friend class Cache;
  CacheNode* node_ = nullptr;
};

// Holders and writers; a writer waits until nobody holds the node, a reader until no
// writer does. Holds are short (a copy, a load), so waiting spins.
class NodeLock {
 public:
  void AcquireRead();
  void AcquireWrite();
  void Release();
  bool InUse() const { return holders_.load(std::memory_order_acquire) != 0; }
  bool BeingWritten() const { return writers_.load(std::memory_order_acquire) != 0; }

 private:
  std::atomic<int32_t> holders_{0};
  std::atomic<int32_t> writers_{0};
};

struct CacheNode {
  uint32_t hash = 0;
  CacheNode* next = nullptr;
  CacheItem* item = nullptr;
  uint64_t lastUse = 0;
  NodeLock lock;
};

}  // namespace velmora::host
