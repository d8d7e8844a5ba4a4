#include "textio/log_file.h"

#include <algorithm>
#include <utility>

#include "textio/errors.h"
#include "textio/line_ends.h"

namespace ravelin {
namespace {

constexpr char kCr = 13;
constexpr char kEndOfFile = 26;  // Ctrl-Z

// Drops every CR of a complete line in place: the one of a CR LF and every lone one alike.
std::string_view WithoutCrs(char* line, std::size_t size) {
  char* out = std::remove(line, line + size, kCr);
  return std::string_view(line, static_cast<std::size_t>(out - line));
}

}  // namespace

TLogFile::TLogFile(std::string path) : TLogFile(std::move(path), own_) {}

TLogFile::TLogFile(std::string path, TextBuffers& buffers)
    : path_(std::move(path)), buffers_(&buffers) {}

TLogFile::~TLogFile() {
  Release();
}

void TLogFile::Release() {
  platform::CloseReading(file_);
  platform::AbortReplacement(output_);
  mode_ = Mode::kClosed;
  pos_ = end_ = scan_ = wpos_ = 0;
  saw_cr_ = false;
}

void TLogFile::Fail(const platform::Failure& failure) {
  Release();
  throw EInOutError(failure, path_);
}

void TLogFile::OpenToRead() {
  Release();
  if (auto failure = platform::OpenForReading(path_, file_, size_)) {
    Fail(*failure);
  }
  if (!buffers_->read) {
    buffers_->read = std::make_unique<char[]>(TextBuffers::kBlockSize);
    buffers_->read_capacity = TextBuffers::kBlockSize;
  }
  mode_ = Mode::kReading;
  input_over_ = false;
  bytes_read_ = 0;
}

bool TLogFile::Fill() {
  if (input_over_) {
    return false;
  }
  char* block = buffers_->read.get();
  if (pos_ > 0) {  // what is left of a line moves to the front
    std::memmove(block, block + pos_, end_ - pos_);
    end_ -= pos_;
    scan_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buffers_->read_capacity) {  // a line longer than the block: the block grows
    const std::size_t capacity = buffers_->read_capacity * 2;
    auto grown = std::make_unique<char[]>(capacity);
    std::memcpy(grown.get(), block, end_);
    buffers_->read = std::move(grown);
    buffers_->read_capacity = capacity;
    block = buffers_->read.get();
  }
  // Never past the size when opened: a file that keeps growing still ends.
  const std::uint64_t left = size_ - std::min(size_, bytes_read_);
  const std::size_t ask =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffers_->read_capacity - end_, left));
  std::size_t got = 0;
  if (ask > 0) {
    if (auto failure = platform::ReadSome(file_, block + end_, ask, got)) {
      Fail(*failure);
    }
  }
  if (got == 0) {
    input_over_ = true;
    return false;
  }
  end_ += got;
  bytes_read_ += got;
  return true;
}

bool TLogFile::NextLine(std::string_view& line) {
  if (mode_ != Mode::kReading) {
    return false;
  }
  for (;;) {
    char* block = buffers_->read.get();
    const LineEndScan found = FindLineEnd(block + scan_, end_ - scan_);
    saw_cr_ = saw_cr_ || found.cr;
    const std::size_t at = scan_ + found.at;
    if (at < end_) {
      if (block[at] == kEndOfFile) {
        end_ = at;  // nothing from the mark on is input
        input_over_ = true;
      } else {
        line = std::string_view(block + pos_, at - pos_);
        if (saw_cr_) {
          line = WithoutCrs(block + pos_, at - pos_);
        }
        pos_ = scan_ = at + 1;
        saw_cr_ = false;
        return true;
      }
    }
    scan_ = end_;
    if (Fill()) {
      continue;
    }
    if (pos_ == end_) {
      return false;
    }
    // The last line, ended by the end of the input; a CR as its last byte is dropped too.
    line = WithoutCrs(buffers_->read.get() + pos_, end_ - pos_);
    pos_ = scan_ = end_;
    saw_cr_ = false;
    return true;
  }
}

bool TLogFile::AtEnd() {
  if (mode_ != Mode::kReading) {
    return true;
  }
  if (pos_ == end_ && !Fill()) {
    return true;
  }
  if (buffers_->read[pos_] == kEndOfFile) {
    end_ = pos_;
    input_over_ = true;
    return true;
  }
  return false;
}

std::string TLogFile::ReadNextLine() {
  std::string_view line;
  return NextLine(line) ? std::string(line) : std::string();
}

void TLogFile::OpenToWrite() {
  Release();
  if (auto failure = platform::BeginReplacement(path_, output_)) {
    Fail(*failure);
  }
  if (!buffers_->write) {
    buffers_->write = std::make_unique<char[]>(TextBuffers::kBlockSize);
  }
  mode_ = Mode::kWriting;
  wpos_ = 0;
}

void TLogFile::FlushBuffer() {
  if (wpos_ > 0) {
    if (auto failure = platform::WriteReplacement(output_, buffers_->write.get(), wpos_)) {
      Fail(*failure);
    }
    wpos_ = 0;
  }
}

void TLogFile::WriteLineThroughFile(std::string_view line) {
  if (mode_ != Mode::kWriting) {
    throw EInOutError(platform::NotOpenFailure(), path_);
  }
  FlushBuffer();
  if (line.size() + 2 > TextBuffers::kBlockSize) {
    if (auto failure = platform::WriteReplacement(output_, line.data(), line.size())) {
      Fail(*failure);
    }
    line = {};
  }
  WriteNextLine(line);  // fits in the empty block now
}

void TLogFile::CloseLog() {
  if (mode_ == Mode::kWriting) {
    FlushBuffer();
    if (auto failure = platform::CommitReplacement(output_)) {
      Fail(*failure);
    }
  }
  Release();
}

platform::Replacement TLogFile::FinishWriting() {
  if (mode_ != Mode::kWriting) {
    throw EInOutError(platform::NotOpenFailure(), path_);
  }
  FlushBuffer();
  platform::Replacement finished = std::exchange(output_, platform::Replacement{});
  Release();
  return finished;
}

}  // namespace ravelin
