// The QIP history a merge combines with: read a block at a time for its messages, and messages
// of it read again at their places. It is read up to the size it had when opened.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "convert/message_stream.h"
#include "convert/run_context.h"
#include "platform/files.h"
#include "platform/replacement.h"

namespace ravelin {

// The file's stream, which its messages are made of, is its content (its bytes but a Ctrl-Z at its
// very end, the end-of-file mark, which a merge keeps at the end of the result) and the line end
// its last line lacks (the LF after a CR, or LineEnd()), so that it compares equal to the same
// line converted; a merge writes that line end only when more follows.
class ExistingHistory final : public ByteBlocks, public MessageSource {
 public:
  ExistingHistory() = default;
  ~ExistingHistory() override;
  ExistingHistory(const ExistingHistory&) = delete;
  ExistingHistory& operator=(const ExistingHistory&) = delete;

  // Opens the file at `path` (where a link leads); false when there is none, and the history is
  // then an empty one. Any other failure raises EInOutError.
  bool Open(const std::string& path);
  const std::string& Path() const override { return path_; }
  void Close();

  std::uint64_t FileSize() const { return size_; }  // when opened
  std::uint64_t ContentSize() const { return content_; }
  // "\x1a" when the file ends with the end-of-file mark, else nothing.
  std::string_view EndMark() const;
  // The file's last line end, which the lines a merge adds to it get: LF alone, or CR LF (also
  // for a file without one), so that a file whose lines end with LF stays so.
  std::string_view LineEnd() const { return line_end_; }
  // The line end the stream adds to the last line.
  std::string_view MissingLineEnd() const { return missing_end_; }
  std::uint64_t BytesRead() const { return read_; }

  // Told after each block Next reads (none: nothing is told).
  void TellBetweenBlocks(RunContext* context) { context_ = context; }
  bool Next(std::string_view& bytes) override;
  // Bytes of the stream; the content's are the file's bytes as they are.
  void ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override;

  // Raises "the file is in use by another program" when another program has it open for
  // writing, where the system tells (platform::RefuseIfOpenForWriting): a merge would replace
  // what it writes next.
  void RefuseIfOpenForWriting();

  // Raises when the file holds more than when it was opened, or was written to since: a merge
  // of what was read would replace what another program added meanwhile, or mix bytes read
  // before an edit with bytes read after it.
  void CheckUnchanged();
  bool IsOpen() const { return file_ != platform::kNoFile; }

  // The file as it was when opened (what was read is what it held then), for a replacement to
  // replace only that file, unchanged since; nothing when none was opened.
  std::optional<platform::FileLook> Look() const { return look_; }

 private:
  [[noreturn]] void Fail(const platform::Failure& failure);
  void ReadFileAt(std::uint64_t offset, char* buffer, std::size_t size);
  // The content's last line end, looked for in `end`, its last bytes, and back from them.
  std::string_view LastLineEnd(std::string_view end);

  RunContext* context_ = nullptr;
  std::string path_;
  platform::FileHandle file_ = platform::kNoFile;
  std::uint64_t size_ = 0;
  std::uint64_t content_ = 0;
  platform::ChangeStamp stamp_;  // when opened
  std::optional<platform::FileLook> look_;
  std::uint64_t read_ = 0;  // of the stream, by Next
  std::string_view line_end_ = "\r\n";
  std::string_view missing_end_;
  std::unique_ptr<char[]> block_;
};

}  // namespace ravelin
