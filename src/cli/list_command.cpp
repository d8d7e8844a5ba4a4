// ravelin-convert --list SOURCE: the names of the histories, raw, for scripts.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/terminal_controls.h"
#include "convert/conversion_run.h"

namespace ravelin::cli {

int ListCommand(const Invocation& invocation) {
  if (!SourceCanBeSearched(invocation.source)) {
    return kExitFailure;
  }
  TerminalControls controls({invocation.source, {}, false}, nullptr);
  Listing(controls);
  // The bytes as they are, so that a script can open the files by them; a name may hold a
  // line end, which only NUL-ended names survive.
  const char end = invocation.null_ends_names ? '\0' : '\n';
  for (int i = 0; i < controls.FileCount(); ++i) {
    std::string name = controls.FileAt(i) + end;
    std::fwrite(name.data(), 1, name.size(), stdout);
  }
  if (!FlushStandardOutput()) {
    return kExitFailure;
  }
  if (controls.FileCount() == 0) {
    NoteNoneFound(invocation.source);
  }
  return kExitSuccess;
}

}  // namespace ravelin::cli
