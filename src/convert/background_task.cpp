/*
 * Runs one task at a time on a second thread, with one mutex and one condition variable serving
 * both directions. A set task_ means work is pending or running: Start sets it, Work clears it at
 * the end, and Wait sleeps until then.
 */
#include "convert/background_task.h"

#include <utility>

namespace ravelin {

BackgroundTask::~BackgroundTask() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();  // after the task in hand: it stops only between tasks
  }
}

void BackgroundTask::Start(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = std::move(task);
  }
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Work(); });
  }
  changed_.notify_all();
}

void BackgroundTask::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !task_; });
  if (std::exception_ptr failure = std::exchange(failure_, nullptr)) {
    std::rethrow_exception(failure);
  }
}

void BackgroundTask::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return task_ || stop_; });
    if (task_) {
      // Copied, not moved: task_ must stay set while the task runs unlocked, or Wait would return
      // early.
      std::function<void()> task = task_;
      lock.unlock();
      std::exception_ptr failure;
      try {
        task();
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      // Stored under the same lock that clears task_, so Wait sees both together.
      failure_ = failure;
      task_ = nullptr;
      changed_.notify_all();
    } else {
      return;
    }
  }
}

}  // namespace ravelin
