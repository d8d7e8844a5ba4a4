#include "ui/form_commands.h"

#include <limits>

#include "convert/engine.h"

namespace ravelin::ui {
namespace {

// The files of a run as the window lists them: the list box is the work list, whose entries
// and folder fields are read anew for every file.
class FormList final : public RunList {
 public:
  FormList(FormControls& controls, int count) : controls_(controls), count_(count) {}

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

 private:
  FormControls& controls_;
  int count_;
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

// The run as the window follows it: the counters, the bar and the window's events follow the
// files, and what each file's output became is counted for the status bar.
class FormRun final : public RunObserver {
 public:
  FormRun(FormControls& controls, EventPacing& pacing, int count)
      : controls_(controls), pacing_(pacing), count_(count) {}

  void Started(int /*number*/, std::uint64_t /*size*/) override { pacing_.HandleEventsWhenDue(); }
  void Progress(int /*number*/, std::uint64_t /*done*/, std::uint64_t /*total*/) override {
    // During a large history the window still repaints and takes input; the counters and the
    // bar change only between files.
    pacing_.HandleEventsWhenDue();
  }
  void Finished(int number, const OutputResult& result) override {
    Count(result);
    ShowFinished(number + 1);
    if (!pacing_.EventsSeen() || number + 1 == count_) {
      pacing_.HandleEvents();
    } else {
      pacing_.HandleEventsWhenDue();
    }
  }
  bool Failed(int number, const Exception& /*failure*/) override {
    ShowFinished(number);  // a batch that failed takes back the files after it
    finished_ = number;
    return false;
  }

  void ShowFinished(int finished) {
    finished_ = finished;
    controls_.SetConvertedCount(finished);
    controls_.SetProgressPosition(finished);
  }

  // "Готово: 6 из 6; объединено 4 (+3127 сообщений), 2 без изменений"
  std::string Summary() const {
    std::string text = "Готово: " + std::to_string(finished_) + " из " + std::to_string(count_);
    std::string parts;
    auto part = [&parts](const std::string& piece) {
      parts.append(parts.empty() ? "; " : ", ").append(piece);
    };
    if (new_ > 0) {
      part("новых " + std::to_string(new_));
    }
    if (replaced_ > 0) {
      part("заменено " + std::to_string(replaced_));
    }
    if (merged_ > 0) {
      part("объединено " + std::to_string(merged_) + " (+" + std::to_string(added_) + " " +
           std::string(RussianPlural(added_, "сообщение", "сообщения", "сообщений")) + ")");
    }
    if (unchanged_ > 0) {
      part(std::to_string(unchanged_) + " без изменений");
    }
    return text + parts;
  }
  // "Остановлено на файле 3 из 6; готово 2"
  std::string StoppedSummary() const {
    return "Остановлено на файле " + std::to_string(finished_ + 1) + " из " +
           std::to_string(count_) + "; готово " + std::to_string(finished_);
  }

 private:
  void Count(const OutputResult& result) {
    switch (result.change) {
      case OutputChange::kNew:
        ++new_;
        break;
      case OutputChange::kReplaced:
        ++replaced_;
        break;
      case OutputChange::kUnchanged:
        ++unchanged_;
        break;
      case OutputChange::kMerged:
        ++merged_;
        // Only what went into existing files: a merge tells a new file's messages as added
        // too, and those are no part of "объединено".
        added_ += result.added;
        break;
    }
  }

  FormControls& controls_;
  EventPacing& pacing_;
  int count_;
  int finished_ = 0;
  int new_ = 0;
  int replaced_ = 0;
  int unchanged_ = 0;
  int merged_ = 0;
  std::uint64_t added_ = 0;  // messages added to the merged files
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

std::string_view RussianPlural(std::uint64_t count, std::string_view one, std::string_view few,
                               std::string_view many) {
  const std::uint64_t tens = count % 100;
  const std::uint64_t ones = count % 10;
  if (tens >= 11 && tens <= 14) {
    return many;
  }
  if (ones == 1) {
    return one;
  }
  return ones >= 2 && ones <= 4 ? few : many;
}

std::string LossQuestion(int files, std::uint64_t messages, int not_qip) {
  auto count = [](std::uint64_t n, std::string_view one, std::string_view few,
                  std::string_view many) {
    return std::to_string(n) + " " + std::string(RussianPlural(n, one, few, many));
  };
  std::string text = "Некоторые файлы в папке «Куда» уже есть, и замена их потеряет данные:\n";
  if (files > 0) {
    text += "— " + count(static_cast<std::uint64_t>(files), "файл", "файла", "файлов") + ": " +
            count(messages, "сообщение", "сообщения", "сообщений") +
            ", которых нет в преобразуемых историях;\n";
  }
  if (not_qip > 0) {
    text += "— " + count(static_cast<std::uint64_t>(not_qip), "файл", "файла", "файлов") + " не " +
            std::string(not_qip == 1 ? "является историей" : "являются историями") + " QIP;\n";
  }
  text += "\n«" + std::string(kMergeChoice) +
          "» — сохранить всё: добавить в эти файлы сообщения историй, по времени.\n"
          "«" +
          std::string(kReplaceChoice) +
          "» — записать истории вместо этих файлов; их сообщения пропадут.\n"
          "«" +
          std::string(kCancelChoice) + "» — ничего не записывать.";
  return text;
}

void ConversionRun(FormControls& controls, const Clock& now) {
  Listing(controls);
  controls.SetConvertedCount(0);
  const int count = controls.FileCount();
  controls.SetProgressMaximum(count);
  controls.SetProgressPosition(0);  // a second run must not show a full bar during its first file
  FormList list(controls, count);
  EventPacing pacing(controls, now);

  RunOptions options;
  OutputsLook look(controls, pacing);
  try {
    RunConversion(list, look, {.replace = true, .dry_run = true, .existing_only = true});
  } catch (const ClosedBeforeWriting&) {
    controls.SetProgressPosition(0);
    controls.SetStatusText("Закрыто до начала: ничего не записано");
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
        controls.SetStatusText("Отменено: ничего не записано");
        return;
    }
  }

  FormRun run(controls, pacing, count);
  try {
    RunConversion(list, run, options);
  } catch (const Exception&) {
    controls.SetStatusText(run.StoppedSummary());
    throw;
  }
  run.ShowFinished(count);
  controls.SetStatusText(run.Summary());
  pacing.HandleEvents();
}

}  // namespace ravelin::ui
