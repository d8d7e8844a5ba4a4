#include "ui/run_texts.h"

namespace ravelin::ui {
namespace {

std::string Counted(std::uint64_t count, std::string_view one, std::string_view few,
                    std::string_view many) {
  return std::to_string(count) + " " + std::string(RussianPlural(count, one, few, many));
}

}  // namespace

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
  std::string text = "Некоторые файлы в папке «Куда» уже есть, и замена их потеряет данные:\n";
  if (files > 0) {
    text += "— " + Counted(static_cast<std::uint64_t>(files), "файл", "файла", "файлов") + ": " +
            Counted(messages, "сообщение", "сообщения", "сообщений") +
            ", которых нет в преобразуемых историях;\n";
  }
  if (not_qip > 0) {
    text += "— " + Counted(static_cast<std::uint64_t>(not_qip), "файл", "файла", "файлов") +
            " не " + std::string(not_qip == 1 ? "является историей" : "являются историями") +
            " QIP: объединить с " + std::string(not_qip == 1 ? "ним" : "ними") + " нельзя;\n";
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

std::string GoOnQuestion(const std::string& report) {
  return report + "\n\nПродолжить со следующей истории или остановить преобразование?";
}

std::string FolderProblemText(std::string_view field, const FolderProblem& problem) {
  std::string text(field);
  switch (problem.kind) {
    case FolderProblem::Kind::kMissing:
      return text + ": нет такой папки";
    case FolderProblem::Kind::kNotFolder:
      return text + ": это файл, а не папка";
    case FolderProblem::Kind::kOther:
      break;
  }
  return text + ": папку нельзя открыть (" + problem.reason + ")";
}

std::string ReasonText(std::string_view reason) {
  struct Words {
    std::string_view reason;
    std::string_view words;
  };
  static constexpr Words kWords[] = {
      {"read-only file", "файл только для чтения"},
      {"the file is in use by another program", "файл открыт другой программой"},
      {"a name Windows reserves", "такое имя Windows оставляет за устройством"},
      {"the path is too long", "слишком длинный путь"},
      {"the disk is full", "диск заполнен"},
      {"no files may be made in the folder", "в папке нельзя создавать файлы"},
      {"the file shrank while it was read", "файл стал короче, пока его читали"},
      {"the file changed while it was read", "файл изменился, пока его читали"},
      {"another output of this run has that name", "так же называется другой файл этого запуска"},
      {"a history being converted has that name", "так называется одна из преобразуемых историй"},
      {"a file of that name appeared meanwhile", "файл с таким именем появился во время записи"},
      {"another program changed the file meanwhile", "файл тем временем изменила другая программа"},
      {"a folder has that name", "так называется папка"},
      {"the path names a folder", "путь ведёт к папке"},
      {"the file or its folder may not change", "файл или его папку менять нельзя"},
  };
  for (const Words& w : kWords) {
    if (w.reason == reason) {
      return std::string(w.words);
    }
  }
  return std::string(reason);
}

std::string NoHistoriesText() {
  // Its full stop written out: the report's rule puts none after a bracket.
  return "Откуда: в папке нет историй DiChat (D[i]Chat_hist_*.txt).";
}

void RunTally::Finished(int number, const OutputResult& result) {
  results_.at(static_cast<std::size_t>(number)) = {State::kDone, result};
}

void RunTally::Failed(int number) {
  if (number >= 0 && static_cast<std::size_t>(number) < results_.size()) {
    results_[static_cast<std::size_t>(number)] = {State::kFailed, {}};
  }
}

void RunTally::EndAt(int number) {
  for (std::size_t at = static_cast<std::size_t>(std::max(number, 0)); at < results_.size(); ++at) {
    if (results_[at].state == State::kDone) {
      results_[at] = {};
    }
  }
}

int RunTally::Done() const {
  int done = 0;
  for (const File& file : results_) {
    done += file.state == State::kDone ? 1 : 0;
  }
  return done;
}

int RunTally::FailedCount() const {
  int failed = 0;
  for (const File& file : results_) {
    failed += file.state == State::kFailed ? 1 : 0;
  }
  return failed;
}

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
  std::string text = "Готово: " + std::to_string(Done()) + " из " + std::to_string(results_.size());
  if (const int failed = FailedCount(); failed > 0) {
    text += ", ошибок: " + std::to_string(failed);
  }
  std::string parts;
  auto part = [&parts](const std::string& piece) {
    parts.append(parts.empty() ? "; " : ", ").append(piece);
  };
  if (fresh > 0) {
    part("новых " + std::to_string(fresh));
  }
  if (replaced > 0) {
    part("заменено " + std::to_string(replaced));
  }
  if (merged > 0) {
    part("объединено " + std::to_string(merged) + " (+" +
         Counted(added, "сообщение", "сообщения", "сообщений") + ")");
  }
  if (unchanged > 0) {
    part(std::to_string(unchanged) + " без изменений");
  }
  return text + parts;
}

std::string RunTally::StoppedAt(int number) const {
  return "Остановлено на файле " + std::to_string(number + 1) + " из " +
         std::to_string(results_.size()) + "; готово " + std::to_string(Done());
}

}  // namespace ravelin::ui
