/*
 * Backs each cache with a per-node lock and a lookup table that starts as one singly linked list
 * and turns into hash buckets once it grows. LookUpOrInsert links a new node under the cache
 * mutex, then loads it outside that mutex while the node is held for writing. TrimLocked evicts
 * the least recently used nodes not in use. Readers pin a node through AcquireForReading and free
 * it with ReleaseHeld.
 */
#include "host/memory_cache.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace velmora::host {

// Spins until no writer is flagged, then counts itself in. The second test catches a writer that
// entered between the first test and the count.
void NodeLock::AcquireRead() {
  for (;;) {
    while (writers_.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    holders_.fetch_add(1, std::memory_order_acq_rel);
    if (writers_.load(std::memory_order_acquire) == 0) return;
    // A writer slipped in between the test and the count: step back and wait again.
    holders_.fetch_sub(1, std::memory_order_acq_rel);
  }
}

// The compare-exchange from 0 to 1 lets a writer in only when nobody, reader or writer, holds the
// node; writers_ then marks it as being written.
void NodeLock::AcquireWrite() {
  for (;;) {
    int32_t expected = 0;
    if (holders_.compare_exchange_weak(expected, 1, std::memory_order_acq_rel)) {
      writers_.fetch_add(1, std::memory_order_acq_rel);
      return;
    }
    std::this_thread::yield();
  }
}

// One release serves both kinds of holder: it clears the writer mark and drops one count.
void NodeLock::Release() {
  writers_.store(0, std::memory_order_release);
  holders_.fetch_sub(1, std::memory_order_acq_rel);
}

// Gathers every node first, then releases and deletes each item and its node.
Cache::~Cache() {
  std::vector<CacheNode*> nodes;
  ForEachNode([&](CacheNode* node) { nodes.push_back(node); });
  for (CacheNode* node : nodes) {
    node->item->Release();
    delete node->item;
    delete node;
  }
}

// The budget is converted from MiB to bytes, e.g. 2.5 gives 2621440. It trims only when it
// shrinks, keeping the current count cap. A zero budget leaves the old one.
void Cache::Configure(int32_t id, const std::string& name, float budgetMiB) {
  std::lock_guard guard(lock_);
  if (budgetMiB != 0) {
    const auto budget = static_cast<int64_t>(static_cast<double>(budgetMiB) * 1048576.0);
    if (budget < budget_) TrimLocked(budget, maximumCount_, false);
    budget_ = budget;
  }
  id_ = id;
  if (name.empty()) {
    char text[32];
    // An id of 26 gives "Cache 0x001A".
    std::snprintf(text, sizeof text, "Cache 0x%04X", static_cast<unsigned>(id));
    name_ = text;
  } else {
    name_ = name.substr(0, 99);
  }
}

int32_t Cache::Count() const {
  std::lock_guard guard(lock_);
  return count_;
}

int64_t Cache::ByteTotal() const {
  std::lock_guard guard(lock_);
  return byteTotal_;
}

bool Cache::UsesBuckets() const {
  std::lock_guard guard(lock_);
  return !buckets_.empty();
}

template <typename Visit>
void Cache::ForEachNode(Visit visit) const {
  for (CacheNode* node = list_; node;) {
    CacheNode* next = node->next;
    visit(node);
    node = next;
  }
  for (CacheNode* head : buckets_) {
    for (CacheNode* node = head; node;) {
      CacheNode* next = node->next;
      visit(node);
      node = next;
    }
  }
}

CacheNode* Cache::FindLocked(const CacheItem& item) const {
  const uint32_t hash = item.Hash();
  // The top bucketBits_ bits of the hash pick the bucket; with 16 bits that is hash >> 16.
  CacheNode* node = buckets_.empty() ? list_ : buckets_[hash >> (32 - bucketBits_)];
  for (; node; node = node->next) {
    if (node->hash == hash && node->item->Equals(item)) return node;
  }
  return nullptr;
}

void Cache::InsertLocked(CacheNode* node) {
  // Trims before linking, so the incoming node can never be its own victim.
  if (byteTotal_ > budget_ || count_ > maximumCount_) TrimLocked(budget_, maximumCount_, true);
  if (buckets_.empty()) {
    node->next = list_;
    list_ = node;
    ++count_;
    // On the tenth node, all listed nodes are spread over 65536 buckets. Nothing here turns the
    // table back into a list.
    if (count_ >= kListThreshold) {
      buckets_.assign(size_t{1} << bucketBits_, nullptr);
      for (CacheNode* listed = list_; listed;) {
        CacheNode* next = listed->next;
        CacheNode*& head = buckets_[listed->hash >> (32 - bucketBits_)];
        listed->next = head;
        head = listed;
        listed = next;
      }
      list_ = nullptr;
    }
    return;
  }
  CacheNode*& head = buckets_[node->hash >> (32 - bucketBits_)];
  node->next = head;
  head = node;
  ++count_;
}

void Cache::UnlinkLocked(CacheNode* node) {
  // Walks through the address of each link. A node that is not found leaves the chain unchanged.
  CacheNode** link = buckets_.empty() ? &list_ : &buckets_[node->hash >> (32 - bucketBits_)];
  while (*link && *link != node) link = &(*link)->next;
  if (*link) *link = node->next;
}

CacheItem* Cache::LookUpOrInsert(CacheItem* item, int32_t flags) {
  if (!item) return nullptr;
  std::unique_lock guard(lock_);
  if (CacheNode* found = FindLocked(*item)) {
    found->lastUse = ++clock_;
    CacheItem* stored = found->item;
    guard.unlock();
    if (flags & kFreeGiven) delete item;
    return stored;
  }
  if (flags & kLookUpOnly) {
    guard.unlock();
    if (flags & kFreeGiven) delete item;
    return nullptr;
  }
  CacheItem* stored = (flags & kStoreGiven) ? item : item->Clone(nullptr);
  if (!stored) return nullptr;
  auto* node = new CacheNode;
  node->hash = stored->Hash();
  node->item = stored;
  node->lastUse = ++clock_;
  stored->node_ = node;
  InsertLocked(node);
  // Loading runs outside the cache lock; others meanwhile find the node being written.
  node->lock.AcquireWrite();
  guard.unlock();
  if (!(flags & kNoLoad)) stored->Load();
  if ((flags & kFreeGiven) && stored != item) delete item;
  guard.lock();
  // The size counts only after loading. A trim's recount skips nodes still being written for the
  // same reason.
  byteTotal_ += stored->SizeInBytes();
  node->lock.Release();
  node->lastUse = ++clock_;
  return stored;
}

void Cache::Trim(int64_t budget, int32_t maximumCount) {
  std::lock_guard guard(lock_);
  TrimLocked(budget < 0 ? budget_ : budget, maximumCount < 0 ? maximumCount_ : maximumCount, false);
}

void Cache::TrimLocked(int64_t budget, int32_t maximumCount, bool automatic) {
  if ((byteTotal_ <= budget && count_ <= maximumCount) || count_ == 0) return;
  // The automatic trim evicts at least 10 nodes, or 15% of the budget in average-sized items. For
  // example, 100 MiB at 1 MiB each gives 15. The manual trim takes the byte excess over the
  // average: 120 MiB over a 100 MiB budget at 2 MiB each gives 10.
  const int64_t average = std::max<int64_t>(1, byteTotal_ / count_);
  int64_t wanted;
  if (automatic) {
    wanted = std::max<int64_t>(kSmallestTrim, budget * kTrimSharePercent / 100 / average);
  } else {
    wanted = std::max<int64_t>(0, (byteTotal_ - budget) / average);
    // Over the count alone, the surplus goes too.
    wanted = std::max<int64_t>(wanted, count_ - maximumCount);
  }
  if (wanted <= 0) return;
  // One pass in list and bucket order; the stable sort keeps that order among equals.
  std::vector<CacheNode*> candidates;
  candidates.reserve(100);
  ForEachNode([&](CacheNode* node) {
    if (!node->lock.InUse()) candidates.push_back(node);
  });
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const CacheNode* a, const CacheNode* b) { return a->lastUse < b->lastUse; });
  if (static_cast<int64_t>(candidates.size()) > wanted) candidates.resize(wanted);
  bool recount = false;
  for (CacheNode* node : candidates) {
    UnlinkLocked(node);
    const int32_t size = node->item->SizeInBytes();
    node->item->Release();
    delete node->item;
    delete node;
    --count_;
    byteTotal_ -= size;
    // A negative total means the sizes have drifted, so it is rebuilt from the nodes left.
    if (byteTotal_ < 0) recount = true;
  }
  if (recount) {
    byteTotal_ = 0;
    ForEachNode([&](CacheNode* node) {
      if (!node->lock.BeingWritten()) byteTotal_ += node->item->SizeInBytes();
    });
  }
}

CacheItem* Cache::AcquireForReading(const CacheItem& probe) {
  std::lock_guard guard(lock_);
  CacheNode* node = FindLocked(probe);
  if (!node || node->lock.BeingWritten()) return nullptr;
  node->lastUse = ++clock_;
  // Held before the cache lock goes, so no trim can free it meanwhile.
  node->lock.AcquireRead();
  return node->item;
}

void Cache::ReleaseHeld(CacheItem* item) {
  if (item && item->Node()) item->Node()->lock.Release();
}

}  // namespace velmora::host
