// Writing a history text file as lines: each line's bytes, then CR LF.
#pragma once

#include <string>
#include <string_view>

#include "platform/replacement.h"
#include "textio/buffers.h"
#include "textio/line_block.h"

namespace ravelin {

// The output takes its name only once every byte is written (platform::Replacement): a failure
// leaves no partial file and an older file of that name untouched. Every operation completes
// or raises EInOutError naming the file's path; a failed file is dropped before it raises.
class LogWriter {
 public:
  LogWriter() = default;
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Begins the new file for `path`.
  void Open(std::string path);
  const std::string& Path() const { return path_; }
  bool IsOpen() const { return output_.Active(); }

  void WriteNextLine(std::string_view line);

  // The last bytes go out and the file takes its name.
  void Close();
  // Drops what was written; the final name stays as it was.
  void Discard();

 private:
  void FlushBlock();
  [[noreturn]] void Fail(const platform::Failure& failure);

  std::string path_;
  LineBlock block_{TextBuffers::kBlockSize};
  platform::Replacement output_;
};

}  // namespace ravelin
