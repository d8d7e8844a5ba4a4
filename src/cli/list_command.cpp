// ravelin-convert --list SOURCE: the names of the histories, raw, for scripts.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/terminal.h"
#include "convert/engine.h"

namespace ravelin::cli {

int ListCommand(const Invocation& invocation) {
  if (!SourceCanBeSearched(invocation.source)) {
    return kExitFailure;
  }
  const std::vector<std::string> names = ListHistories(FolderForNames(invocation.source));
  // For a script the bytes as they are, so that it can open the files by them (a name may hold
  // a line end, which only NUL-ended names survive); on a terminal readably, as elsewhere.
  for (const std::string& name : names) {
    if (invocation.null_ends_names) {
      std::fwrite(name.data(), 1, name.size(), stdout);
      std::fputc('\0', stdout);
    } else {
      WriteText(stdout, ForStandardOutput(name, ShownName(name)) + "\n");
    }
  }
  if (!FlushStandardOutput()) {
    return kExitFailure;
  }
  if (names.empty()) {
    NoteNoneFound(invocation.source);
  }
  return kExitSuccess;
}

}  // namespace ravelin::cli
