#include "textio/log_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "textio/errors.h"
#include "textio/line_ends.h"

namespace ravelin {
namespace {

constexpr char kLf = 10;
constexpr char kCr = 13;
constexpr char kEndOfFile = 26;  // Ctrl-Z

}  // namespace

TLogFile::TLogFile(std::string path) : path_(std::move(path)) {}

// One buffer is handed from file to file: allocating and freeing it for each of thousands of
// small files costs more than converting them.
thread_local std::unique_ptr<char[]> spare_buffer;

std::unique_ptr<char[]> TLogFile::TakeBuffer() {
  return spare_buffer ? std::move(spare_buffer) : std::make_unique<char[]>(kBufferSize);
}

TLogFile::~TLogFile() {
  Release();
  if (buffer_ && !spare_buffer) {
    spare_buffer = std::move(buffer_);
  }
}

void TLogFile::Release() {
  platform::CloseReading(file_);
  platform::AbortReplacement(output_);
  mode_ = Mode::kClosed;
  pos_ = end_ = 0;
}

void TLogFile::Fail(const platform::Failure& failure) {
  Release();
  throw EInOutError(failure, path_);
}

void TLogFile::OpenToRead() {
  Release();
  if (auto failure = platform::OpenForReading(path_, file_, size_hint_)) {
    Fail(*failure);
  }
  mode_ = Mode::kReading;
  input_over_ = false;
}

bool TLogFile::Fill() {
  pos_ = end_ = 0;
  if (input_over_) {
    return false;
  }
  if (!buffer_) {
    buffer_ = TakeBuffer();  // ReadAllLines reads without it
  }
  std::size_t got = 0;
  if (auto failure = platform::ReadSome(file_, buffer_.get(), kBufferSize, got)) {
    Fail(*failure);
  }
  end_ = got;
  if (got == 0) {
    input_over_ = true;
  }
  return got > 0;
}

bool TLogFile::AtEnd() {
  if (mode_ != Mode::kReading) {
    return true;
  }
  if (pos_ == end_ && !Fill()) {
    return true;
  }
  if (buffer_[pos_] == kEndOfFile) {
    input_over_ = true;
    return true;
  }
  return false;
}

std::string TLogFile::ReadNextLine() {
  std::string out;
  if (mode_ != Mode::kReading) {
    return out;
  }
  for (;;) {
    if (pos_ == end_ && !Fill()) {
      return out;  // physical end
    }
    const char* begin = buffer_.get() + pos_;
    std::size_t avail = end_ - pos_;
    const char* lf = static_cast<const char*>(std::memchr(begin, kLf, avail));
    std::size_t seg = lf ? static_cast<std::size_t>(lf - begin) : avail;
    const char* cr = static_cast<const char*>(std::memchr(begin, kCr, seg));
    std::size_t plain = cr ? static_cast<std::size_t>(cr - begin) : seg;
    const char* eof = static_cast<const char*>(std::memchr(begin, kEndOfFile, plain));
    if (eof) {
      // The mark ends the line and stays unconsumed, so that AtEnd answers true.
      out.append(begin, static_cast<std::size_t>(eof - begin));
      pos_ += static_cast<std::size_t>(eof - begin);
      input_over_ = true;
      return out;
    }
    out.append(begin, plain);
    pos_ += plain;
    if (cr) {
      ++pos_;  // the CR itself never reaches a line
      if (pos_ == end_ && !Fill()) {
        return out;  // a CR as the last byte of the input
      }
      if (buffer_[pos_] == kLf) {
        ++pos_;
        return out;  // CR LF
      }
      continue;  // a lone CR is dropped and the line goes on
    }
    if (lf) {
      ++pos_;
      return out;
    }
  }
}

std::size_t TLogFile::ReadRest(LineList& lines) {
  const std::size_t start = lines.Size();
  // Bytes already fetched come first, then the rest of the file straight into the list, in one
  // read when the file has the size it had when opened: one more byte of room shows the end.
  lines.ReserveMore(end_ - pos_ + size_hint_ + 1);
  if (pos_ < end_) {
    std::memcpy(lines.End(), buffer_.get() + pos_, end_ - pos_);
    lines.Commit(end_ - pos_);
  }
  pos_ = end_ = 0;
  while (!input_over_) {
    if (lines.Spare() == 0) {
      lines.ReserveMore(std::max(kBufferSize, lines.Size() - start));  // the file grew
    }
    std::size_t got = 0;
    if (auto failure = platform::ReadSome(file_, lines.End(), lines.Spare(), got)) {
      Fail(*failure);
    }
    lines.Commit(got);
    input_over_ = got == 0;
  }
  return start;
}

void TLogFile::ReadAllLines(LineList& lines) {
  if (mode_ != Mode::kReading) {
    return;
  }
  std::size_t s = ReadRest(lines);
  char* base = lines.Data();
  lines.ReserveLines((lines.Size() - s) / 16 + 1);
  // Each line moves down over the line ends and dropped CRs before it.
  std::size_t w = s;
  auto take_line = [&](std::size_t e, bool lone_cr) {  // the line from s to e, its LF or end
    if (e > s && base[e - 1] == kCr) {
      --e;  // CR LF, or a CR as the last byte of the input
    }
    if (lone_cr) {
      for (std::size_t i = s; i < e; ++i) {
        if (base[i] != kCr) {
          base[w++] = base[i];
        }
      }
    } else {
      if (w != s) {
        std::memmove(base + w, base + s, e - s);
      }
      w += e - s;
    }
    lines.EndLineAt(w);
  };
  const std::size_t first = s;
  const std::size_t n =
      first + ScanLineEnds(base + first, lines.Size() - first, [&](std::size_t lf, bool lone_cr) {
        take_line(first + lf, lone_cr);
        s = first + lf + 1;
      });
  if (s < n) {
    // The last line, without LF: any CR in it but a final one is lone.
    take_line(n, std::memchr(base + s, kCr, n - s) != nullptr);
  }
  lines.Truncate(w);
  input_over_ = true;
}

void TLogFile::OpenToWrite() {
  Release();
  if (auto failure = platform::BeginReplacement(path_, output_)) {
    Fail(*failure);
  }
  if (!buffer_) {
    buffer_ = TakeBuffer();
  }
  mode_ = Mode::kWriting;
  pos_ = 0;
}

void TLogFile::FlushBuffer() {
  if (pos_ > 0) {
    if (auto failure = platform::WriteAll(output_.file, buffer_.get(), pos_)) {
      Fail(*failure);
    }
    pos_ = 0;
  }
}

void TLogFile::WriteLineThroughFile(std::string_view line) {
  if (mode_ != Mode::kWriting) {
    throw EInOutError({platform::FailureKind::kOther, EBADF});
  }
  FlushBuffer();
  if (line.size() + 2 > kBufferSize) {
    if (auto failure = platform::WriteAll(output_.file, line.data(), line.size())) {
      Fail(*failure);
    }
    line = {};
  }
  WriteNextLine(line);  // fits in the empty buffer now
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

}  // namespace ravelin
