// Reading a history text file as lines, block by block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "textio/buffers.h"

namespace ravelin {

// The input ends at the physical end or before the first Ctrl-Z, whichever comes first, and
// never goes past the size the file had when it was opened (a file that ends before that size
// was cut while it was read, which is a failure); LF or CR LF ends a line; a lone CR is
// dropped; every other byte passes unchanged. The file is read through one block: a line
// longer than the block comes in pieces, so that memory does not grow with a line's length.
// Every operation completes or raises EInOutError naming the file's path; a failed file is
// released before it raises.
class LogReader {
 public:
  LogReader();  // with blocks of its own
  explicit LogReader(TextBuffers& buffers);
  ~LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  // Opens the existing file `path`; nothing is read yet.
  void Open(std::string path);
  const std::string& Path() const { return path_; }
  // Reads the open file again from its start, up to the size it had when opened: opened anew by
  // its path, a failure when that leads to another file now.
  void Reopen();

  // The next piece of a line as a view into the read block, valid until the next call; false at
  // the end of the input. `ends_line` tells whether the piece is the end of its line (whose
  // line end is consumed); a line that fits in the block comes as one piece.
  bool NextPiece(std::string_view& piece, bool& ends_line);
  // The next whole line, its line end consumed, valid until the next call; false at the end of
  // the input. A line longer than the block is put together in memory of its own.
  bool NextLine(std::string_view& line);
  // True when no further line can be read. It may fetch the next block, and so can fail.
  bool AtEnd();

  // The unread input in the read block, its bytes as they stand in the file, fetching the next
  // block when nothing is unread: for converting many whole lines at once. What follows an
  // end-of-file mark is not cut off here, and the last line may be unfinished: a caller takes
  // whole lines, and leaves those that are not plain CR LF lines to NextPiece. Empty at the
  // end of the input.
  std::string_view UnreadLines();
  // Takes `bytes` of UnreadLines, which end at a line end.
  void Consume(std::size_t bytes);

  // Bytes fetched from the file so far, and its size when opened.
  std::uint64_t BytesRead() const { return bytes_read_; }
  std::uint64_t SizeWhenOpened() const { return size_; }
  // The identity of the file opened (where a link led), while it is open.
  std::optional<platform::FileIdentity> Identity() const;

  void Close();

 private:
  void Compact();   // moves the unread rest of the block to its front
  bool Fill();      // fetches more input into the room after end_; false when there is none
  bool ScanMore();  // finds the line ends in the next window of what is fetched
  [[noreturn]] void Fail(const platform::Failure& failure);

  std::string path_;
  TextBuffers own_;
  TextBuffers* buffers_;
  platform::FileHandle file_ = platform::kNoFile;
  // Bytes pos_ to end_ of the read block are fetched and not consumed; the line ends up to
  // scan_ are found, those from next_end_ on in ends_ not yet read. lone_cr_ tells whether the
  // line unfinished at scan_ holds a CR to drop.
  // Each line end: the offset of its LF in the read block, and in the top bit whether the line
  // holds a CR other than the one of its CR LF.
  static constexpr std::uint64_t kLoneCr = std::uint64_t{1} << 63;
  static constexpr std::size_t kScanWindow = 4096;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t scan_ = 0;
  bool lone_cr_ = false;
  std::vector<std::uint64_t> ends_;
  std::size_t next_end_ = 0;
  bool input_over_ = true;  // the physical end or Ctrl-Z has been reached, or nothing is open
  std::uint64_t size_ = 0;
  std::uint64_t bytes_read_ = 0;
  std::string long_line_;  // a whole line longer than the block, for NextLine
};

}  // namespace ravelin
