/*
 * Reads an existing history file as a stream: its content, then the line end its last line lacks.
 * Open must come first; it fixes the size, the change stamp and the line ends that the other
 * methods rely on. Next then walks the stream in blocks, while ReadAt fetches parts of it by
 * offset and leaves Next's place alone. Failures go through Fail, which closes the file before
 * raising.
 */
#include "convert/existing_history.h"

#include <algorithm>
#include <cstring>

#include "common/errors.h"
#include "textio/buffers.h"

namespace ravelin {
namespace {

constexpr char kEndOfFileMark = '\x1a';
// The bytes read from the file's end when it is opened.
constexpr std::size_t kTailSize = 4096;

}  // namespace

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
  content_ = 0;
  line_end_ = "\r\n";
  missing_end_ = {};
  look_.reset();
  if (auto failure = platform::OpenForReading(path_, file_, size_)) {
    // Size and content both stay 0 for a missing file, so Next ends at once and EndMark is empty.
    size_ = 0;
    if (failure->kind == platform::FailureKind::kFileNotFound) {
      return false;
    }
    Fail(*failure);
  }
  // The stamp is taken before the first byte is read, so that a write during the reading can show
  // up in CheckUnchanged.
  if (auto failure = platform::ChangeStampOf(file_, stamp_)) {
    Fail(*failure);
  }
  if (auto identity = platform::IdentityOfOpenFile(file_)) {
    look_ = platform::FileLook{*identity, stamp_};
  }
  if (!block_) {
    block_ = std::make_unique_for_overwrite<char[]>(TextBuffers::kBlockSize);
  }
  // The file's last bytes tell its end-of-file mark, the line end its last line lacks, and
  // nearly always its last line end.
  const auto tail = static_cast<std::size_t>(std::min<std::uint64_t>(size_, kTailSize));
  // block_ is borrowed for the tail, which needs kTailSize to be no larger than kBlockSize.
  ReadFileAt(size_ - tail, block_.get(), tail);
  std::string_view end(block_.get(), tail);
  content_ = size_;
  if (!end.empty() && end.back() == kEndOfFileMark) {
    --content_;
    end.remove_suffix(1);
  }
  line_end_ = LastLineEnd(end);
  // Content "a\nb" lacks an LF, "a\r" lacks only the LF of its pair, and "ab", with no line end to
  // copy, gets CR LF. Empty content lacks nothing.
  if (!end.empty()) {
    missing_end_ = end.back() == '\n' ? "" : end.back() == '\r' ? "\n" : line_end_;
  }
  return true;
}

std::string_view ExistingHistory::LastLineEnd(std::string_view end) {
  // `end` holds the content's last bytes; a long last line is read back to its line end.
  std::unique_ptr<char[]> earlier;
  for (std::uint64_t start = content_ - end.size();;) {
    const std::size_t lf = end.rfind('\n');
    if (lf != std::string_view::npos) {
      char before = lf > 0 ? end[lf - 1] : 0;
      // The LF is the first byte of this piece, so a CR before it would be the last byte of the
      // piece not yet read.
      if (lf == 0 && start > 0) {
        ReadFileAt(start - 1, &before, 1);
      }
      return before == '\r' ? "\r\n" : "\n";
    }
    if (start == 0) {
      return "\r\n";
    }
    if (!earlier) {
      earlier = std::make_unique_for_overwrite<char[]>(TextBuffers::kBlockSize);
    }
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(start, TextBuffers::kBlockSize));
    start -= size;
    ReadFileAt(start, earlier.get(), size);
    end = std::string_view(earlier.get(), size);
  }
}

std::string_view ExistingHistory::EndMark() const {
  return content_ < size_ ? std::string_view(&kEndOfFileMark, 1) : std::string_view();
}

bool ExistingHistory::Next(std::string_view& bytes) {
  const std::uint64_t stream_size = content_ + missing_end_.size();
  if (read_ >= stream_size) {
    return false;
  }
  if (read_ >= content_) {
    bytes = missing_end_;
  } else {
    const std::size_t size = static_cast<std::size_t>(
        std::min<std::uint64_t>(content_ - read_, TextBuffers::kBlockSize));
    ReadFileAt(read_, block_.get(), size);
    bytes = std::string_view(block_.get(), size);
  }
  read_ += bytes.size();
  if (context_ != nullptr) {
    context_->BetweenBlocks();
  }
  return true;
}

void ExistingHistory::ReadFileAt(std::uint64_t offset, char* buffer, std::size_t size) {
  while (size > 0) {
    std::size_t got = 0;
    if (auto failure = platform::ReadAt(file_, offset, buffer, size, got)) {
      Fail(*failure);
    }
    if (got == 0) {
      Fail(platform::ShrunkFailure());
    }
    buffer += got;
    size -= got;
    offset += got;
  }
}

void ExistingHistory::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  if (offset < content_) {
    const auto in_content =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, content_ - offset));
    ReadFileAt(offset, buffer, in_content);
    buffer += in_content;
    size -= in_content;
    offset += in_content;
  }
  // If the request ended inside the content, this can wrap below zero, but size is then 0 and both
  // branches skip it. With content_ 10 and a missing CR LF, offset 8 and size 4 take 2 bytes from
  // the file and 2 from missing_end_.
  const std::uint64_t into_end = offset - content_;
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
  // One byte is asked for just past the opened size: getting it proves that the file has grown,
  // whatever the stamp says.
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
