/*
 * Builds the window's sentences about a conversion run and keeps the per-file results behind its
 * status line. The text functions look a phrase up in the catalogue, choose a plural form where a
 * count is involved, and fill the numbered places; they hold no state. RunTally keeps one entry
 * per file, numbered from zero. Its entries change through Set, which keeps the running count of
 * finished files in step with them, and Summary and StoppedAt turn the entries into text.
 */
#include "ui/run_texts.h"

#include "common/errors.h"

namespace ravelin::ui {
namespace {

// `count` is used twice: to choose the plural form and, as digits, to fill %1.
std::string Counted(PluralText text, std::uint64_t count) {
  return Fill(TrPlural(kWindowLanguage, text, count), {std::to_string(count)});
}

constexpr PluralText kFiles = NP_("%1 file", "%1 files");
constexpr PluralText kMessages = NP_("%1 message", "%1 messages");

}  // namespace

// The two kinds of trouble get a line each, left out when its count is zero; the three choices
// always follow. The choices are filled from the constants that name the buttons, so the text and
// the buttons cannot drift apart.
std::string LossQuestion(int files, std::uint64_t messages, int not_qip) {
  const Language ru = kWindowLanguage;
  std::string text(
      Tr(ru,
         "Some files are in the \"Куда\" folder already, and replacing them would lose "
         "data:"));
  text += "\n";
  if (files > 0) {
    // Two counts in one sentence need two plural forms, so each is worded by Counted first and put
    // in as a finished piece.
    text +=
        Fill(Tr(ru, "— %1: %2 that the histories being converted lack;"),
             {Counted(kFiles, static_cast<std::uint64_t>(files)), Counted(kMessages, messages)});
    text += "\n";
  }
  if (not_qip > 0) {
    const auto count = static_cast<std::uint64_t>(not_qip);
    text += Fill(TrPlural(ru, "— %1 file is no QIP history: it cannot be merged into;",
                          "— %1 files are no QIP histories: they cannot be merged into;", count),
                 {std::to_string(count)});
    text += "\n";
  }
  text += "\n";
  text += Fill(Tr(ru,
                  "\"%1\": keep everything: add the histories' messages to these files, in "
                  "time order."),
               {kMergeChoice});
  text += "\n";
  text += Fill(Tr(ru,
                  "\"%1\": write the histories in place of these files; their messages are "
                  "lost."),
               {kReplaceChoice});
  text += "\n";
  text += Fill(Tr(ru, "\"%1\": write nothing."), {kCancelChoice});
  return text;
}

// The failure's dynamic type picks the words. A refused replacement has two causes, and the count
// of messages is used only when the file is a QIP history. Every other type keeps its own message.
std::string FailureWords(const Exception& failure) {
  if (const auto* refused = dynamic_cast<const EReplaceRefused*>(&failure)) {
    if (refused->NotQip()) {
      return std::string(Tr(kWindowLanguage, "not replaced: not a QIP history"));
    }
    return Counted(NP_("not replaced: it holds %1 message that the history lacks",
                       "not replaced: it holds %1 messages that the history lacks"),
                   refused->Dropped());
  }
  if (dynamic_cast<const ENotQipHistory*>(&failure) != nullptr) {
    return std::string(Tr(kWindowLanguage, "not a QIP history, not merged"));
  }
  return failure.Message();
}

std::string GoOnQuestion(const std::string& report) {
  return report + "\n\n" +
         std::string(Tr(kWindowLanguage, "Go on with the next history or stop the conversion?"));
}

std::string FolderProblemText(std::string_view field, const FolderProblem& problem) {
  const Language ru = kWindowLanguage;
  switch (problem.kind) {
    case FolderProblem::Kind::kMissing:
      return Fill(Tr(ru, "%1: no such folder"), {field});
    case FolderProblem::Kind::kNotFolder:
      return Fill(Tr(ru, "%1: a file, not a folder"), {field});
    case FolderProblem::Kind::kOther:
      // Leaves the switch for the general text below, the only one that gives the problem's
      // reason.
      break;
  }
  return Fill(Tr(ru, "%1: the folder cannot be opened (%2)"), {field, problem.reason});
}

std::string ReasonText(platform::Reason reason) {
  return std::string(ReasonWords(kWindowLanguage, reason));
}

std::string NoHistoriesText() {
  // Its full stop written out: the report's rule puts none after a bracket.
  return Fill(
      Tr(kWindowLanguage, "%1: the folder holds no DiChat histories (D[i]Chat_hist_*.txt)."),
      {"Откуда"});
}

// Replaces an entry and adjusts the count by the difference, so setting a file twice does not
// count it twice: done over done adds 0, failed over done takes 1 away. at() throws for a number
// outside the run, before anything is changed.
void RunTally::Set(std::size_t at, const File& file) {
  File& was = results_.at(at);
  done_ += (file.state == State::kDone ? 1 : 0) - (was.state == State::kDone ? 1 : 0);
  was = file;
}

void RunTally::Finished(int number, const OutputResult& result) {
  Set(static_cast<std::size_t>(number), {State::kDone, result});
}

// Unlike Finished, passes over a number outside the run, so a failure that belongs to no file can
// be reported here.
void RunTally::Failed(int number) {
  if (number >= 0 && static_cast<std::size_t>(number) < results_.size()) {
    Set(static_cast<std::size_t>(number), {State::kFailed, {}});
  }
}

// Puts finished files from `number` itself onward back to waiting; failed ones stay failed. With
// six files done, EndAt(2) leaves entries 0 and 1 done. A negative number takes back the whole
// run.
void RunTally::EndAt(int number) {
  for (std::size_t at = static_cast<std::size_t>(std::max(number, 0)); at < results_.size(); ++at) {
    if (results_[at].state == State::kDone) {
      Set(at, {});
    }
  }
}

int RunTally::Done() const {
  return done_;
}

int RunTally::FailedCount() const {
  int failed = 0;
  for (const File& file : results_) {
    failed += file.state == State::kFailed ? 1 : 0;
  }
  return failed;
}

// Sorts the finished files by what happened to their output, then names only the kinds that
// occurred. Failed and waiting files are in none of these counts; failures get their own piece
// before them.
std::string RunTally::Summary() const {
  int fresh = 0;
  int replaced = 0;
  int unchanged = 0;
  int merged = 0;
  std::uint64_t added = 0;  // messages added to the existing files merged into
  for (const File& file : results_) {
    if (file.state != State::kDone) {
      continue;
    }
    switch (file.result.change) {
      case OutputChange::kNew:
        ++fresh;
        break;
      case OutputChange::kReplaced:
        ++replaced;
        break;
      case OutputChange::kUnchanged:
        ++unchanged;
        break;
      case OutputChange::kMerged:
        ++merged;
        added += file.result.added;
        break;
    }
  }
  const Language ru = kWindowLanguage;
  std::string text =
      Fill(Tr(ru, "Done: %1 of %2"), {std::to_string(Done()), std::to_string(results_.size())});
  if (const int failed = FailedCount(); failed > 0) {
    text += Fill(Tr(ru, ", errors: %1"), {std::to_string(failed)});
  }
  std::string parts;
  // The first piece is set off from the totals by a semicolon, later ones by commas; with no
  // pieces the text ends after the totals.
  auto part = [&parts](const std::string& piece) {
    parts.append(parts.empty() ? "; " : ", ").append(piece);
  };
  if (fresh > 0) {
    part(Fill(Tr(ru, "new %1"), {std::to_string(fresh)}));
  }
  if (replaced > 0) {
    part(Fill(Tr(ru, "replaced %1"), {std::to_string(replaced)}));
  }
  if (merged > 0) {
    part(Fill(Tr(ru, "merged %1 (+%2)"), {std::to_string(merged), Counted(kMessages, added)}));
  }
  if (unchanged > 0) {
    part(Fill(Tr(ru, "%1 unchanged"), {std::to_string(unchanged)}));
  }
  return text + parts;
}

// `number` counts from zero and the text from one: 2 in a run of six reads as file 3 of 6.
std::string RunTally::StoppedAt(int number) const {
  return Fill(
      Tr(kWindowLanguage, "Stopped at file %1 of %2; done %3"),
      {std::to_string(number + 1), std::to_string(results_.size()), std::to_string(Done())});
}

}  // namespace ravelin::ui
