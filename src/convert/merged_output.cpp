/*
 * Passes a merge's result to a sink, but only from where it differs from the existing file. Until
 * a converted message comes, TakeExisting just moves unwritten_ on; the first converted one sets
 * changed_ and copies that many bytes from the file's start, and from then on both kinds go
 * through WriteMessage. Messages must therefore come in the order of the result, with Finish after
 * the last. Without a sink, changed_ is still kept but no message is read again here.
 */
#include "convert/merged_output.h"

#include <algorithm>
#include <utility>

#include "common/errors.h"
#include "textio/buffers.h"

namespace ravelin {
namespace {

constexpr std::size_t kChunk = TextBuffers::kBlockSize;

}  // namespace

MergedOutput::MergedOutput(ExistingHistory& existing, OutputSink* sink)
    : existing_(existing), sink_(sink) {}

void MergedOutput::Write(std::string_view bytes) {
  if (sink_ == nullptr) {
    return;
  }
  if (!line_end_due_.empty()) {
    // The exchange clears the line end as it is written, so it goes out once, ahead of the first
    // bytes that follow it.
    sink_->Write(std::exchange(line_end_due_, {}));
  }
  sink_->Write(bytes);
}

void MergedOutput::Take(const HistoryMessage& message) {
  if (message.source == &existing_) {
    TakeExisting(message);
  } else {
    TakeConverted(message);
  }
}

template <typename WriteBytes>
void MergedOutput::WriteMessage(const HistoryMessage& message, std::uint64_t size,
                                WriteBytes&& write) {
  MessageSource& source = *message.source;
  if (sink_ == nullptr) {
    return;
  }
  if (message.Whole()) {
    write(std::string_view(message.held).substr(0, static_cast<std::size_t>(size)));
    return;
  }
  if (!buffer_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(kChunk);
  }
  LineEndHash hash;
  // The hash covers the whole message, so all of it is read even where only its first `size` bytes
  // are written.
  for (std::uint64_t done = 0; done < message.place.size;) {
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, message.place.size - done));
    source.ReadAt(message.place.offset + done, buffer_.get(), n);
    hash.Add(std::string_view(buffer_.get(), n));
    if (done < size) {
      write(std::string_view(buffer_.get(),
                             static_cast<std::size_t>(std::min<std::uint64_t>(n, size - done))));
    }
    done += n;
  }
  // The bytes have gone to `write` by now, so what the sink holds must not be kept once this is
  // raised.
  if (hash.Value() != message.place.hash) {
    throw EInOutError(ChangedWhileReadFailure(), source.Path());
  }
}

void MergedOutput::TakeExisting(const HistoryMessage& message) {
  const std::uint64_t end = message.place.offset + message.place.size;
  if (!changed_) {
    unwritten_ = end;
    return;
  }
  // With 100 bytes of content, a message at 90 of size 12 has 10 bytes written, and the line end
  // past them becomes due. The inner min gives 0, not a wrapped number, for a message that begins
  // past the content.
  const std::uint64_t in_file = std::min(end, existing_.ContentSize());
  WriteMessage(message, in_file - std::min(in_file, message.place.offset),
               [this](std::string_view bytes) { Write(bytes); });
  if (end > in_file) {
    line_end_due_ = existing_.MissingLineEnd();
  }
}

void MergedOutput::TakeConverted(const HistoryMessage& message) {
  if (!changed_) {
    changed_ = true;
    // The existing file's bytes so far, and its missing line end, since more follows now.
    if (sink_ != nullptr && unwritten_ > 0) {
      if (!buffer_) {
        buffer_ = std::make_unique_for_overwrite<char[]>(kChunk);
      }
      for (std::uint64_t done = 0; done < unwritten_;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, unwritten_ - done));
        existing_.ReadAt(done, buffer_.get(), n);
        Write(std::string_view(buffer_.get(), n));
        done += n;
      }
    }
  }
  if (sink_ != nullptr && existing_.LineEnd() == "\n") {
    auto write = [this](std::string_view bytes) { Write(bytes); };
    WriteMessage(message, message.place.size,
                 [this, &write](std::string_view bytes) { lf_writer_.Take(bytes, write); });
    // A CR held back at the message's end goes out now, or it would come only with the next
    // converted message, after any existing ones between.
    lf_writer_.Finish(write);
  } else {
    WriteMessage(message, message.place.size, [this](std::string_view bytes) { Write(bytes); });
  }
}

void MergedOutput::Finish() {
  if (changed_ && sink_ != nullptr) {
    line_end_due_ = {};  // nothing follows the existing file's last line but its mark
    sink_->Write(existing_.EndMark());
  }
}

}  // namespace ravelin
