/*
 * Lines gather in one write block, which goes to the pending output when the next bytes don't fit
 * and once more on finishing. Open must come first: it starts the output and allocates the block
 * if its owner has none yet. Finish hands the completed output over, while Close also keeps it
 * under its name.
 */
#include "textio/log_writer.h"

#include <cstring>
#include <utility>

#include "common/errors.h"

namespace ravelin {

LogWriter::LogWriter() : LogWriter(own_) {}

LogWriter::LogWriter(TextBuffers& buffers) : buffers_(&buffers) {}

void LogWriter::Fail(const platform::Failure& failure) {
  // Discarding leaves path_ alone, so the error can still name the file.
  Discard();
  throw EInOutError(failure, path_);
}

void LogWriter::Open(std::string path) {
  Discard();
  path_ = std::move(path);
  if (auto failure = platform::Replacement::Create(path_, output_)) {
    Fail(*failure);
  }
  if (!buffers_->write) {
    buffers_->write = std::make_unique_for_overwrite<char[]>(TextBuffers::kBlockSize);
  }
}

void LogWriter::FlushBlock() {
  if (used_ > 0) {
    if (auto failure = output_.Write(buffers_->write.get(), used_)) {
      Fail(*failure);
    }
    used_ = 0;
  }
}

void LogWriter::WriteLineThroughFile(std::string_view line) {
  if (!output_.Active()) {
    throw EInOutError(platform::NotOpenFailure(), path_);
  }
  FlushBlock();
  // With a 262144-byte block, a line of 262142 bytes still fits with its CR LF; one of 262143 is
  // written directly, leaving only the line end to buffer.
  if (line.size() + 2 > TextBuffers::kBlockSize) {
    if (auto failure = output_.Write(line.data(), line.size())) {
      Fail(*failure);
    }
    line = {};
  }
  WriteNextLine(line);  // fits in the empty block now
}

void LogWriter::WritePart(std::string_view bytes) {
  if (!output_.Active()) {
    throw EInOutError(platform::NotOpenFailure(), path_);
  }
  // Flushing first keeps earlier bytes ahead of these.
  if (bytes.size() > TextBuffers::kBlockSize - used_) {
    FlushBlock();
    if (bytes.size() >= TextBuffers::kBlockSize) {
      if (auto failure = output_.Write(bytes.data(), bytes.size())) {
        Fail(*failure);
      }
      return;
    }
  }
  std::memcpy(buffers_->write.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

platform::Replacement LogWriter::Finish() {
  if (!output_.Active()) {
    throw EInOutError(platform::NotOpenFailure(), path_);
  }
  FlushBlock();
  output_.Complete();
  // The writer is left with an empty output, ready for another Open.
  return std::exchange(output_, platform::Replacement{});
}

void LogWriter::Close() {
  if (!output_.Active()) {
    return;
  }
  platform::Replacement finished = Finish();
  if (auto failure = finished.Keep()) {
    Fail(*failure);
  }
}

void LogWriter::Discard() {
  output_.Discard();
  used_ = 0;
}

}  // namespace ravelin
