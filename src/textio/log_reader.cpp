#include "textio/log_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/errors.h"
#include "textio/line_ends.h"

namespace ravelin {
namespace {

constexpr char kCr = 13;

// Drops every CR of a complete line in place: the one of a CR LF and every lone one alike.
std::string_view WithoutCrs(char* line, std::size_t size) {
  char* out = std::remove(line, line + size, kCr);
  return std::string_view(line, static_cast<std::size_t>(out - line));
}

}  // namespace

LogReader::LogReader() : LogReader(own_) {}

LogReader::LogReader(TextBuffers& buffers) : buffers_(&buffers) {}

LogReader::~LogReader() {
  Close();
}

void LogReader::Close() {
  platform::CloseReading(file_);
  pos_ = end_ = scan_ = 0;
  lone_cr_ = false;
  ends_.clear();
  next_end_ = 0;
  input_over_ = true;
}

void LogReader::Fail(const platform::Failure& failure) {
  Close();
  throw EInOutError(failure, path_);
}

void LogReader::Open(std::string path) {
  Close();
  path_ = std::move(path);
  if (auto failure = platform::OpenForReading(path_, file_, size_)) {
    Fail(*failure);
  }
  if (!buffers_->read) {
    buffers_->read = std::make_unique_for_overwrite<char[]>(TextBuffers::kBlockSize);
  }
  input_over_ = false;
  bytes_read_ = 0;
}

void LogReader::Reopen() {
  const std::optional<platform::FileIdentity> identity = Identity();
  const std::uint64_t size = size_;
  Open(path_);
  if (!identity || Identity() != identity) {
    platform::Failure failure = platform::ShrunkFailure();
    failure.reason = platform::kChangedWhileReadReason;
    Fail(failure);
  }
  size_ = std::min(size_, size);
}

std::optional<platform::FileIdentity> LogReader::Identity() const {
  return platform::IdentityOfOpenFile(file_);
}

void LogReader::Compact() {
  if (pos_ > 0) {  // what is left of a line moves to the front
    char* block = buffers_->read.get();
    std::memmove(block, block + pos_, end_ - pos_);
    end_ -= pos_;
    scan_ -= pos_;
    pos_ = 0;
  }
}

bool LogReader::Fill() {
  if (input_over_) {
    return false;
  }
  // Never past the size when opened: a file that keeps growing still ends.
  const std::uint64_t left = size_ - std::min(size_, bytes_read_);
  const std::size_t ask =
      static_cast<std::size_t>(std::min<std::uint64_t>(TextBuffers::kBlockSize - end_, left));
  std::size_t got = 0;
  if (ask > 0) {
    if (auto failure = platform::ReadSome(file_, buffers_->read.get() + end_, ask, got)) {
      Fail(*failure);
    }
  }
  if (got == 0) {
    input_over_ = true;
    if (bytes_read_ < size_) {
      Fail(platform::ShrunkFailure());  // what was read is not the whole file
    }
    return false;
  }
  end_ += got;
  bytes_read_ += got;
  return true;
}

bool LogReader::ScanMore() {
  char* block = buffers_->read.get();
  std::size_t limit = end_;
  if (!input_over_ && limit > scan_ && block[limit - 1] == kCr) {
    --limit;  // whether it is part of a CR LF shows with the next block
  }
  if (scan_ >= limit) {
    return false;
  }
  // A window at a time: a caller that takes a line or two, then many lines at once
  // (UnreadLines), must not pay for finding the ends of lines it never reads one by one. A CR
  // at the window's end takes the byte after it along, which tells whether it is lone.
  std::size_t window = std::min(limit, scan_ + kScanWindow);
  while (window < limit && block[window - 1] == kCr) {
    ++window;
  }
  const std::size_t from = scan_;
  const std::size_t stop = ScanLineEnds(block + from, window - from, lone_cr_,
                                        [this, from](std::size_t lf, bool lone_cr) {
                                          ends_.push_back((from + lf) | (lone_cr ? kLoneCr : 0));
                                        });
  if (from + stop < window) {
    end_ = from + stop;  // nothing from the mark on is input
    input_over_ = true;
  }
  scan_ = from + stop;
  return true;
}

std::string_view LogReader::UnreadLines() {
  if (pos_ == end_ && next_end_ == ends_.size()) {
    ends_.clear();
    next_end_ = 0;
    Compact();
    if (!Fill()) {
      return {};
    }
  }
  return std::string_view(buffers_->read.get() + pos_, end_ - pos_);
}

void LogReader::Consume(std::size_t bytes) {
  pos_ += bytes;
  ends_.clear();
  next_end_ = 0;
  scan_ = pos_;
  lone_cr_ = false;  // a line starts there
}

bool LogReader::NextPiece(std::string_view& piece, bool& ends_line) {
  for (;;) {
    char* block = buffers_->read.get();
    if (next_end_ < ends_.size()) {
      const std::uint64_t end = ends_[next_end_++];
      const auto lf = static_cast<std::size_t>(end & ~kLoneCr);
      std::size_t size = lf - pos_;
      if (size > 0 && block[lf - 1] == kCr) {
        --size;  // the CR of its CR LF
      }
      piece = (end & kLoneCr) != 0 ? WithoutCrs(block + pos_, size)
                                   : std::string_view(block + pos_, size);
      pos_ = lf + 1;
      ends_line = true;
      return true;
    }
    ends_.clear();
    next_end_ = 0;
    if (ScanMore()) {
      continue;
    }
    Compact();
    if (end_ > 0 && end_ == TextBuffers::kBlockSize) {
      // A line longer than the block: what is scanned of it goes out as a piece. It holds no
      // line end, so each CR in it is a lone one; a CR as the last byte waits for the next.
      piece = lone_cr_ ? WithoutCrs(block, scan_) : std::string_view(block, scan_);
      lone_cr_ = false;
      pos_ = scan_;
      ends_line = false;
      return true;
    }
    if (Fill()) {
      continue;
    }
    if (pos_ == end_) {
      return false;
    }
    // The last line, ended by the end of the input; a CR as its last byte is dropped too.
    piece = WithoutCrs(block + pos_, end_ - pos_);
    pos_ = scan_ = end_;
    ends_line = true;
    return true;
  }
}

bool LogReader::NextLine(std::string_view& line) {
  bool ends_line = false;
  if (!NextPiece(line, ends_line)) {
    return false;
  }
  if (!ends_line) {
    long_line_.assign(line);
    std::string_view piece;
    while (!ends_line && NextPiece(piece, ends_line)) {
      long_line_.append(piece);
    }
    line = long_line_;
  }
  return true;
}

bool LogReader::AtEnd() {
  while (pos_ == end_ && next_end_ == ends_.size()) {
    ends_.clear();
    next_end_ = 0;
    if (ScanMore()) {
      continue;
    }
    Compact();
    if (!Fill()) {
      return true;
    }
    ScanMore();  // cuts the input at a Ctrl-Z
  }
  return false;
}

}  // namespace ravelin
