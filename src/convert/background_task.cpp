/*
 * Hands one task at a time to a thread that the first Start creates. Start sets task_ and busy_,
 * Work runs the task unlocked and then clears both, and Wait rethrows what it raised. Both sides
 * spin on busy_ first, but task_ under mutex_ decides.
 */
#include "convert/background_task.h"

#include <utility>

#include "convert/spin_wait.h"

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
    busy_.store(true, std::memory_order_release);
  }
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Work(); });
  }
  changed_.notify_all();
}

void BackgroundTask::Wait() {
  SpinUntil([this] { return !busy_.load(std::memory_order_acquire); });
  std::unique_lock<std::mutex> lock(mutex_);
  // The spin may end while Work still holds the mutex; task_ seen empty under it means failure_ is
  // already stored.
  changed_.wait(lock, [this] { return !task_; });
  if (std::exception_ptr failure = std::exchange(failure_, nullptr)) {
    std::rethrow_exception(failure);
  }
}

void BackgroundTask::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!task_ && !stop_) {
      lock.unlock();
      SpinUntil([this] { return busy_.load(std::memory_order_acquire); });
      lock.lock();
    }
    changed_.wait(lock, [this] { return task_ || stop_; });
    // Tested before stop_, so a task already handed over still runs.
    if (task_) {
      // A copy: task_ stays set, holding Wait back, until the task ends.
      std::function<void()> task = task_;
      lock.unlock();
      std::exception_ptr failure;
      try {
        task();
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      failure_ = failure;
      task_ = nullptr;
      busy_.store(false, std::memory_order_release);
      changed_.notify_all();
    } else {
      return;
    }
  }
}

}  // namespace ravelin
