// TLogFile: one history text file, read as lines or written as lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "textio/line_list.h"

namespace ravelin {

// Reading: the input ends at the physical end or before the first Ctrl-Z, whichever comes
// first; LF or CR LF ends a line; a lone CR is dropped; every other byte passes unchanged.
// Writing: each line's bytes, then CR LF. The output goes to a temporary file beside the final
// name and takes that name only in CloseLog, once every byte is written: a failure leaves no
// partial file and an older file of that name untouched.
// Every operation completes or raises EInOutError; a failed file is released before it raises.
class TLogFile final : public LineWriter {
 public:
  explicit TLogFile(std::string path);
  ~TLogFile() override;  // releases an open file; an unfinished output is removed
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  void OpenToRead();
  bool AtEnd();
  std::string ReadNextLine();
  // Reads every remaining line into `lines`: the same lines as AtEnd and ReadNextLine would
  // give one by one, read in one piece and split in place.
  void ReadAllLines(LineList& lines);

  void OpenToWrite();
  // Inline for the common case: a line that fits in the buffer is copied there.
  void WriteNextLine(std::string_view line) override {
    if (mode_ == Mode::kWriting && line.size() + 2 <= kBufferSize - pos_) {
      char* at = buffer_.get() + pos_;
      if (!line.empty()) {
        std::memcpy(at, line.data(), line.size());
      }
      at[line.size()] = '\r';
      at[line.size() + 1] = '\n';
      pos_ += line.size() + 2;
      return;
    }
    WriteLineThroughFile(line);
  }

  void CloseLog();

 private:
  enum class Mode { kClosed, kReading, kWriting };
  bool Fill();  // reading: refills the buffer; false at the physical end
  std::size_t ReadRest(LineList& lines);
  void FlushBuffer();
  void WriteLineThroughFile(std::string_view line);
  static std::unique_ptr<char[]> TakeBuffer();

  // Large enough that a platform call per block costs next to nothing, small enough to come
  // from the heap's free lists rather than a mapping of its own for every file.
  static constexpr std::size_t kBufferSize = 64 * 1024;
  [[noreturn]] void Fail(const platform::Failure& failure);
  void Release();

  std::string path_;
  Mode mode_ = Mode::kClosed;
  platform::FileHandle file_ = platform::kNoFile;
  platform::Replacement output_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool input_over_ = false;  // the physical end or Ctrl-Z has been reached
  std::uint64_t size_hint_ = 0;
};

}  // namespace ravelin
