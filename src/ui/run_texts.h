// What the window says of a run in its own words (Russian, like its captions; UTF-8): the
// question before replacements that would lose messages, the status line after a run, and the
// folder checks. The words come from the programs' one catalogue (common/texts.h), always in
// Russian. The original's failure texts and captions are not here: they stay as they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/texts.h"
#include "convert/engine.h"

namespace ravelin::ui {

// The window speaks Russian, as its original captions do, whatever the locale.
inline constexpr Language kWindowLanguage = Language::kRussian;

// The captions of the question's three buttons, and of the failure box's two.
inline const std::string_view kMergeChoice = Tr(kWindowLanguage, "Merge");
inline const std::string_view kReplaceChoice = Tr(kWindowLanguage, "Replace");
inline const std::string_view kCancelChoice = Tr(kWindowLanguage, "Cancel");
inline const std::string_view kGoOnChoice = Tr(kWindowLanguage, "Go on");
inline const std::string_view kStopChoice = Tr(kWindowLanguage, "Stop");

// The status line while a close waits for the run to end.
inline const std::string_view kClosingAfterRun =
    Tr(kWindowLanguage, "The window will close when the conversion ends");

// The question asked before a run, for `files` outputs that hold `messages` messages their
// histories lack and `not_qip` outputs that are no QIP histories.
std::string LossQuestion(int files, std::uint64_t messages, int not_qip);

// The failure box's text: the failure as it is reported, and the question whether to go on.
std::string GoOnQuestion(const std::string& report);

// What a folder field's problem is called: "Откуда: нет такой папки", ...; `field` is the
// label's caption without its colon.
std::string FolderProblemText(std::string_view field, const FolderProblem& problem);
// A reason the program knows of a failure (platform::Failure::reason), in the window's words.
std::string ReasonText(platform::Reason reason);

// The message of a failure in the window's words: the program's own texts (a replacement refused,
// a file that cannot be merged) in Russian, the original's as they are.
std::string FailureWords(const Exception& failure);

// "Откуда: в папке нет историй DiChat (D[i]Chat_hist_*.txt)."
std::string NoHistoriesText();

// What became of each file of a run, for the status line.
class RunTally {
 public:
  explicit RunTally(int count) : results_(static_cast<std::size_t>(count)) {}

  void Finished(int number, const OutputResult& result);
  void Failed(int number);
  // The files after `number` are taken back (a batch that failed and ended the run).
  void EndAt(int number);

  // The files converted, merged or left as they were.
  int Done() const;
  int FailedCount() const;

  // "Готово: 6 из 6; объединено 4 (+3127 сообщений), 2 без изменений"; with failures,
  // "Готово: 5 из 6, ошибок: 1; ..."
  std::string Summary() const;
  // "Остановлено на файле 3 из 6; готово 2"
  std::string StoppedAt(int number) const;

 private:
  enum class State { kWaiting, kDone, kFailed };
  struct File {
    State state = State::kWaiting;
    OutputResult result;
  };
  // Sets file `at`, keeping the count of those done: the window shows it after every file.
  void Set(std::size_t at, const File& file);

  std::vector<File> results_;
  int done_ = 0;
};

}  // namespace ravelin::ui
