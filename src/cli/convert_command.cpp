// ravelin-convert SOURCE DESTINATION: the conversion run, its progress and its summary.
#include <memory>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/run_report.h"
#include "cli/terminal.h"
#include "common/errors.h"
#include "convert/engine.h"

namespace ravelin::cli {

int ConvertCommand(const Invocation& invocation) {
  if (!SourceCanBeSearched(invocation.source)) {
    return kExitFailure;
  }
  const std::string source_folder = FolderForNames(invocation.source);
  FolderRunList list(source_folder, FolderForNames(invocation.destination),
                     ListHistories(source_folder));
  std::unique_ptr<Terminal> terminal = StandardErrorTerminal();
  RunReport report({invocation.source, invocation.destination, list}, invocation.keep_going,
                   terminal.get(), Shown());
  int status = kExitSuccess;
  report.Begin();
  try {
    RunConversion(list, report);
  } catch (const StopRequested&) {
    report.EndProgress();
    throw;  // not a failure: main ends as the signal asks
  } catch (const Exception&) {
    status = kExitFailure;  // reported as it happened
  } catch (const std::exception&) {
    report.EndProgress();
    PrintError({}, CurrentFailureText());
    status = kExitFailure;
  }
  report.EndProgress();
  if (report.FoundCount() == 0 && status == kExitSuccess) {
    NoteNoneFound(invocation.source);
  }
  std::string failed;
  if (report.FailedCount() > 0) {
    failed = std::to_string(report.FailedCount()) + " failed";
    status = kExitFailure;
  }
  PrintLine(Summary("Converted", report.ConvertedCount(), report.FoundCount(), failed));
  return status;
}

}  // namespace ravelin::cli
