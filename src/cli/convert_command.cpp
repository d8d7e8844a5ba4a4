// ravelin-convert SOURCE DESTINATION: the conversion run, its progress and its summary.
#include <memory>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/terminal.h"
#include "cli/terminal_controls.h"
#include "convert/conversion_run.h"
#include "textio/errors.h"

namespace ravelin::cli {

int ConvertCommand(const Invocation& invocation) {
  if (!SourceCanBeSearched(invocation.source)) {
    return kExitFailure;
  }
  std::unique_ptr<Terminal> terminal = StandardErrorTerminal();
  TerminalControls controls({invocation.source, invocation.destination, invocation.keep_going},
                            terminal.get(), Shown());
  int status = kExitSuccess;
  try {
    ConversionRun(controls);
  } catch (const EStopRequested&) {
    controls.EndProgress();
    throw;  // not a failure: main ends as the signal asks
  } catch (const Exception& failure) {
    controls.EndProgress();
    PrintError(controls.ShownPathOf(failure), CurrentFailureText());
    status = kExitFailure;
  } catch (const std::exception&) {
    controls.EndProgress();
    PrintError({}, CurrentFailureText());
    status = kExitFailure;
  }
  controls.EndProgress();
  if (controls.FoundCount() == 0 && status == kExitSuccess) {
    NoteNoneFound(invocation.source);
  }
  std::string failed;
  if (controls.FailedCount() > 0) {
    failed = std::to_string(controls.FailedCount()) + " failed";
    status = kExitFailure;
  }
  PrintLine(Summary("Converted", controls.ConvertedCount(), controls.FoundCount(), failed));
  return status;
}

}  // namespace ravelin::cli
