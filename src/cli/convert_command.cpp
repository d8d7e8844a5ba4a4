// ravelin-convert SOURCE DESTINATION: the conversion run (a merge, a dry run), its progress and
// its summary.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/run_report.h"
#include "cli/terminal.h"
#include "common/errors.h"
#include "convert/engine.h"
#include "platform/files.h"

namespace ravelin::cli {
namespace {

// "Converted 7 of 7 history files (7 unchanged).", "Merged 3 of 3 history files: 120 messages
// added, 40 already there.", "Read 2 of 3 history files, 1 failed, nothing written.", ...
std::string RunSummary(const RunReport& report, const Invocation& invocation) {
  const Language language = Spoken();
  const RunReport::Totals totals = report.Sum();
  std::string after;
  if (!invocation.merge && !invocation.dry_run && totals.unchanged > 0) {
    after = Fill(Tr(language, " (%1 unchanged)"), {std::to_string(totals.unchanged)});
  }
  if (const int failed = report.FailedCount() - report.RefusedCount(); failed > 0) {
    after += Fill(Tr(language, ", %1 failed"), {std::to_string(failed)});
  }
  if (report.RefusedCount() > 0) {
    after += Fill(Tr(language, ", %1 not replaced"), {std::to_string(report.RefusedCount())});
  }
  if (invocation.dry_run) {
    after += Tr(language, ", nothing written");
  }
  if (invocation.merge) {
    const PluralText counts =
        invocation.dry_run
            ? NP_(": %1 message to add, %2 already there", ": %1 messages to add, %2 already there")
            : NP_(": %1 message added, %2 already there", ": %1 messages added, %2 already there");
    after += Fill(TrPlural(language, counts, totals.added),
                  {std::to_string(totals.added), std::to_string(totals.present)});
  }
  const PluralText head =
      invocation.dry_run ? NP_("Read %1 of %2 history file", "Read %1 of %2 history files")
      : invocation.merge
          ? NP_("Merged %1 of %2 history file", "Merged %1 of %2 history files")
          : NP_("Converted %1 of %2 history file", "Converted %1 of %2 history files");
  return Summary(head, report.ConvertedCount(), report.FoundCount(), after);
}

// After a dry run's plan: whether the files it would write fit on the destination's disk. Each
// is counted whole: a file it replaces keeps its room until its replacement is in place.
void NoteRoom(const RunReport& report, const std::string& destination) {
  const std::uint64_t needed = report.Sum().bytes;
  const std::optional<std::uint64_t> free = platform::FreeSpaceOf(FolderForNames(destination));
  if (free && needed > *free) {
    PrintError(ShownName(destination),
               Fill(Tr(Spoken(), "the files to write take %1, more than the %2 free there"),
                    {ShownSize(needed), ShownSize(*free)}));
  }
}

}  // namespace

int ConvertCommand(const Invocation& invocation) {
  std::vector<std::string> sources{invocation.source};
  sources.insert(sources.end(), invocation.more_sources.begin(), invocation.more_sources.end());
  for (const std::string& source : sources) {
    if (!SourceCanBeSearched(source)) {
      return kExitFailure;
    }
  }
  if (!DestinationTakesFiles(invocation.destination)) {
    return kExitFailure;
  }
  std::vector<std::string> source_folders;
  for (const std::string& source : sources) {
    source_folders.push_back(FolderForNames(source));
  }
  // Several copies are merged in one pass, as one after another (FolderRunList::OfCopies).
  const std::string destination_folder = FolderForNames(invocation.destination);
  FolderRunList list =
      sources.size() == 1
          ? FolderRunList(source_folders[0], destination_folder, ListHistories(source_folders[0]))
          : FolderRunList::OfCopies(source_folders, destination_folder);
  // Of several copies, one without histories is told before the run: most often it is the
  // destination given too early, and the folder given last is taken for it.
  if (sources.size() > 1) {
    std::vector<bool> listed(sources.size(), false);
    for (int number = 0; number < list.Count(); ++number) {
      listed[static_cast<std::size_t>(list.CopyOf(number))] = true;
    }
    for (std::size_t copy = 0; copy < sources.size(); ++copy) {
      if (!listed[copy]) {
        NoteNoneFound(sources[copy]);
      }
    }
  }
  std::unique_ptr<Terminal> terminal = StandardErrorTerminal();
  // A dry run looks at every history: one that stopped at the first failure would hide what
  // the run would meet after it.
  RunReport report({invocation.source, invocation.destination, list, invocation.more_sources},
                   invocation.keep_going || invocation.dry_run, terminal.get(), Shown());
  if (invocation.dry_run) {
    report.PrintPlans();
  }
  int status = kExitSuccess;
  report.Begin();
  try {
    RunConversion(
        list, report,
        {.merge = invocation.merge, .replace = invocation.replace, .dry_run = invocation.dry_run});
  } catch (const StopRequested&) {
    report.EndProgress();
    PrintLine(Summary(kStoppedSummary, report.ConvertedCount(), report.FoundCount()));
    throw;  // not a failure: main ends as the signal asks
  } catch (const Exception&) {
    status = kExitFailure;  // reported as it happened
  } catch (const std::exception&) {
    report.EndProgress();
    PrintError({}, CurrentFailureText());
    status = kExitFailure;
  }
  report.EndProgress();
  if (invocation.dry_run && !FlushStandardOutput()) {
    status = kExitFailure;
  }
  if (invocation.dry_run) {
    NoteRoom(report, invocation.destination);
  }
  if (sources.size() == 1 && report.FoundCount() == 0 && status == kExitSuccess) {
    NoteNoneFound(invocation.source);
  }
  if (report.FailedCount() > 0) {
    status = kExitFailure;
  }
  PrintLine(RunSummary(report, invocation));
  return status;
}

}  // namespace ravelin::cli
