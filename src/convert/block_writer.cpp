#include "convert/block_writer.h"

#include <utility>

namespace ravelin {

BlockWriter::~BlockWriter() {
  if (thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
}

void BlockWriter::Start(platform::Replacement& output, std::string_view bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    output_ = &output;
    bytes_ = bytes;
    busy_ = true;
  }
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Work(); });
  }
  changed_.notify_all();
}

platform::Outcome BlockWriter::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  return std::exchange(failure_, std::nullopt);
}

void BlockWriter::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stop_; });
    if (stop_) {
      return;
    }
    platform::Replacement* output = output_;
    const std::string_view bytes = bytes_;
    lock.unlock();
    platform::Outcome failure = output->Write(bytes.data(), bytes.size());
    lock.lock();
    failure_ = failure;
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace ravelin
