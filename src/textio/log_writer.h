// Writing a history text file as lines: each line's bytes, then CR LF.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "platform/replacement.h"
#include "textio/buffers.h"

namespace ravelin {

// The output takes its name only once every byte is written (platform::Replacement): a failure
// leaves no partial file and an older file of that name untouched. Every operation completes
// or raises EInOutError naming the file's path; a failed file is dropped before it raises.
class LogWriter {
 public:
  LogWriter();  // with a block of its own
  explicit LogWriter(TextBuffers& buffers);
  ~LogWriter() = default;  // an unfinished output is dropped
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Begins the new file for `path`.
  void Open(std::string path);
  const std::string& Path() const { return path_; }
  bool IsOpen() const { return output_.Active(); }

  // The identity of the file that the output replaces, if the name was taken when opened.
  const std::optional<platform::FileIdentity>& Replaces() const { return output_.Replaced(); }
  // Whether that file has other names besides (hard links), which replacing this one leaves.
  bool ReplacesFileWithOtherNames() const { return output_.ReplacedHasOtherNames(); }
  // Whether the output's folder takes names that differ only in case for one.
  bool FolderIgnoresCase() const { return output_.FolderIgnoresCase(); }

  // Inline for the common case: a line that fits in the write block is copied there.
  void WriteNextLine(std::string_view line) {
    if (line.size() + 2 <= TextBuffers::kBlockSize - used_ && output_.Active()) {
      char* at = buffers_->write.get() + used_;
      if (!line.empty()) {
        std::memcpy(at, line.data(), line.size());
      }
      at[line.size()] = '\r';
      at[line.size() + 1] = '\n';
      used_ += line.size() + 2;
      return;
    }
    WriteLineThroughFile(line);
  }

  // Bytes of a line that comes in pieces, its line end not among them; EndLine ends the line.
  void WritePart(std::string_view bytes);
  void EndLine() { WritePart("\r\n"); }

  // The last bytes go out and the file, completed but not yet in place, is handed to the
  // caller, who keeps it (alone or in a batch) or discards it.
  platform::Replacement Finish();
  // The last bytes go out and the file takes its name.
  void Close();
  // Drops what was written; the final name stays as it was.
  void Discard();

 private:
  void FlushBlock();
  void WriteLineThroughFile(std::string_view line);
  [[noreturn]] void Fail(const platform::Failure& failure);

  std::string path_;
  TextBuffers own_;
  TextBuffers* buffers_;
  platform::Replacement output_;
  std::size_t used_ = 0;  // bytes in the write block
};

}  // namespace ravelin
