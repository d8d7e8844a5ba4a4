// One task at a time on a thread beside the caller's: the run puts a batch of outputs in place
// there while it converts the next files.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace ravelin {

// A thread that runs the task handed to it while the caller goes on; started when first needed
// and kept for the life of the object, which waits for the task in hand before it ends. The
// caller leaves alone what the task works on until Wait returns.
class BackgroundTask {
 public:
  BackgroundTask() = default;
  ~BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  // Starts `task`; the one before must have been waited for.
  void Start(std::function<void()> task);
  // Waits until the task handed over last has ended, and raises what it raised. At once when
  // there is none.
  void Wait();

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  std::function<void()> task_;  // handed over and not yet ended, when set
  std::exception_ptr failure_;
  bool stop_ = false;
  // Set from a Start until its task has ended: what the two sides wait for awake a short while
  // before they sleep on `changed_`.
  std::atomic<bool> busy_{false};
};

}  // namespace ravelin
