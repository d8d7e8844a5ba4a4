// The checks of the folders SOURCE and DESTINATION before any work, and the note on a folder
// without histories.
#include <string>

#include "cli/commands.h"
#include "cli/messages.h"
#include "convert/engine.h"
#include "platform/directory_search.h"

namespace ravelin::cli {

std::string FolderForNames(const std::string& given) {
  if (!given.empty() && (given.back() == '\\' || given.back() == '/')) {
    return given;
  }
  return given + '\\';
}

bool SourceCanBeSearched(const std::string& source) {
  // The folder the listing searches, found as the listing finds it.
  auto failure =
      platform::FolderSearchFailure(FolderForNames(source) + std::string(kHistoryPattern));
  if (!failure) {
    return true;
  }
  PrintError(ShownName(source), failure->missing ? "no such folder" : failure->reason);
  return false;
}

bool DestinationTakesFiles(const std::string& destination) {
  auto failure =
      platform::FolderKindFailure(FolderForNames(destination) + std::string(kHistoryPattern));
  if (!failure) {
    return true;
  }
  PrintError(ShownName(destination), failure->missing      ? "no such folder"
                                     : failure->not_folder ? "not a folder"
                                                           : failure->reason);
  return false;
}

void NoteNoneFound(const std::string& source) {
  PrintError({}, "no history files found in " + ShownName(source));
}

}  // namespace ravelin::cli
