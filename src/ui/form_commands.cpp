#include "ui/form_commands.h"

#include <limits>

#include "convert/engine.h"
#include "ui/command_guard.h"

namespace ravelin::ui {
namespace {

// The files of a run as the window lists them: the list box is the work list, whose entries are
// read anew for every file, in the folders the fields showed when the run began.
class FormList final : public RunList {
 public:
  FormList(FormControls& controls, int count)
      : controls_(controls),
        count_(count),
        source_(controls.SourceFolder()),
        destination_(controls.DestinationFolder()) {}

  int Count() const override { return count_; }
  std::string SourcePath(int number) override {
    return PathInFolder(source_, controls_.FileAt(number));
  }
  std::string OutputPath(int number) override {
    // Its name read from the list again; it holds no backslash, since the history's path
    // refused one.
    return destination_ + OutputName(controls_.FileAt(number));
  }

 private:
  FormControls& controls_;
  int count_;
  std::string source_;
  std::string destination_;
};

// When the window takes input during a command: after the first file and the last, and
// whenever kEventInterval has passed.
class EventPacing {
 public:
  EventPacing(FormControls& controls, const Clock& now)
      : controls_(controls), now_(now), last_events_(now()) {}

  void HandleEvents() {
    controls_.ProcessPendingEvents();
    last_events_ = now_();
    events_seen_ = true;
  }
  void HandleEventsWhenDue() {
    if (now_() - last_events_ >= kEventInterval) {
      HandleEvents();
    }
  }
  bool EventsSeen() const { return events_seen_; }

 private:
  FormControls& controls_;
  const Clock& now_;
  std::chrono::steady_clock::time_point last_events_;
  bool events_seen_ = false;  // handled at least once in this command
};

// A close request during the look: the command ends with nothing written.
struct ClosedBeforeWriting {};

// The look at the existing outputs before the run: what replacing each would lose. A file that
// fails here is left to the run, which meets its failure where the original did. The bar
// follows the files looked at.
class OutputsLook final : public RunObserver {
 public:
  OutputsLook(FormControls& controls, EventPacing& pacing) : controls_(controls), pacing_(pacing) {}

  void Started(int /*number*/, std::uint64_t /*size*/) override { DuringFile(); }
  void Progress(int /*number*/, std::uint64_t /*done*/, std::uint64_t /*total*/) override {
    DuringFile();
  }
  void Finished(int number, const OutputResult& result) override {
    if (result.Loses()) {
      ++files_;
      messages_ += result.not_qip ? 0 : result.dropped;
      not_qip_ += result.not_qip ? 1 : 0;
    }
    controls_.SetProgressPosition(number + 1);
    DuringFile();
  }
  bool Failed(int /*number*/, const Exception& /*failure*/) override { return true; }

  bool AnyLoss() const { return files_ > 0; }
  std::string Question() const { return LossQuestion(files_ - not_qip_, messages_, not_qip_); }

 private:
  void DuringFile() {
    pacing_.HandleEventsWhenDue();
    if (controls_.CloseRequested()) {
      throw ClosedBeforeWriting{};
    }
  }

  FormControls& controls_;
  EventPacing& pacing_;
  int files_ = 0;
  std::uint64_t messages_ = 0;
  int not_qip_ = 0;
};

// The run as the window follows it: the converted counter shows the files done, the bar the
// files worked through, the window's events follow the files, and each failed file is shown
// with the offer to go on.
class FormRun final : public RunObserver {
 public:
  FormRun(FormControls& controls, EventPacing& pacing, int count)
      : controls_(controls), pacing_(pacing), count_(count), tally_(count) {}

  void Started(int /*number*/, std::uint64_t /*size*/) override { pacing_.HandleEventsWhenDue(); }
  void Progress(int /*number*/, std::uint64_t /*done*/, std::uint64_t /*total*/) override {
    // During a large history the window still repaints and takes input; the counters and the
    // bar change only between files.
    pacing_.HandleEventsWhenDue();
  }
  void Finished(int number, const OutputResult& result) override {
    tally_.Finished(number, result);
    Show(number + 1);
    if (!pacing_.EventsSeen() || number + 1 == count_) {
      pacing_.HandleEvents();
    } else {
      pacing_.HandleEventsWhenDue();
    }
  }
  bool Failed(int number, const Exception& failure) override {
    tally_.Failed(number);
    failed_at_ = number;
    if (number + 1 < count_) {
      if (controls_.AskToGoOn(GoOnQuestion(ReportText(failure)))) {
        Show(std::max(number + 1, worked_));
        return true;
      }
      shown_ = true;
    }
    tally_.EndAt(number);  // a batch that failed takes back the files after it
    Show(number);
    return false;
  }

  // Counter and bar: the files done, and `worked` files worked through.
  void Show(int worked) {
    worked_ = worked;
    controls_.SetConvertedCount(tally_.Done());
    controls_.SetProgressPosition(worked);
  }
  const RunTally& Tally() const { return tally_; }
  // The file whose failure ended the run, as far as one did.
  int FailedAt() const { return failed_at_.value_or(tally_.Done()); }
  // Whether the user saw that failure in the failure box already, and chose to stop there.
  bool FailureShown() const { return shown_; }

 private:
  FormControls& controls_;
  EventPacing& pacing_;
  int count_;
  RunTally tally_;
  int worked_ = 0;
  std::optional<int> failed_at_;
  bool shown_ = false;
};

// The fields as folders: trimmed and normalised, and written back where that changed them.
void NormalizeFields(FormControls& controls) {
  // A field that already ends with a backslash is left alone, not rewritten.
  if (std::string source = controls.SourceFolder();
      FolderForNames(TrimFolderText(source)) != source) {
    controls.SetSourceFolder(FolderForNames(TrimFolderText(source)));
  }
  if (std::string destination = controls.DestinationFolder();
      FolderForNames(TrimFolderText(destination)) != destination) {
    controls.SetDestinationFolder(FolderForNames(TrimFolderText(destination)));
  }
}

// The fields take no input while a run goes on, whatever ends it.
class FoldersFixed {
 public:
  explicit FoldersFixed(FormControls& controls) : controls_(controls) {
    controls_.SetFoldersEditable(false);
  }
  ~FoldersFixed() { controls_.SetFoldersEditable(true); }
  FoldersFixed(const FoldersFixed&) = delete;
  FoldersFixed& operator=(const FoldersFixed&) = delete;

 private:
  FormControls& controls_;
};

void ListNormalized(FormControls& controls) {
  const std::string source = controls.SourceFolder();
  if (auto problem = SourceFolderProblem(source)) {
    throw EFileError(FolderProblemText("Откуда", *problem), source);
  }
  controls.ClearFileList();
  controls.AppendFiles(ListHistories(source));
  controls.SetFoundCount(controls.FileCount());
  if (controls.FileCount() == 0) {
    throw EFileError(NoHistoriesText(), source);
  }
}

}  // namespace

void CheckListRoom(int count) {
  if (count >= std::numeric_limits<int>::max()) {
    throw EListError("Unable to insert a line");
  }
}

void CheckListIndex(int index, int count) {
  if (index < 0 || index >= count) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
}

std::string TrimFolderText(std::string_view text) {
  constexpr std::string_view kSpaces = " \t\r\n";
  auto trim = [kSpaces](std::string_view piece) {
    const std::size_t first = piece.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) {
      return std::string_view();
    }
    return piece.substr(first, piece.find_last_not_of(kSpaces) - first + 1);
  };
  std::string_view folder = trim(text);
  if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') {
    folder = trim(folder.substr(1, folder.size() - 2));
  }
  return std::string(folder);
}

void Listing(FormControls& controls) {
  NormalizeFields(controls);
  ListNormalized(controls);
}

void ConversionRun(FormControls& controls, const Clock& now) {
  NormalizeFields(controls);
  const std::string destination = controls.DestinationFolder();
  if (auto problem = DestinationFolderProblem(destination)) {
    throw EFileError(FolderProblemText("Куда", *problem), destination);
  }
  ListNormalized(controls);
  controls.SetConvertedCount(0);
  const int count = controls.FileCount();
  controls.SetProgressMaximum(count);
  controls.SetProgressPosition(0);  // a second run must not show a full bar during its first file
  FoldersFixed fixed(controls);
  FormList list(controls, count);
  EventPacing pacing(controls, now);

  RunOptions options;
  OutputsLook look(controls, pacing);
  try {
    RunConversion(list, look, {.replace = true, .dry_run = true, .existing_only = true});
  } catch (const ClosedBeforeWriting&) {
    controls.SetProgressPosition(0);
    controls.SetStatusText(
        std::string(Tr(kWindowLanguage, "Closed before the start: nothing written")));
    return;
  }
  controls.SetProgressPosition(0);
  if (look.AnyLoss()) {
    switch (controls.AskAboutLosses(look.Question())) {
      case FormControls::LossAnswer::kMerge:
        options.merge = true;
        break;
      case FormControls::LossAnswer::kReplace:
        options.replace = true;
        break;
      case FormControls::LossAnswer::kCancel:
        controls.SetStatusText(std::string(Tr(kWindowLanguage, "Cancelled: nothing written")));
        return;
    }
  }

  FormRun run(controls, pacing, count);
  try {
    RunConversion(list, run, options);
  } catch (const Exception&) {
    controls.SetStatusText(run.Tally().StoppedAt(run.FailedAt()));
    if (run.FailureShown()) {
      pacing.HandleEvents();
      return;
    }
    throw;
  }
  run.Show(count);
  controls.SetStatusText(run.Tally().Summary());
  pacing.HandleEvents();
}

}  // namespace ravelin::ui
