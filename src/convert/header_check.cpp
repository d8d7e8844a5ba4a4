// The check of a history's header lines, read as the conversion reads them, writing nothing.
#include "convert/engine.h"
#include "convert/rules.h"
#include "textio/log_reader.h"

namespace ravelin {

long CheckHeaders(const std::string& path,
                  const std::function<void(const MisshapenHeader&)>& found) {
  LogReader history;
  history.Open(path);
  long count = 0;
  long number = 0;
  bool after_marker = false;  // the line after the dropped ones is never a header
  std::string_view line;
  std::uint64_t blocks_read = 0;
  while (history.NextLine(line)) {
    if (history.BytesRead() != blocks_read) {  // a new block: a moment to honour a stop
      blocks_read = history.BytesRead();
      StopIfAsked();
    }
    ++number;
    if (number <= kLeadingLines) {
      continue;
    }
    if (after_marker && !IsWellFormedHeader(line)) {
      found({number, std::string(line), RewriteHeaderLine(line)});
      ++count;
    }
    after_marker = IsDiChatMarker(line);
  }
  history.Close();
  return count;
}

}  // namespace ravelin
