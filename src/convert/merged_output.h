// Where a merge puts its result: nothing is written while it is the existing file itself,
// message for message from its start, since the merge may yet leave that file as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "convert/existing_history.h"
#include "convert/merge_line_ends.h"
#include "convert/message_stream.h"

namespace ravelin {

// The bytes of an output as they are made: a new file, or, in a dry run, nowhere. Called with
// pieces of any size, however small: a sink that writes gathers them into blocks.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void Write(std::string_view bytes) = 0;  // raises EInOutError when it fails
};

// At the first message that is not the existing file's next one, the existing file's bytes so
// far are copied out, and from then on every message is written. The line end the existing file
// lacks at its end is written only when more follows it, and its end-of-file mark after all.
// The converted messages' lines end as the existing file's last line does (LineEnd): with LF
// alone there, CR LF otherwise.
class MergedOutput {
 public:
  // `sink` null: a dry run, which tells whether the result would differ and writes nothing.
  MergedOutput(ExistingHistory& existing, OutputSink* sink);

  // The next message of the result (or piece of its preamble): the existing file's, which come
  // in their order, or a converted history's.
  void Take(const HistoryMessage& message);

  // After the last message: the existing file's end-of-file mark when the result differs from
  // it.
  void Finish();

  // Whether the result differs from the existing file.
  bool Changed() const { return changed_; }

 private:
  void TakeExisting(const HistoryMessage& message);
  void TakeConverted(const HistoryMessage& message);
  // Bytes to the sink, after the line end due.
  void Write(std::string_view bytes);
  // The message's bytes up to `size`, through `write`: held, or read again and checked against
  // its hash.
  template <typename WriteBytes>
  void WriteMessage(const HistoryMessage& message, std::uint64_t size, WriteBytes&& write);

  ExistingHistory& existing_;
  OutputSink* sink_;
  bool changed_ = false;
  std::uint64_t unwritten_ = 0;  // bytes of the existing file given, while none is written
  std::string_view line_end_due_;
  LfWriter lf_writer_;              // the converted messages, into a file whose lines end with LF
  std::unique_ptr<char[]> buffer_;  // bytes read again
};

}  // namespace ravelin
