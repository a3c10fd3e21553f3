// The worker pool: threads that each run one task at a time and then wait for the next.
// Workers live until the pool goes (the process's pool lives until the process ends).
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace velmora::host {

struct Worker;

struct Task {
  static constexpr int32_t kMade = -1;
  static constexpr int32_t kRunning = 0;
  static constexpr int32_t kFinished = 1;

  int32_t (*callback)(Task* task) = nullptr;
  std::array<int32_t, 8> parameters{};
  void* userPointer = nullptr;
  int64_t userValue = 0;
  std::atomic<int32_t> state{kMade};
  std::atomic<bool> stopRequested{false};
  bool autoDelete = false;
  int64_t startClock = 0;
  int32_t result = 0;
  Worker* worker = nullptr;
};

struct Worker {
  std::thread thread;
  std::thread::id threadId;
  Task* task = nullptr;
  bool assigned = false;
  bool jobReady = false;
  bool stop = false;
  Worker* next = nullptr;
  std::mutex mutex;
  std::condition_variable wake;
};

class WorkerPool {
 public:
  WorkerPool() = default;
  // Stops every worker once its task has ended, and waits for it.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // A new task bound to an idle worker (a new worker when none is idle). Set its
  // callback and parameters, then StartTask.
  Task* GetTask(bool autoDelete);
  void StartTask(Task* task);

  int32_t WorkerCount() const;
  // Workers free to take a task.
  int32_t IdleWorkerCount() const;

 private:
  static void Run(Worker* worker);

  Worker* first_ = nullptr;
  mutable std::mutex lock_;
};

// The process's pool, made with the host.
WorkerPool& SharedWorkerPool();

}  // namespace velmora::host
