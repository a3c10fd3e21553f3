// The background thumbnail service: requests queue up and are served newest first by a
// pool worker, which loads each into the thumbnail cache and then tells the request's
// window, through the message poster, that it is ready.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "host/memory_cache.h"
#include "host/thumbnail_item.h"
#include "host/worker_pool.h"

namespace velmora::host {

// Delivers (message, first, second) to a window later, on that window's thread. It is
// called from worker threads; a window that has gone must be ignored.
using MessagePoster =
    std::function<void(ThumbnailWindow window, uint32_t message, intptr_t first, intptr_t second)>;

class ThumbnailLoader {
 public:
  static constexpr int32_t kMaximumWorkers = 10;

  ThumbnailLoader(WorkerPool& pool, Cache& cache, MessagePoster poster,
                  ThumbnailReader reader = {});
  // Asks the worker to stop after the request in hand and waits for it; requests not
  // yet served are dropped.
  ~ThumbnailLoader();
  ThumbnailLoader(const ThumbnailLoader&) = delete;
  ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

  // Keeps the worker count (at most 10). Delay and supervisor only matter for starting
  // further workers, which nothing here does.
  void Start(int32_t delay, int32_t workers, void* supervisor);
  // Queues a copy of the request at the head; an empty path is ignored.
  void Request(const ThumbnailRequest& request);
  // Drops the queued requests that would tell `window` (a window that is closing); a
  // request already being loaded still finishes.
  void Cancel(ThumbnailWindow window);
  // Drops every queued request, waits for the request in hand and ignores later ones
  // (the process is ending).
  void Stop();
  // A copy of the ready thumbnail, or null when it is not cached or still loading.
  ThumbnailRecordPtr FindReady(const ThumbnailRequest& request);

  int32_t QueueLength() const;

 private:
  static int32_t WorkerBody(Task* task);
  void Serve(Task* task);

  WorkerPool& pool_;
  Cache& cache_;
  MessagePoster poster_;
  ThumbnailReader reader_;
  int32_t workers_ = 0;
  ThumbnailRequest* queue_ = nullptr;
  bool running_ = false;
  bool stopped_ = false;
  Task* task_ = nullptr;
  std::vector<Task*> retired_;  // ended tasks whose worker may still be returning
  mutable std::mutex queueLock_;
};

// The program's message poster: what the desktop program installs so that requests
// with a window reach it. Unset, messages are dropped.
void SetThumbnailMessagePoster(MessagePoster poster);

// The program's thumbnail service over the shared pool and cache 16, started with one
// worker on first use. Loading stops before the process's other objects go at exit.
ThumbnailLoader& SharedThumbnailLoader();

}  // namespace velmora::host
