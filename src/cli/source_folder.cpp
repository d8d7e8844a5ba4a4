// The checks of the folders SOURCE and DESTINATION before any work, and the note on a folder
// without histories.
#include <string>

#include "cli/commands.h"
#include "cli/messages.h"
#include "convert/engine.h"
#include "platform/directory_search.h"

namespace ravelin::cli {

namespace {

// The same words for SOURCE and DESTINATION; the system's text where there are none.
std::string FolderFailureText(const platform::SearchFailure& failure) {
  if (failure.missing) {
    return std::string(Tr(Spoken(), "no such folder"));
  }
  return failure.not_folder ? std::string(Tr(Spoken(), "not a folder")) : failure.reason;
}

}  // namespace

bool SourceCanBeSearched(const std::string& source) {
  // The folder the listing searches, found as the listing finds it.
  auto failure =
      platform::FolderSearchFailure(FolderForNames(source) + std::string(kHistoryPattern));
  if (!failure) {
    return true;
  }
  PrintError(ShownName(source), FolderFailureText(*failure));
  return false;
}

bool DestinationTakesFiles(const std::string& destination) {
  auto failure =
      platform::FolderKindFailure(FolderForNames(destination) + std::string(kHistoryPattern));
  if (!failure) {
    return true;
  }
  PrintError(ShownName(destination), FolderFailureText(*failure));
  return false;
}

void NoteNoneFound(const std::string& source) {
  PrintError({}, Fill(Tr(Spoken(), "no history files found in %1"), {ShownName(source)}));
}

}  // namespace ravelin::cli
