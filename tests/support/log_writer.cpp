/*
 * Gathers lines in a block and passes it to a replacement file whenever it fills. Open must come
 * before any line; Close sends the remainder and gives the file its name. Discard, which each
 * failure goes through, empties both block and output.
 */
#include "support/log_writer.h"

#include <utility>

#include "common/errors.h"

namespace ravelin {

void LogWriter::Fail(const platform::Failure& failure) {
  Discard();
  throw EInOutError(failure, path_);
}

void LogWriter::Open(std::string path) {
  Discard();
  // Set before Create, so that a failure there names the new file.
  path_ = std::move(path);
  auto made = platform::Replacement::Create(path_);
  if (!made) {
    Fail(made.failure());
  }
  output_ = std::move(*made);
}

void LogWriter::FlushBlock() {
  const std::string_view bytes = block_.Bytes();
  if (!bytes.empty()) {
    if (auto failure = output_.Write(bytes.data(), bytes.size())) {
      Fail(*failure);
    }
    block_.Clear();
  }
}

void LogWriter::WriteNextLine(std::string_view line) {
  if (!output_.Active()) {
    throw EInOutError(platform::NotOpenFailure(), path_);
  }
  // A line longer than the block goes out in parts of the block's length.
  while (line.size() > block_.Fill()) {
    block_.WritePart(line.substr(0, block_.Fill()));
    line.remove_prefix(block_.Fill());
    FlushBlock();
  }
  block_.WriteNextLine(line);
  if (block_.Full()) {
    FlushBlock();
  }
}

void LogWriter::Close() {
  if (!output_.Active()) {
    return;
  }
  // Fail throws, so a failed last write never reaches Keep.
  FlushBlock();
  output_.Complete();
  if (auto failure = output_.Keep()) {
    Fail(*failure);
  }
}

void LogWriter::Discard() {
  output_.Discard();
  block_.Clear();
}

}  // namespace ravelin
