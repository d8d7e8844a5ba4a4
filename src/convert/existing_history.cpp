#include "convert/existing_history.h"

#include <algorithm>
#include <cstring>

#include "common/errors.h"
#include "textio/buffers.h"

namespace ravelin {

ExistingHistory::~ExistingHistory() {
  Close();
}

void ExistingHistory::Close() {
  platform::CloseReading(file_);
}

void ExistingHistory::Fail(const platform::Failure& failure) {
  Close();
  throw EInOutError(failure, path_);
}

bool ExistingHistory::Open(const std::string& path) {
  Close();
  path_ = path;
  read_ = 0;
  size_ = 0;
  missing_end_ = {};
  look_.reset();
  if (auto failure = platform::OpenForReading(path_, file_, size_)) {
    size_ = 0;
    if (failure->kind == platform::FailureKind::kFileNotFound) {
      return false;
    }
    Fail(*failure);
  }
  if (auto failure = platform::ChangeStampOf(file_, stamp_)) {
    Fail(*failure);
  }
  if (auto identity = platform::IdentityOfOpenFile(file_)) {
    look_ = platform::FileLook{*identity, stamp_};
  }
  if (!block_) {
    block_ = std::make_unique_for_overwrite<char[]>(TextBuffers::kBlockSize);
  }
  if (size_ > 0) {
    char last = 0;
    ReadAt(size_ - 1, &last, 1);
    missing_end_ = last == '\n' ? "" : last == '\r' ? "\n" : "\r\n";
  }
  return true;
}

bool ExistingHistory::Next(std::string_view& bytes) {
  if (read_ >= StreamSize()) {
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(
      std::min<std::uint64_t>(StreamSize() - read_, TextBuffers::kBlockSize));
  ReadAt(read_, block_.get(), size);
  bytes = std::string_view(block_.get(), size);
  read_ += size;
  if (between_blocks_) {
    between_blocks_();
  }
  return true;
}

void ExistingHistory::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  while (size > 0 && offset < size_) {
    std::size_t got = 0;
    const auto ask = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    if (auto failure = platform::ReadAt(file_, offset, buffer, ask, got)) {
      Fail(*failure);
    }
    if (got == 0) {
      Fail(platform::ShrunkFailure());
    }
    buffer += got;
    size -= got;
    offset += got;
  }
  const std::uint64_t into_end = offset - size_;
  if (size > 0 && into_end + size <= missing_end_.size()) {
    std::memcpy(buffer, missing_end_.data() + into_end, size);
  } else if (size > 0) {
    Fail(platform::ShrunkFailure());  // asked past the stream: nothing there to give
  }
}

void ExistingHistory::RefuseIfOpenForWriting() {
  if (IsOpen()) {
    if (auto failure = platform::RefuseIfOpenForWriting(path_, file_)) {
      Fail(*failure);
    }
  }
}

void ExistingHistory::CheckUnchanged() {
  if (!IsOpen()) {
    return;  // a file that appeared meanwhile is not replaced (platform::Replacement)
  }
  char byte = 0;
  std::size_t got = 0;
  if (auto failure = platform::ReadAt(file_, size_, &byte, 1, got)) {
    Fail(*failure);
  }
  platform::ChangeStamp now;
  if (auto failure = platform::ChangeStampOf(file_, now)) {
    Fail(*failure);
  }
  if (got > 0 || now != stamp_) {
    Fail(ChangedWhileReadFailure());
  }
}

}  // namespace ravelin
