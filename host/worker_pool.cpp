/*
 * Each Worker is a thread parked on its condition variable. GetTask binds a new Task to the first
 * idle worker, or to a newly started one. StartTask sets jobReady, and Run runs the callback,
 * marks the task finished and makes the worker idle again. lock_ guards the pool list and each
 * worker's own mutex guards its flags; when both are held, lock_ is taken first.
 */
#include "host/worker_pool.h"

#include <chrono>

namespace velmora::host {

WorkerPool::~WorkerPool() {
  std::lock_guard guard(lock_);
  // Run checks stop only while waiting, so a worker in the middle of a callback finishes it before
  // it sees the flag.
  for (Worker* worker = first_; worker; worker = worker->next) {
    std::lock_guard workerGuard(worker->mutex);
    worker->stop = true;
    worker->wake.notify_all();
  }
  for (Worker* worker = first_; worker;) {
    Worker* next = worker->next;
    if (worker->thread.joinable()) worker->thread.join();
    // A task handed out but never started is the pool's to free.
    if (worker->task && worker->task->state.load() == Task::kMade) delete worker->task;
    delete worker;
    worker = next;
  }
}

Task* WorkerPool::GetTask(bool autoDelete) {
  std::lock_guard guard(lock_);
  Worker* chosen = nullptr;
  Worker** tail = &first_;
  for (Worker* worker = first_; worker; worker = worker->next) {
    std::lock_guard workerGuard(worker->mutex);
    // A worker counts as idle only with no task assigned and no start pending.
    if (!worker->stop && !worker->assigned && !worker->jobReady) {
      chosen = worker;
      break;
    }
    tail = &worker->next;
  }
  if (!chosen) {
    while (*tail) tail = &(*tail)->next;
    chosen = new Worker;
    *tail = chosen;
    chosen->thread = std::thread(&WorkerPool::Run, chosen);
  }
  auto* task = new Task;
  task->autoDelete = autoDelete;
  task->worker = chosen;
  std::lock_guard workerGuard(chosen->mutex);
  chosen->task = task;
  chosen->assigned = true;
  return task;
}

void WorkerPool::StartTask(Task* task) {
  if (!task || !task->worker) return;
  Worker* worker = task->worker;
  std::lock_guard workerGuard(worker->mutex);
  // The flag survives until the worker waits, so an early wake-up is not lost.
  worker->jobReady = true;
  worker->wake.notify_all();
}

int32_t WorkerPool::WorkerCount() const {
  std::lock_guard guard(lock_);
  int32_t count = 0;
  for (Worker* worker = first_; worker; worker = worker->next) ++count;
  return count;
}

int32_t WorkerPool::IdleWorkerCount() const {
  std::lock_guard guard(lock_);
  int32_t count = 0;
  for (Worker* worker = first_; worker; worker = worker->next) {
    std::lock_guard workerGuard(worker->mutex);
    if (!worker->stop && !worker->assigned && !worker->jobReady) ++count;
  }
  return count;
}

void WorkerPool::Run(Worker* worker) {
  {
    std::lock_guard workerGuard(worker->mutex);
    worker->threadId = std::this_thread::get_id();
  }
  for (;;) {
    Task* task = nullptr;
    {
      std::unique_lock workerGuard(worker->mutex);
      // The predicate covers a StartTask that came before the wait and any spurious wake-up; stop
      // wins over a pending job.
      worker->wake.wait(workerGuard, [&] { return worker->stop || worker->jobReady; });
      if (worker->stop) return;
      worker->jobReady = false;
      task = worker->task;
    }
    if (task && task->callback) {
      task->startClock = std::chrono::steady_clock::now().time_since_epoch().count();
      task->state.store(Task::kRunning);
      const int32_t result = task->callback(task);
      // autoDelete is read before the finished store, because after that store another thread may
      // free the task.
      const bool autoDelete = task->autoDelete;
      task->result = result;
      // After this store the task belongs to whoever frees it.
      task->state.store(Task::kFinished);
      if (autoDelete) delete task;
    }
    std::lock_guard workerGuard(worker->mutex);
    worker->task = nullptr;
    // Clearing assigned makes the worker choosable by GetTask again.
    worker->assigned = false;
  }
}

}  // namespace velmora::host
