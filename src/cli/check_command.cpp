// ravelin-convert --check SOURCE: every header line the conversion would mangle, found by
// reading the histories as the conversion reads them, writing nothing.
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/terminal.h"
#include "common/errors.h"
#include "convert/engine.h"

namespace ravelin::cli {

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
      // "PATH:LINE: header "…" becomes "…"" for each header line out of shape.
      out_of_shape +=
          CheckHeaders(PathInFolder(folder, name), [&shown_path](const MisshapenHeader& header) {
            WriteText(stdout, Fill(Tr(Spoken(), "%1:%2: header \"%3\" becomes \"%4\""),
                                   {shown_path, std::to_string(header.line_number),
                                    ShownName(header.line), ShownName(header.converted)}) +
                                  "\n");
          });
      ++read;
    } catch (const StopRequested&) {
      FlushStandardOutput();
      PrintLine(Summary(kStoppedSummary, static_cast<int>(read), static_cast<int>(names.size())));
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
  const auto count = static_cast<std::uint64_t>(out_of_shape);
  PrintLine(Summary(NP_("Checked %1 of %2 history file", "Checked %1 of %2 history files"),
                    static_cast<int>(read), static_cast<int>(names.size()),
                    Fill(TrPlural(Spoken(), ", %1 header line out of shape",
                                  ", %1 header lines out of shape", count),
                         {std::to_string(count)})));
  return out_of_shape == 0 && read == names.size() ? kExitSuccess : kExitFailure;
}

}  // namespace ravelin::cli
