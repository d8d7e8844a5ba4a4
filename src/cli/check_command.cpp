// ravelin-convert --check SOURCE: every header line the conversion would mangle, found by
// reading the histories as the conversion reads them, writing nothing.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/terminal.h"
#include "cli/terminal_controls.h"
#include "convert/conversion_run.h"
#include "convert/rules.h"
#include "textio/errors.h"
#include "textio/log_file.h"

namespace ravelin::cli {
namespace {

// Prints "PATH:LINE: header "…" becomes "…"" for each header line of the history out of shape;
// returns how many there were.
long CheckHistory(const std::string& path, const std::string& shown_path) {
  TLogFile history(path);
  history.OpenToRead();
  long found = 0;
  long number = 0;
  bool after_marker = false;  // the line after the dropped ones is never a header
  std::string_view line;
  while (history.NextLine(line)) {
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
  history.CloseLog();
  return found;
}

}  // namespace

int CheckCommand(const Invocation& invocation) {
  if (!SourceCanBeSearched(invocation.source)) {
    return kExitFailure;
  }
  TerminalControls controls({invocation.source, {}, false}, nullptr);
  Listing(controls);
  long out_of_shape = 0;
  int read = 0;
  for (int i = 0; i < controls.FileCount(); ++i) {
    const std::string name = controls.FileAt(i);
    const std::string shown_path = ShownPath(invocation.source, name);
    try {
      out_of_shape += CheckHistory(
          controls.SourceFolder() + RefuseSeparators(name, controls.SourceFolder()), shown_path);
      ++read;
    } catch (const EStopRequested&) {
      throw;
    } catch (const std::exception&) {
      // Nothing is written, so nothing is at stake: the other histories are still checked.
      PrintError(shown_path, CurrentFailureText());
    }
  }
  if (!FlushStandardOutput()) {
    return kExitFailure;
  }
  if (controls.FileCount() == 0) {
    NoteNoneFound(invocation.source);
  }
  PrintLine(Summary("Checked", read, controls.FileCount(),
                    std::to_string(out_of_shape) + " header " +
                        (out_of_shape == 1 ? "line" : "lines") + " out of shape"));
  return out_of_shape == 0 && read == controls.FileCount() ? kExitSuccess : kExitFailure;
}

}  // namespace ravelin::cli
