/*
 * One worker thread takes tasks from a mutex-guarded deque in posting order and runs each with the
 * lock released, so a task may post more; stop sets a flag that the worker checks before taking
 * the next task, so queued tasks never run.
 */
#include "core/serial_queue.h"

#include <utility>

namespace sheetlark {

SerialQueue::SerialQueue() : thread_([this] { run(); }) {}

bool SerialQueue::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    tasks_.push_back(std::move(task));
  }
  changed_.notify_one();
  return true;
}

void SerialQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  changed_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void SerialQueue::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace sheetlark
