// ravelin-convert --check SOURCE: every header line the conversion would mangle, found by
// reading the histories as the conversion reads them, writing nothing.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/terminal.h"
#include "common/errors.h"
#include "convert/engine.h"
#include "convert/rules.h"
#include "textio/log_reader.h"

namespace ravelin::cli {
namespace {

// Prints "PATH:LINE: header "…" becomes "…"" for each header line of the history out of shape;
// returns how many there were.
long CheckHistory(const std::string& path, const std::string& shown_path) {
  LogReader history;
  history.Open(path);
  long found = 0;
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
      const std::string report = shown_path + ":" + std::to_string(number) + ": header \"" +
                                 ShownName(line) + "\" becomes \"" +
                                 ShownName(RewriteHeaderLine(line)) + "\"\n";
      WriteText(stdout, report);
      ++found;
    }
    after_marker = IsDiChatMarker(line);
  }
  history.Close();
  return found;
}

}  // namespace

int CheckCommand(const Invocation& invocation) {
  if (!SourceCanBeSearched(invocation.source)) {
    return kExitFailure;
  }
  const std::string folder = FolderForNames(invocation.source);
  const std::vector<std::string> names = ListHistories(folder);
  long out_of_shape = 0;
  std::size_t read = 0;
  for (const std::string& name : names) {
    const std::string shown_path = ShownPath(invocation.source, name);
    try {
      out_of_shape += CheckHistory(PathInFolder(folder, name), shown_path);
      ++read;
    } catch (const StopRequested&) {
      FlushStandardOutput();
      PrintLine(Summary("Stopped after", static_cast<int>(read), static_cast<int>(names.size())));
      throw;  // not a failure: main ends as the signal asks
    } catch (const std::exception&) {
      // Nothing is written, so nothing is at stake: the other histories are still checked.
      PrintError(shown_path, CurrentFailureText());
    }
  }
  if (!FlushStandardOutput()) {
    return kExitFailure;
  }
  if (names.empty()) {
    NoteNoneFound(invocation.source);
  }
  PrintLine(Summary("Checked", static_cast<int>(read), static_cast<int>(names.size()),
                    ", " + std::to_string(out_of_shape) + " header " +
                        (out_of_shape == 1 ? "line" : "lines") + " out of shape"));
  return out_of_shape == 0 && read == names.size() ? kExitSuccess : kExitFailure;
}

}  // namespace ravelin::cli
