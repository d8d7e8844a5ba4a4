/*
 * Keeps at most one side of a file open: opening either way first closes the reader or discards
 * unfinished output.
 */
#include "support/log_file.h"

#include "common/errors.h"

namespace ravelin {

void TLogFile::OpenToRead() {
  writer_.Discard();
  reader_.Open(path_);
}

std::string TLogFile::ReadNextLine() {
  std::string_view line;
  return reader_.NextLine(line) ? std::string(line) : std::string();
}

void TLogFile::OpenToWrite() {
  reader_.Close();
  writer_.Open(path_);
}

void TLogFile::WriteNextLine(std::string_view line) {
  // LogWriter's own check would name its path, empty until its first Open.
  if (!writer_.IsOpen()) {
    throw EInOutError(platform::NotOpenFailure(), path_);
  }
  writer_.WriteNextLine(line);
}

void TLogFile::CloseLog() {
  reader_.Close();
  writer_.Close();
}

}  // namespace ravelin
