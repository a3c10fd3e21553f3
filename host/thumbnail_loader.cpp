/*
 * Serves thumbnail requests on one pool task at a time. Request pushes a copy onto the head of a
 * singly linked queue. When a worker count is set and no task is running, it also starts a pool
 * task whose body pops requests until the queue is empty or a stop is asked. The queue, running_
 * and the task list change only under queueLock_. Each served request goes through the cache
 * before its window is told. Ended tasks stay in retired_ until their state reads finished,
 * because the worker still touches them after Serve returns.
 */
#include "host/thumbnail_loader.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "host/cache_manager.h"

namespace velmora::host {

ThumbnailLoader::ThumbnailLoader(WorkerPool& pool, Cache& cache, MessagePoster poster,
                                 ThumbnailReader reader)
    : pool_(pool), cache_(cache), poster_(std::move(poster)), reader_(std::move(reader)) {}

ThumbnailLoader::~ThumbnailLoader() {
  // Stop comes first, so no worker still reads the queue or the tasks deleted below.
  Stop();
  std::lock_guard guard(queueLock_);
  for (Task* task : retired_) delete task;
  delete task_;
}

void ThumbnailLoader::Stop() {
  std::vector<Task*> tasks;
  {
    std::lock_guard guard(queueLock_);
    stopped_ = true;
    // The running task sees this flag the next time it takes the lock, after the request in hand.
    if (task_) task_->stopRequested.store(true);
    tasks = retired_;
    if (task_) tasks.push_back(task_);
    while (queue_) {
      ThumbnailRequest* next = queue_->next;
      delete queue_;
      queue_ = next;
    }
  }
  // Waits outside the lock, since the worker needs the lock to see the stop and end.
  for (Task* task : tasks) {
    while (task->state.load() != Task::kFinished) std::this_thread::yield();
  }
}

void ThumbnailLoader::Cancel(ThumbnailWindow window) {
  std::lock_guard guard(queueLock_);
  // Walks the links rather than the nodes, so dropping the head and dropping a middle node are the
  // same step.
  for (ThumbnailRequest** link = &queue_; *link;) {
    if ((*link)->window == window) {
      ThumbnailRequest* dropped = *link;
      *link = dropped->next;
      delete dropped;
    } else {
      link = &(*link)->next;
    }
  }
}

void ThumbnailLoader::Start(int32_t, int32_t workers, void*) {
  std::lock_guard guard(queueLock_);
  workers_ = std::clamp(workers, 0, kMaximumWorkers);
}

int32_t ThumbnailLoader::QueueLength() const {
  std::lock_guard guard(queueLock_);
  int32_t length = 0;
  for (const ThumbnailRequest* r = queue_; r; r = r->next) ++length;
  return length;
}

void ThumbnailLoader::Request(const ThumbnailRequest& request) {
  if (request.path[0] == '\0') return;
  auto* copy = new ThumbnailRequest(request);
  copy->path[sizeof copy->path - 1] = '\0';
  std::lock_guard guard(queueLock_);
  if (stopped_) {
    delete copy;
    return;
  }
  copy->next = queue_;
  queue_ = copy;
  // With no workers set the request only waits in the queue; with a task running, that task will
  // take it.
  if (workers_ == 0 || running_) return;
  // Free ended tasks; one still returning from its callback waits for the next round.
  std::erase_if(retired_, [](Task* task) {
    if (task->state.load() != Task::kFinished) return false;
    delete task;
    return true;
  });
  // The previous task can't be freed yet: its worker may still be between Serve's return and the
  // finished state.
  if (task_) retired_.push_back(task_);
  task_ = pool_.GetTask(false);
  task_->callback = &ThumbnailLoader::WorkerBody;
  task_->userPointer = this;
  running_ = true;
  pool_.StartTask(task_);
}

int32_t ThumbnailLoader::WorkerBody(Task* task) {
  static_cast<ThumbnailLoader*>(task->userPointer)->Serve(task);
  return 0;
}

void ThumbnailLoader::Serve(Task* task) {
  for (;;) {
    ThumbnailRequest* request = nullptr;
    {
      std::lock_guard guard(queueLock_);
      // Deciding to end under the queue lock means a request that arrives after it
      // starts a new task instead of waiting for this one.
      if (!queue_ || task->stopRequested.load()) {
        running_ = false;
        return;
      }
      request = queue_;
      queue_ = request->next;
    }
    // The poster runs only after the cache call returns, and outside the queue lock.
    cache_.LookUpOrInsert(new ThumbnailItem(*request, reader_),
                          Cache::kStoreGiven | Cache::kFreeGiven);
    if (request->window && poster_)
      poster_(request->window, request->message, request->parameter, 0);
    delete request;
  }
}

ThumbnailRecordPtr ThumbnailLoader::FindReady(const ThumbnailRequest& request) {
  // The probe carries the same request, so its Hash and Equals match the item Serve stored.
  const ThumbnailItem probe(request, reader_);
  CacheItem* held = cache_.AcquireForReading(probe);
  if (!held) return nullptr;
  ThumbnailRecordPtr copy;
  if (held->TypeId() == ThumbnailItem::kTypeId)
    copy = static_cast<ThumbnailItem*>(held)->CopyRecord();
  Cache::ReleaseHeld(held);
  return copy;
}

namespace {

// Shared by SetThumbnailMessagePoster and the shared loader's poster, so replacing the poster
// never races a worker calling it.
std::mutex poster_lock;
MessagePoster& InstalledPoster() {
  static MessagePoster poster;
  return poster;
}

}  // namespace

void SetThumbnailMessagePoster(MessagePoster poster) {
  std::lock_guard guard(poster_lock);
  InstalledPoster() = std::move(poster);
}

ThumbnailLoader& SharedThumbnailLoader() {
  // Never destroyed: its worker may be loading while the process ends.
  static ThumbnailLoader* loader = [] {
    auto* made = new ThumbnailLoader(
        SharedWorkerPool(), *SharedCacheManager().CacheById(kThumbnailCacheId),
        [](ThumbnailWindow window, uint32_t message, intptr_t first, intptr_t second) {
          std::lock_guard guard(poster_lock);
          if (InstalledPoster()) InstalledPoster()(window, message, first, second);
        });
    // One worker; Start ignores the delay and supervisor.
    made->Start(500, 1, nullptr);
    // Registered after the libraries and lists it reads were made, so it runs before
    // they are destroyed.
    std::atexit([] { SharedThumbnailLoader().Stop(); });
    return made;
  }();
  return *loader;
}

}  // namespace velmora::host
