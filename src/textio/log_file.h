// TLogFile: one history text file, read as lines or written as lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace ravelin {

// The two blocks a file is read and written through, handed from file to file by their owner.
// The read block grows for a line longer than itself, so that every line is kept whole.
struct TextBuffers {
  static constexpr std::size_t kBlockSize = 256 * 1024;
  std::unique_ptr<char[]> read;
  std::size_t read_capacity = 0;
  std::unique_ptr<char[]> write;
};

// Reading: the input ends at the physical end or before the first Ctrl-Z, whichever comes
// first, and never goes past the size the file had when it was opened; LF or CR LF ends a line;
// a lone CR is dropped; every other byte passes unchanged. The file is read block by block.
// Writing: each line's bytes, then CR LF. The output takes its name only once every byte is
// written (platform Replacement): a failure leaves no partial file and an older file of that
// name untouched.
// Every operation completes or raises EInOutError, naming this file's path; a failed file is
// released before it raises.
class TLogFile {
 public:
  explicit TLogFile(std::string path);  // with blocks of its own
  TLogFile(std::string path, TextBuffers& buffers);
  ~TLogFile();  // releases an open file; an unfinished output is dropped
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  const std::string& Path() const { return path_; }

  void OpenToRead();
  // True when no further line can be read. It may fetch the next block, and so can fail.
  bool AtEnd();
  // The next line, its line end consumed; an empty line at the end of the input.
  std::string ReadNextLine();
  // The same reading as a view into the read block, valid until the next call: false at the
  // end of the input. AtEnd and ReadNextLine are this reader too.
  bool NextLine(std::string_view& line);
  // Bytes fetched from the file so far, and its size when opened.
  std::uint64_t BytesRead() const { return bytes_read_; }
  std::uint64_t SizeWhenOpened() const { return size_; }

  void OpenToWrite();
  // The identity of the file that the output replaces, if the name was taken when opened.
  const std::optional<platform::FileIdentity>& Replaces() const { return output_.existing; }
  // Inline for the common case: a line that fits in the write block is copied there.
  void WriteNextLine(std::string_view line) {
    if (line.size() + 2 <= TextBuffers::kBlockSize - wpos_ && mode_ == Mode::kWriting) {
      char* at = buffers_->write.get() + wpos_;
      if (!line.empty()) {
        std::memcpy(at, line.data(), line.size());
      }
      at[line.size()] = '\r';
      at[line.size() + 1] = '\n';
      wpos_ += line.size() + 2;
      return;
    }
    WriteLineThroughFile(line);
  }
  // Writing: the last bytes go out, and the file takes its name. Reading: closes the file.
  void CloseLog();
  // Writing: the last bytes go out, and the file, not yet in place, is handed to the caller,
  // who puts it in place (platform::CommitReplacements) or drops it.
  platform::Replacement FinishWriting();

 private:
  enum class Mode { kClosed, kReading, kWriting };
  bool Fill();         // reading: fetches more input; false when there is none
  void ScanFetched();  // finds the line ends in what Fill fetched
  void FlushBuffer();
  void WriteLineThroughFile(std::string_view line);
  [[noreturn]] void Fail(const platform::Failure& failure);
  void Release();

  std::string path_;
  TextBuffers own_;
  TextBuffers* buffers_;
  Mode mode_ = Mode::kClosed;
  platform::FileHandle file_ = platform::kNoFile;
  platform::Replacement output_;
  // Reading: bytes pos_ to end_ of the read block are fetched and not consumed; the line ends
  // up to scan_ are found, those from next_end_ on in ends_ not yet read. lone_cr_ tells
  // whether the line unfinished at scan_ holds a CR to drop.
  // Each line end: the offset of its LF in the read block, and in the top bit whether the line
  // holds a CR other than the one of its CR LF.
  static constexpr std::uint64_t kLoneCr = std::uint64_t{1} << 63;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t scan_ = 0;
  bool lone_cr_ = false;
  std::vector<std::uint64_t> ends_;
  std::size_t next_end_ = 0;
  bool input_over_ = false;  // the physical end or Ctrl-Z has been reached
  std::uint64_t size_ = 0;
  std::uint64_t bytes_read_ = 0;
  std::size_t wpos_ = 0;  // writing: bytes in the write block
};

}  // namespace ravelin
