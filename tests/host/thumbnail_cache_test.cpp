// The caches, the worker pool and the background thumbnail service, with items whose
// loading the tests hold open to see what other threads find meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/cache_manager.h"
#include "host/memory_cache.h"
#include "host/thumbnail_item.h"
#include "host/thumbnail_loader.h"
#include "host/worker_pool.h"

namespace velmora::host {
namespace {

// A door the test opens: loads wait at it.
class Gate {
 public:
  void Open() {
    std::lock_guard guard(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // The caller is counted before it blocks, so AwaitWaiters lets the test know a load has reached
  // the door. Once open, Pass returns at once. The count never drops, so it totals arrivals.
  void Pass() {
    std::unique_lock guard(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(guard, [&] { return open_; });
  }
  void AwaitWaiters(int count) {
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [&] { return waiting_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int waiting_ = 0;
};

// Every TestItem constructed or destroyed changes this counter, which lets tests see which items
// the cache freed or kept.
std::atomic<int> live_items{0};

// A cache item keyed by a number, with a chosen hash and size.
class TestItem final : public CacheItem {
 public:
  TestItem(int key, uint32_t hash, int32_t size, Gate* gate = nullptr)
      : key_(key), hash_(hash), size_(size), gate_(gate) {
    ++live_items;
  }
  ~TestItem() override { --live_items; }
  // Equals relies on type id 7 to reject other item types before its static_cast.
  int32_t TypeId() const override { return 7; }
  uint32_t Hash() const override { return hash_; }
  int32_t SizeInBytes() const override { return size_; }
  bool Equals(const CacheItem& other) const override {
    return other.TypeId() == 7 && static_cast<const TestItem&>(other).key_ == key_;
  }
  void Init() override {}
  // The copy shares the key, hash, size and gate and is marked cloned. The argument is ignored.
  CacheItem* Clone(CacheItem*) const override {
    auto* copy = new TestItem(key_, hash_, size_, gate_);
    copy->cloned = true;
    return copy;
  }
  // The gate is passed first so a test can hold a load open. Returning 0 reports success.
  int32_t Load() override {
    if (gate_) gate_->Pass();
    ++loads;
    return 0;
  }
  void Release() override {}

  int key() const { return key_; }
  int loads = 0;
  bool cloned = false;

 private:
  int key_;
  uint32_t hash_;
  int32_t size_;
  Gate* gate_;
};

// The probe item is freed by the cache through kFreeGiven. A hit goes through the same lookup that
// Fill uses to renew an item's age.
bool Holds(Cache& cache, int key, uint32_t hash = 0) {
  return cache.LookUpOrInsert(new TestItem(key, hash, 1), Cache::kLookUpOnly | Cache::kFreeGiven) !=
         nullptr;
}

TEST(CacheConfigurationTest, SixteenCachesByIdWithTheirBudgetsAndNames) {
  CacheManager manager;
  EXPECT_EQ(manager.CacheCount(), 16);
  struct Case {
    int32_t id;
    const char* name;
    int64_t budget;
  };
  // Ids are not contiguous. Names are kept exactly, including the tab in "AFT_PCS\t". Budgets are
  // in bytes: 30 MiB, 250 MiB, 1.5 MiB, 10 MiB, 20 MiB and 1 MiB.
  for (const Case& c :
       {Case{16, "Browser_Info", 31457280}, Case{32, "Input_Frame_Preview", 262144000},
        Case{34, "Input_Video_File", 1572864}, Case{83, "AFT_PCS\t", 10485760},
        Case{86, "AFT_Mesh_Eff", 20971520}, Case{80, "AFT_Font", 1048576}}) {
    Cache* cache = manager.CacheById(c.id);
    ASSERT_NE(cache, nullptr) << c.id;
    EXPECT_EQ(cache->Id(), c.id);
    EXPECT_EQ(cache->Name(), c.name);
    EXPECT_EQ(cache->Budget(), c.budget) << c.id;
  }
  // Every id here is missing from the default table, including 17, which lies between listed ids.
  for (int32_t id : {0, -5, 17, 999, 1000, 100000}) EXPECT_EQ(manager.CacheById(id), nullptr) << id;
}

TEST(CacheConfigurationTest, RowsWithoutAUsableIdOrNameOrBudget) {
  // A missing name becomes "Cache 0x" plus the four-digit hexadecimal id, and a zero budget
  // becomes Cache::kDefaultBudget. Budgets count MiB, so 2 gives 2097152 and 0.5 gives 524288.
  // Four rows yield three caches, with 5000 renumbered to 257.
  const CacheConfiguration table[] = {{0, "", 0}, {5000, "far", 2}, {7, "", 0.5f}, {-1, "", 0}};
  CacheManager manager(table);
  ASSERT_EQ(manager.CacheCount(), 3);
  ASSERT_NE(manager.CacheById(256), nullptr);
  EXPECT_EQ(manager.CacheById(256)->Name(), "Cache 0x0100");
  EXPECT_EQ(manager.CacheById(256)->Budget(), Cache::kDefaultBudget);
  ASSERT_NE(manager.CacheById(257), nullptr);
  EXPECT_EQ(manager.CacheById(257)->Name(), "far");
  EXPECT_EQ(manager.CacheById(257)->Budget(), 2 * 1048576);
  ASSERT_NE(manager.CacheById(7), nullptr);
  EXPECT_EQ(manager.CacheById(7)->Name(), "Cache 0x0007");
  EXPECT_EQ(manager.CacheById(7)->Budget(), 524288);
}

TEST(CacheTest, LookUpOrInsertFlags) {
  struct Case {
    const char* what;
    int32_t flags;
    bool stored;      // an item is in the cache afterwards
    bool givenKept;   // the given item is stored itself
    bool givenFreed;  // the given item was deleted
    int loads;
  };
  // By default the cache stores and loads a clone and leaves the given item to the caller.
  // kStoreGiven stores the given item itself, and kNoLoad skips Load. kFreeGiven deletes the given
  // item unless it was stored, and kLookUpOnly never inserts.
  const Case cases[] = {
      {"clone and load", 0, true, false, false, 1},
      {"store the given item", Cache::kStoreGiven, true, true, false, 1},
      {"no load", Cache::kStoreGiven | Cache::kNoLoad, true, true, false, 0},
      {"free the given after cloning", Cache::kFreeGiven, true, false, true, 1},
      {"stored given is not freed", Cache::kStoreGiven | Cache::kFreeGiven, true, true, false, 1},
      {"look up only", Cache::kLookUpOnly, false, false, false, 0},
      {"look up only, freed", Cache::kLookUpOnly | Cache::kFreeGiven, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = live_items;
    {
      Cache cache;
      auto* given = new TestItem(1, 0x12345678, 100);
      CacheItem* result = cache.LookUpOrInsert(given, c.flags);
      EXPECT_EQ(result != nullptr, c.stored);
      EXPECT_EQ(cache.Count(), c.stored ? 1 : 0);
      EXPECT_EQ(cache.ByteTotal(), c.stored ? 100 : 0);
      if (result) {
        EXPECT_EQ(result == given, c.givenKept);
        EXPECT_EQ(static_cast<TestItem*>(result)->loads, c.loads);
        // Every stored item gets a node.
        EXPECT_EQ(result->Node() != nullptr, true);
      }
      // For "clone and load", the stored clone plus the caller's undeleted item make 2 extra live
      // items.
      EXPECT_EQ(live_items - before, (c.stored ? 1 : 0) + (c.givenFreed || c.givenKept ? 0 : 1));
      if (!c.givenFreed && !c.givenKept) delete given;
    }
    // Destroying the cache deletes its stored items, so the count returns to its earlier value.
    EXPECT_EQ(live_items, before);
  }
}

TEST(CacheTest, FoundItemIsReturnedAndTheGivenOneFreed) {
  Cache cache;
  CacheItem* first = cache.LookUpOrInsert(new TestItem(1, 9, 10), Cache::kStoreGiven);
  const int before = live_items;
  CacheItem* again =
      cache.LookUpOrInsert(new TestItem(1, 9, 10), Cache::kStoreGiven | Cache::kFreeGiven);
  EXPECT_EQ(again, first);
  EXPECT_EQ(live_items, before);
  EXPECT_EQ(static_cast<TestItem*>(first)->loads, 1);
  EXPECT_EQ(cache.Count(), 1);
}

TEST(CacheTest, ListTurnsIntoBucketsAtTheTenthItemAndEveryItemStaysFindable) {
  Cache cache;
  // Hashes sharing their top 16 bits land in one bucket; others spread.
  for (int key = 0; key < 12; ++key) {
    // Odd keys share the top 16 bits 0xABCD and so one bucket. Even keys move their key into the
    // top bits: key 2 gives 0x00200000.
    const uint32_t hash = key % 2 ? 0xABCD0000u + key : static_cast<uint32_t>(key) << 20;
    cache.LookUpOrInsert(new TestItem(key, hash, 1), Cache::kStoreGiven);
    EXPECT_EQ(cache.UsesBuckets(), key + 1 >= 10) << key;
    for (int earlier = 0; earlier <= key; ++earlier) {
      const uint32_t h = earlier % 2 ? 0xABCD0000u + earlier : static_cast<uint32_t>(earlier) << 20;
      EXPECT_TRUE(Holds(cache, earlier, h)) << key << " " << earlier;
    }
  }
  EXPECT_FALSE(Holds(cache, 99, 0xABCD0003u));
}

// Items of one size, the first `count` inserted with key = age order, then some
// touched again so that they become the newest.
void Fill(Cache& cache, int count, int32_t size, std::initializer_list<int> touched = {}) {
  for (int key = 0; key < count; ++key) {
    // The multiplier spreads keys over the hash range. Unsigned multiplication wraps modulo 2^32.
    cache.LookUpOrInsert(new TestItem(key, static_cast<uint32_t>(key) * 2654435761u, size),
                         Cache::kStoreGiven);
  }
  for (int key : touched) {
    cache.LookUpOrInsert(new TestItem(key, static_cast<uint32_t>(key) * 2654435761u, size),
                         Cache::kLookUpOnly | Cache::kFreeGiven);
  }
}

bool HoldsKey(Cache& cache, int key) {
  return Holds(cache, key, static_cast<uint32_t>(key) * 2654435761u);
}

TEST(CacheTest, ExplicitTrimEvictsTheOldestUntilWithinBudget) {
  Cache cache;
  Fill(cache, 20, 1000, {0, 1});  // 2 .. 19 are now older than 0 and 1
  cache.Trim(14500, -1);          // (20000 - 14500) / 1000 = 5 items
  EXPECT_EQ(cache.Count(), 15);
  EXPECT_EQ(cache.ByteTotal(), 15000);
  // Keys 0 and 1 were renewed, so 2 to 6 are the five oldest.
  for (int key : {2, 3, 4, 5, 6}) EXPECT_FALSE(HoldsKey(cache, key)) << key;
  for (int key : {0, 1, 7, 19}) EXPECT_TRUE(HoldsKey(cache, key)) << key;
  // Bytes are within budget, so only the count limit of 12 evicts here, three items.
  cache.Trim(50000, 12);  // over the count only
  EXPECT_EQ(cache.Count(), 12);
  cache.Trim(50000, 100);  // within both: nothing
  EXPECT_EQ(cache.Count(), 12);
}

TEST(CacheTest, GoingOverThirtyMiBEvictsAtLeastTenUnheldItemsOldestFirst) {
  CacheManager manager;
  // The thumbnail cache has a 30 MiB budget.
  Cache& cache = *manager.CacheById(kThumbnailCacheId);
  constexpr int32_t kMiB = 1048576;
  // The oldest item is held (as a reader would, without renewing it): it must survive.
  CacheItem* held = cache.LookUpOrInsert(new TestItem(0, 0, kMiB), Cache::kStoreGiven);
  // Taking the read lock directly marks the node in use without the lookup that would renew it, so
  // it stays the oldest.
  held->Node()->lock.AcquireRead();
  for (int key = 1; key < 31; ++key) {
    cache.LookUpOrInsert(new TestItem(key, static_cast<uint32_t>(key) * 2654435761u, kMiB),
                         Cache::kStoreGiven);
  }
  EXPECT_EQ(cache.Count(), 31);  // 31 MiB, over the 30 MiB budget
  // This insert starts at 31 MiB, over budget. Item 0 is held and skipped, so items 1 to 10 are
  // the ten evicted.
  cache.LookUpOrInsert(new TestItem(100, 77, kMiB), Cache::kStoreGiven);
  // max(10, 30 MiB x 15% / 1 MiB = 4) = 10 evicted, then the new one added.
  EXPECT_EQ(cache.Count(), 31 - 10 + 1);
  EXPECT_EQ(cache.ByteTotal(), int64_t{22} * kMiB);
  EXPECT_TRUE(Holds(cache, 0, 0));
  for (int key = 1; key <= 10; ++key) EXPECT_FALSE(HoldsKey(cache, key)) << key;
  for (int key = 11; key < 31; ++key) EXPECT_TRUE(HoldsKey(cache, key)) << key;
  // Releases the read hold taken above.
  Cache::ReleaseHeld(held);
}

TEST(CacheTest, ReadersFindNothingWhileAnItemLoadsAndHeldItemsSurviveTrims) {
  Cache cache;
  Gate gate;
  // The loader thread inserts the item and then blocks inside Load at the gate.
  std::thread loader(
      [&] { cache.LookUpOrInsert(new TestItem(5, 1, 10, &gate), Cache::kStoreGiven); });
  gate.AwaitWaiters(1);
  EXPECT_EQ(cache.AcquireForReading(TestItem(5, 1, 10)), nullptr);  // at once, not after loading
  // A node still loading is in use, so even a zero budget cannot evict it.
  cache.Trim(0, 0);                                                 // the loading node is in use
  EXPECT_EQ(cache.Count(), 1);
  gate.Open();
  loader.join();
  CacheItem* held = cache.AcquireForReading(TestItem(5, 1, 10));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(static_cast<TestItem*>(held)->loads, 1);
  // The held item is still in use, and only after ReleaseHeld can a zero trim remove it.
  cache.Trim(0, 0);
  EXPECT_EQ(cache.Count(), 1);
  Cache::ReleaseHeld(held);
  cache.Trim(0, 0);
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(cache.ByteTotal(), 0);
}

TEST(CacheTest, ManyThreadsInsertFindAndTrimTogether) {
  Cache cache;
  cache.Configure(1, "small", 0.01f);  // 10485 bytes: constant trimming
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 400; ++i) {
        // Threads overlap on 60 keys, so the same item is inserted and evicted concurrently. The
        // given items are always freed.
        const int key = (i * 7 + t) % 60;
        cache.LookUpOrInsert(new TestItem(key, static_cast<uint32_t>(key) << 26, 500),
                             Cache::kFreeGiven);
        if (CacheItem* held =
                cache.AcquireForReading(TestItem(key, static_cast<uint32_t>(key) << 26, 1))) {
          // A hit must be the item asked for even while other threads trim.
          EXPECT_EQ(static_cast<TestItem*>(held)->key(), key);
          Cache::ReleaseHeld(held);
        }
        if (i % 50 == 0) cache.Trim();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  cache.Trim();
  // The eviction count is (total - budget) / average, truncated: within one item.
  EXPECT_LT(cache.ByteTotal(), cache.Budget() + 500);
  EXPECT_EQ(cache.ByteTotal(), int64_t{500} * cache.Count());
}

TEST(WorkerPoolTest, TasksRunOnIdleWorkersWhichAreReused) {
  WorkerPool pool;
  for (int round = 0; round < 3; ++round) {
    // A task from GetTask(false) is not deleted by the pool, so the test deletes it after reading
    // its result.
    Task* task = pool.GetTask(false);
    EXPECT_EQ(task->state.load(), Task::kMade);
    task->parameters[0] = 20 + round;
    task->callback = [](Task* t) { return t->parameters[0] * 2; };
    pool.StartTask(task);
    while (task->state.load() != Task::kFinished) std::this_thread::yield();
    EXPECT_EQ(task->result, 40 + 2 * round);
    delete task;
    // The worker turns idle just after its task ends.
    while (pool.IdleWorkerCount() != 1) std::this_thread::yield();
  }
  // The single worker is idle before each next start, so it is reused and never joined by another.
  EXPECT_EQ(pool.WorkerCount(), 1);
}

TEST(WorkerPoolTest, BusyWorkersMakeTheirPoolGrowAndAutoDeletingTasksFreeThemselves) {
  WorkerPool pool;
  Gate gate;
  for (int i = 0; i < 3; ++i) {
    // Tasks from GetTask(true) free themselves after running. All three block at the gate, so no
    // worker is idle at any start and the pool grows to three.
    Task* task = pool.GetTask(true);
    task->userPointer = &gate;
    task->callback = [](Task* t) {
      static_cast<Gate*>(t->userPointer)->Pass();
      return 0;
    };
    pool.StartTask(task);
  }
  gate.AwaitWaiters(3);
  EXPECT_EQ(pool.WorkerCount(), 3);
  // Lets the three blocked callbacks return.
  gate.Open();
}

TEST(ThumbnailItemTest, HashIsBzip2CrcOverTheUpperCasedPathAndTheFourWords) {
  // The check value of the BZIP2 form.
  EXPECT_EQ(~Crc32Bzip2("123456789", 9), 0xFC891918u);
  ThumbnailRequest request;
  request.SetPath("a/Mask.png");
  request.extra = 0;
  request.width = 80;
  request.height = 81;
  request.fitMode = 1;
  // The path is upper-cased without its terminator. Then extra, width, height and fitMode follow
  // as little-endian 32-bit words.
  const unsigned char bytes[] = {'A', '/', 'M', 'A', 'S', 'K', '.', 'P', 'N', 'G', 0, 0, 0,
                                 0,   80,  0,   0,   0,   81,  0,   0,   0,   1,   0, 0, 0};
  EXPECT_EQ(ThumbnailItem(request).Hash(), ~Crc32Bzip2(bytes, sizeof bytes));
}

TEST(ThumbnailItemTest, PathsDifferingInCaseShareAHashButAreTwoFiles) {
  ThumbnailRequest upper, lower;
  upper.SetPath("a/X.png");
  lower.SetPath("a/x.png");
  const ThumbnailItem a(upper), b(lower), c(upper);
  // The hash ignores case, but Equals compares the path exactly.
  EXPECT_EQ(a.Hash(), b.Hash());
  EXPECT_FALSE(a.Equals(b));
  EXPECT_TRUE(a.Equals(c));
  struct Change {
    const char* what;
    void (*apply)(ThumbnailRequest&);
  };
  for (const Change& change : {Change{"width", [](ThumbnailRequest& r) { r.width = 1; }},
                               Change{"height", [](ThumbnailRequest& r) { r.height = 1; }},
                               Change{"fit", [](ThumbnailRequest& r) { r.fitMode = 3; }},
                               Change{"extra", [](ThumbnailRequest& r) { r.extra = 1; }}}) {
    ThumbnailRequest other = upper;
    change.apply(other);
    const ThumbnailItem d(other);
    EXPECT_FALSE(a.Equals(d)) << change.what;
    // Each field alone changes both equality and the hash.
    EXPECT_NE(a.Hash(), d.Hash()) << change.what;
  }
  // An item of another type is unequal even with the same hash.
  EXPECT_FALSE(a.Equals(TestItem(1, a.Hash(), 1)));
}

TEST(ThumbnailItemTest, SizeCloneAndAnUnreadableFile) {
  ThumbnailRequest request;
  request.SetPath("/nonexistent/velmora/mask.png");
  request.width = 80;
  request.height = 81;
  ThumbnailItem item(request);
  // With no module to read the file, Load returns 1 and the record keeps no picture.
  EXPECT_EQ(item.Load(), 1);  // no module serves it: stored without a picture
  EXPECT_EQ(item.Record().picture, nullptr);
  EXPECT_EQ(item.SizeInBytes(), 380);
  std::unique_ptr<CacheItem> copy(item.Clone(nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->Equals(item));
  ThumbnailRequest over;
  // A 400-character path is cut to the buffer size minus the terminator.
  over.SetPath(std::string(400, 'p'));
  EXPECT_EQ(std::strlen(over.path), sizeof over.path - 1);
}

// Posted messages, in arrival order.
struct Mailbox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<intptr_t> parameters;
  MessagePoster Poster() {
    // Every message must be 3027 with a zero second parameter. The first parameter, the cell, is
    // recorded in arrival order.
    return [this](ThumbnailWindow, uint32_t message, intptr_t first, intptr_t second) {
      EXPECT_EQ(message, 3027u);
      EXPECT_EQ(second, 0);
      std::lock_guard guard(mutex);
      parameters.push_back(first);
      arrived.notify_all();
    };
  }
  std::vector<intptr_t> Await(size_t count) {
    std::unique_lock guard(mutex);
    // The wait gives up after 20 seconds, so a lost message fails the test instead of hanging it.
    // Whatever has arrived is returned.
    arrived.wait_for(guard, std::chrono::seconds(20), [&] { return parameters.size() >= count; });
    return parameters;
  }
};

struct LoaderFixture : ::testing::Test {
  WorkerPool pool;
  Cache cache;
  Mailbox mailbox;
  Gate gate;
  std::atomic<int> reads{0};
  int window = 0;

  ThumbnailReader Reader() {
    // Blocks at the gate and counts the read. Width is set to the path length, and height to the
    // fifth character from the end: "/m/X.png" gives 8 and 'X'. No picture is returned.
    return [this](const ThumbnailRequest& request, ImageInfo* info) -> DibImage* {
      gate.Pass();
      ++reads;
      info->width = static_cast<int32_t>(std::strlen(request.path));
      info->height = request.path[std::strlen(request.path) - 5];  // tells X from x
      return nullptr;
    };
  }
  ThumbnailRequest Request(const char* path, intptr_t cell) {
    ThumbnailRequest request;
    request.SetPath(path);
    request.fitMode = 1;
    request.width = 80;
    request.height = 81;
    // Cancel matches requests by this window pointer.
    request.window = &window;
    request.message = 3027;
    request.parameter = cell;
    return request;
  }
};

TEST_F(LoaderFixture, NewestRequestsAreServedFirst) {
  ThumbnailLoader loader(pool, cache, mailbox.Poster(), Reader());
  loader.Start(500, 1, nullptr);
  loader.Request(Request("/m/0.png", 0));
  gate.AwaitWaiters(1);  // the worker is busy with cell 0
  for (intptr_t cell : {1, 2, 3})
    loader.Request(Request(("/m/" + std::to_string(cell) + ".png").c_str(), cell));
  gate.Open();
  // After cell 0, the queue is served newest first.
  EXPECT_EQ(mailbox.Await(4), (std::vector<intptr_t>{0, 3, 2, 1}));
}

TEST_F(LoaderFixture, TwoEarlyRequestsForOneFileMakeOneItemAndTwoMessages) {
  ThumbnailLoader loader(pool, cache, mailbox.Poster(), Reader());
  loader.Start(500, 1, nullptr);
  loader.Request(Request("/m/busy.png", 9));
  gate.AwaitWaiters(1);
  loader.Request(Request("/m/same.png", 1));
  // Both requests for one file yield messages, but only one read and one cache item.
  loader.Request(Request("/m/same.png", 2));
  gate.Open();
  EXPECT_EQ(mailbox.Await(3).size(), 3u);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(cache.Count(), 2);
}

TEST_F(LoaderFixture, FindWhileLoadingIsNullAtOnceAndTheRecordComesAfterTheMessage) {
  ThumbnailLoader loader(pool, cache, mailbox.Poster(), Reader());
  loader.Start(500, 1, nullptr);
  const ThumbnailRequest request = Request("/m/slow.png", 4);
  EXPECT_EQ(loader.FindReady(request), nullptr);  // not asked for yet
  loader.Request(request);
  gate.AwaitWaiters(1);
  EXPECT_EQ(loader.FindReady(request), nullptr);  // still loading
  gate.Open();
  EXPECT_EQ(mailbox.Await(1), (std::vector<intptr_t>{4}));
  // Once the message has arrived, the record can be found.
  ThumbnailRecordPtr record = loader.FindReady(request);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->info.width, static_cast<int32_t>(std::strlen("/m/slow.png")));
  EXPECT_EQ(record->picture, nullptr);  // our reader makes none
}

TEST_F(LoaderFixture, PathsDifferingInCaseAreLoadedAndFoundApart) {
  ThumbnailLoader loader(pool, cache, mailbox.Poster(), Reader());
  loader.Start(500, 1, nullptr);
  gate.Open();
  loader.Request(Request("/m/X.png", 1));
  loader.Request(Request("/m/x.png", 2));
  mailbox.Await(2);
  EXPECT_EQ(reads, 2);
  ThumbnailRecordPtr upper = loader.FindReady(Request("/m/X.png", 0));
  ThumbnailRecordPtr lower = loader.FindReady(Request("/m/x.png", 0));
  ASSERT_TRUE(upper && lower);
  EXPECT_EQ(upper->info.height, 'X');
  EXPECT_EQ(lower->info.height, 'x');
}

TEST_F(LoaderFixture, IgnoredRequestsAndNoWorkers) {
  {
    ThumbnailLoader loader(pool, cache, mailbox.Poster(), Reader());
    loader.Start(500, 1, nullptr);
    // An empty path is dropped, never queued.
    loader.Request(Request("", 1));  // empty path
    EXPECT_EQ(loader.QueueLength(), 0);
  }
  ThumbnailLoader idle(pool, cache, mailbox.Poster(), Reader());
  // With no workers, requests stay queued and the pool never creates a worker.
  idle.Start(500, 0, nullptr);  // queued, never served
  idle.Request(Request("/m/a.png", 1));
  idle.Request(Request("/m/b.png", 2));
  EXPECT_EQ(idle.QueueLength(), 2);
  EXPECT_EQ(pool.WorkerCount(), 0);
}

TEST_F(LoaderFixture, RequestsArrivingAsTheWorkerEndsAreAllServed) {
  ThumbnailLoader loader(pool, cache, mailbox.Poster(), Reader());
  loader.Start(500, 1, nullptr);
  gate.Open();
  std::vector<intptr_t> expected;
  for (intptr_t cell = 0; cell < 200; ++cell) {
    // 200 requests cover 37 distinct files, so each file is read once while every request gets a
    // message. The yields mix requests with the worker finishing.
    loader.Request(Request(("/m/" + std::to_string(cell % 37) + ".png").c_str(), cell));
    if (cell % 3 == 0) std::this_thread::yield();
  }
  EXPECT_EQ(mailbox.Await(200).size(), 200u);
  EXPECT_EQ(reads, 37);
}

TEST_F(LoaderFixture, CancelDropsOneWindowsQueuedRequestsAndStopDropsAll) {
  ThumbnailLoader loader(pool, cache, mailbox.Poster(), Reader());
  loader.Start(500, 1, nullptr);
  int closing = 0;
  ThumbnailRequest first = Request("/m/first.png", 0);
  first.window = &closing;  // in hand when cancelled: still finishes
  loader.Request(first);
  gate.AwaitWaiters(1);
  for (intptr_t cell = 1; cell <= 4; ++cell) {
    ThumbnailRequest request = Request(("/m/" + std::to_string(cell) + ".png").c_str(), cell);
    // Cells 1 and 3 belong to the closing window.
    if (cell % 2) request.window = &closing;
    loader.Request(request);
  }
  loader.Cancel(&closing);
  EXPECT_EQ(loader.QueueLength(), 2);
  gate.Open();
  // Cancel dropped 1 and 3, so 4 and then 2 follow the cell already in hand.
  EXPECT_EQ(mailbox.Await(3), (std::vector<intptr_t>{0, 4, 2}));
  loader.Stop();
  // After Stop, new requests are ignored. Only first, 4 and 2 were read.
  loader.Request(Request("/m/late.png", 9));
  EXPECT_EQ(loader.QueueLength(), 0);
  EXPECT_EQ(reads, 3);
}

TEST_F(LoaderFixture, DestroyingTheLoaderWhileItLoadsIsSafe) {
  std::thread opener;
  {
    ThumbnailLoader loader(pool, cache, mailbox.Poster(), Reader());
    loader.Start(500, 1, nullptr);
    for (intptr_t cell = 0; cell < 5; ++cell) {
      loader.Request(Request(("/m/" + std::to_string(cell) + ".png").c_str(), cell));
    }
    gate.AwaitWaiters(1);
    // The destructor blocks on the request in hand until this thread opens the gate 20 ms later.
    opener = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      gate.Open();
    });
  }  // waits for the request in hand, drops the rest
  opener.join();
  EXPECT_LE(mailbox.Await(1).size(), 5u);
  // Only the request in hand was stored.
  EXPECT_EQ(cache.Count(), 1);
}

}  // namespace
}  // namespace velmora::host
