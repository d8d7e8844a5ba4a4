/*
 * Adds up bytes over the source, its copies and any included output, and tells the observer
 * between blocks.
 */
#include "convert/file_progress.h"

#include "convert/existing_history.h"
#include "textio/log_reader.h"

namespace ravelin {

FileProgress::FileProgress(RunObserver& observer, int number, const LogReader& source)
    : observer_(observer), number_(number), source_(source) {}

void FileProgress::Include(const ExistingHistory& existing) {
  existing_ = &existing;
}

void FileProgress::ReadingAgain() {
  again_ = true;
  // The pointer is dropped so that `existing` need not outlive the first reading.
  existing_ = nullptr;
}

void FileProgress::BetweenBlocks() {
  StopIfAsked();  // also while a history is read again, which changes no count
  std::uint64_t size = source_.SizeWhenOpened();
  std::uint64_t read = source_.BytesRead();
  for (const LogReader* copy : copies_) {
    size += copy->SizeWhenOpened();
    read += copy->BytesRead();
  }
  if (again_) {
    observer_.Progress(number_, size, size);
    return;
  }
  const std::uint64_t total = size + (existing_ != nullptr ? existing_->FileSize() : 0);
  const std::uint64_t done = read + (existing_ != nullptr ? existing_->BytesRead() : 0);
  // With 40 of 100 source bytes and 10 of 50 existing ones read, 50 of 150 is told; an unchanged
  // sum stays untold.
  if (done != reported_) {
    reported_ = done;
    observer_.Progress(number_, done, total);
  }
}

}  // namespace ravelin
