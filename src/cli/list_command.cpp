// ravelin-convert --list SOURCE: the names of the histories, raw, for scripts.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/messages.h"
#include "convert/engine.h"

namespace ravelin::cli {

int ListCommand(const Invocation& invocation) {
  if (!SourceCanBeSearched(invocation.source)) {
    return kExitFailure;
  }
  const std::vector<std::string> names = ListHistories(FolderForNames(invocation.source));
  // The bytes as they are, so that a script can open the files by them; a name may hold a
  // line end, which only NUL-ended names survive.
  const char end = invocation.null_ends_names ? '\0' : '\n';
  for (const std::string& name : names) {
    std::fwrite(name.data(), 1, name.size(), stdout);
    std::fputc(end, stdout);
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
