// TLogFile: one history text file, open either for reading or for writing, with the six
// operations of the original program, for the tests, which drive a file a line at a time as
// the original did and hold the reading rules to it. The program itself reads with LogReader
// and writes whole blocks through the run's own writer (convert/block_writer.h).
#pragma once

#include <string>
#include <string_view>

#include "support/log_writer.h"
#include "textio/log_reader.h"

namespace ravelin {

class TLogFile {
 public:
  explicit TLogFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  void OpenToRead();
  // True when no further line can be read. It may fetch the next block, and so can fail.
  bool AtEnd() { return reader_.AtEnd(); }
  // The next line, its line end consumed; an empty line at the end of the input.
  std::string ReadNextLine();
  // The same as a view into the read block, valid until the next call; false at the end.
  bool NextLine(std::string_view& line) { return reader_.NextLine(line); }

  void OpenToWrite();
  void WriteNextLine(std::string_view line);

  // Writing: the last bytes go out, and the file takes its name. Reading: closes the file.
  void CloseLog();

 private:
  std::string path_;
  LogReader reader_;
  LogWriter writer_;
};

}  // namespace ravelin
