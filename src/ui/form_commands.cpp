#include "ui/form_commands.h"

#include <limits>

#include "convert/engine.h"

namespace ravelin::ui {
namespace {

// The run as the window drives it: the list box is the work list, whose entries and folder
// fields are read anew for every file, and the counters, the bar and the window's events
// follow the files.
class FormRun final : public RunList, public RunObserver {
 public:
  FormRun(FormControls& controls, const Clock& now, int count)
      : controls_(controls), now_(now), count_(count), last_events_(now()) {}

  int Count() const override { return count_; }
  std::string SourcePath(int number) override {
    const std::string name = controls_.FileAt(number);
    return PathInFolder(controls_.SourceFolder(), name);
  }
  std::string OutputPath(int number) override {
    // Its name read from the list again; it holds no backslash, since the history's path
    // refused one.
    return controls_.DestinationFolder() + OutputName(controls_.FileAt(number));
  }

  void Started(int /*number*/, std::uint64_t /*size*/) override { DuringFile(); }
  void Progress(int /*number*/, std::uint64_t /*done*/, std::uint64_t /*total*/) override {
    DuringFile();
  }
  void Finished(int number, const OutputResult& /*result*/) override {
    ShowFinished(number + 1);
    if (!events_seen_ || number + 1 == count_ || Due()) {
      HandleEvents();
    }
  }
  bool Failed(int number, const Exception& /*failure*/) override {
    ShowFinished(number);  // a batch that failed takes back the files after it
    return false;
  }

  void ShowFinished(int finished) {
    controls_.SetConvertedCount(finished);
    controls_.SetProgressPosition(finished);
  }
  void HandleEvents() {
    controls_.ProcessPendingEvents();
    last_events_ = now_();
    events_seen_ = true;
  }

 private:
  bool Due() const { return now_() - last_events_ >= kEventInterval; }
  // During a large history the window still repaints and takes input; the counters and the
  // bar change only between files.
  void DuringFile() {
    if (Due()) {
      HandleEvents();
    }
  }

  FormControls& controls_;
  const Clock& now_;
  int count_;
  std::chrono::steady_clock::time_point last_events_;
  bool events_seen_ = false;  // handled at least once in this run
};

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

std::string NormalizeFolder(std::string folder) {
#ifdef _WIN32
  // As the original did: only a backslash counts ("C:\out/" gets one after the slash).
  if (folder.empty() || folder.back() != '\\') {
    folder.push_back('\\');
  }
#else
  // A slash where slashes separate folders; a backslash typed by the user separates them too.
  if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) {
    folder.push_back('/');
  }
#endif
  return folder;
}

void Listing(FormControls& controls) {
  controls.ClearFileList();
  // A field that already ends with a backslash is left alone, not rewritten.
  if (std::string source = controls.SourceFolder(); NormalizeFolder(source) != source) {
    controls.SetSourceFolder(NormalizeFolder(source));
  }
  if (std::string destination = controls.DestinationFolder();
      NormalizeFolder(destination) != destination) {
    controls.SetDestinationFolder(NormalizeFolder(destination));
  }
  for (const std::string& name : ListHistories(controls.SourceFolder())) {
    controls.AppendFile(name);
  }
  controls.SetFoundCount(controls.FileCount());
}

void ConversionRun(FormControls& controls, const Clock& now) {
  Listing(controls);
  controls.SetConvertedCount(0);
  const int count = controls.FileCount();
  controls.SetProgressMaximum(count);
  controls.SetProgressPosition(0);  // a second run must not show a full bar during its first file
  FormRun run(controls, now, count);
  RunConversion(run, run);
  run.ShowFinished(count);
  run.HandleEvents();
}

}  // namespace ravelin::ui
