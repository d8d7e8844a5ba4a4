// The window's two commands on plain controls: the folder fields, the list, the counters, the
// bar and when the window takes input.
#include "ui/form_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/histories.h"
#include "support/plain_form.h"
#include "support/recording_observer.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <cerrno>

#include "platform/posix/system_calls.h"
#endif

namespace ravelin::ui {
namespace {

using Names = std::vector<std::string>;
using test::History;
using test::InListingOrder;
using test::NamesIn;
using test::TempDir;
using test::WriteBytes;
using TimePoint = std::chrono::steady_clock::time_point;

class FormCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    form.source = source.Path();
    form.destination = destination.Path();
  }
  void AddHistory(const std::string& suffix) {
    WriteBytes(source / ("D[i]Chat_hist_" + suffix), History(suffix));
  }
  // Runs the conversion with a clock that stands still, unless `step` moves it on each time it
  // is read; the text of the failure that ended the run ("" for none).
  std::string Run(std::chrono::milliseconds step = std::chrono::milliseconds(0)) {
    TimePoint now{};
    try {
      ConversionRun(form, [&] { return now += step; });
      return "";
    } catch (const Exception& e) {
      return e.Message();
    }
  }

  TempDir source;
  TempDir destination;
  test::PlainForm form;
};

TEST_F(FormCommandsTest, ListingNormalisesBothFieldsAndFindsHistoriesInAnyCase) {
  for (const char* name :
       {"D[i]Chat_hist_b.txt", "d[I]CHAT_hist_a.TXT", "Dichat_hist_x.txt", "notes.txt"}) {
    WriteBytes(source / name, "");
  }
  form.destination = "";
  Listing(form);
  EXPECT_EQ(form.source, FolderForNames(source.Path()));
  EXPECT_EQ(form.destination, FolderForNames(""));
  EXPECT_EQ(InListingOrder(form.files), (Names{"d[I]CHAT_hist_a.TXT", "D[i]Chat_hist_b.txt"}));
  EXPECT_EQ(form.found, "2");
}

// A wrong folder is told in the window's words, naming the folder, before the list is touched;
// a folder without histories once the list is empty.
TEST_F(FormCommandsTest, WrongFoldersAreToldBeforeAnyWork) {
  WriteBytes(source / "notes.txt", "");
  AddHistory("a.txt");
  struct Case {
    const char* name;
    std::string source;
    std::string destination;
    bool convert;  // the convert button, else the list button
    std::string text;
    std::string named;
    std::vector<std::string> files;  // the list afterwards
  };
  const std::string missing = source / "missing";
  const std::string file = source / "notes.txt";
  const std::string empty = destination.Path();
  const Case cases[] = {
      {"a missing source", missing, empty, false, "Откуда: нет такой папки", missing, {"stale"}},
      {"a source that is a file",
       file,
       empty,
       true,
       "Откуда: это файл, а не папка",
       file,
       {"stale"}},
      {"a missing destination",
       source.Path(),
       missing,
       true,
       "Куда: нет такой папки",
       missing,
       {"stale"}},
      {"a destination that is a file",
       source.Path(),
       file,
       true,
       "Куда: это файл, а не папка",
       file,
       {"stale"}},
      {"no histories",
       empty,
       empty,
       false,
       "Откуда: в папке нет историй DiChat (D[i]Chat_hist_*.txt).",
       empty,
       {}},
      {"no histories, converting",
       empty,
       source.Path(),
       true,
       "Откуда: в папке нет историй DiChat (D[i]Chat_hist_*.txt).",
       empty,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.files = {"stale"};
    form.source = c.source;
    form.destination = c.destination;
    try {
      c.convert ? ConversionRun(form) : Listing(form);
      ADD_FAILURE() << "no failure";
    } catch (const EFileError& e) {
      EXPECT_EQ(e.Message(), c.text);
      EXPECT_EQ(e.Path(), FolderForNames(c.named));
    }
    EXPECT_EQ(form.files, c.files);
  }
  EXPECT_EQ(NamesIn(destination.Path()), Names{});
}

// A path pasted with the quotes Explorer's "Copy as path" puts around it, or with stray spaces,
// names the folder all the same.
TEST_F(FormCommandsTest, QuotesAndSpacesAroundAFolderAreDropped) {
  AddHistory("a.txt");
  form.source = "  \"" + source.Path() + "\" ";
  form.destination = "\t" + destination.Path() + "  ";
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(form.source, FolderForNames(source.Path()));
  EXPECT_EQ(form.destination, FolderForNames(destination.Path()));
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt"}));
  EXPECT_EQ(TrimFolderText("\"C:\\a b\""), "C:\\a b");
  EXPECT_EQ(TrimFolderText("\""), "\"");
  EXPECT_EQ(TrimFolderText(" \" \" "), "");
}

TEST_F(FormCommandsTest, TheCountersAndTheBarFollowTheFiles) {
  for (const char* suffix : {"fox.txt", "owl.txt", "cat.txt"}) {
    AddHistory(suffix);
  }
  form.position = 3;  // left over from an earlier run: the bar starts empty all the same
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"cat.txt", "fox.txt", "owl.txt"}));
  EXPECT_EQ(form.found, "3");
  EXPECT_EQ(form.converted, "3");
  EXPECT_EQ(form.position, 3);
  EXPECT_EQ(form.maximum, 3);
  // With no time passing, the window takes input after the first file and the last only.
  EXPECT_EQ(form.events, (Names{"1/1/3", "3/3/3", "3/3/3"}));
}

TEST_F(FormCommandsTest, TheWindowTakesInputDuringAndBetweenFilesWhenItIsDue) {
  for (const char* suffix : {"fox.txt", "owl.txt", "cat.txt"}) {
    AddHistory(suffix);
  }
  // Time enough passes at every moment: when a file is open, after its block, after the file;
  // first while the outputs are looked at (the bar follows), then in the run.
  EXPECT_EQ(Run(std::chrono::seconds(1)), "");
  EXPECT_EQ(form.events,
            (Names{"0/0/3", "0/1/3", "0/1/3", "0/2/3", "0/2/3", "0/3/3", "0/0/3", "0/0/3", "1/1/3",
                   "1/1/3", "1/1/3", "2/2/3", "2/2/3", "2/2/3", "3/3/3", "3/3/3"}));
}

// A failed file that is not the last is shown in the failure box, which offers to go on: stop
// (its default) ends the run there, the counters at the files done, with nothing shown again;
// going on converts the rest, and the status line counts the failure.
TEST_F(FormCommandsTest, AFailedFileOffersToGoOn) {
  AddHistory("a.txt");
  AddHistory("c.txt");
  test::MakeFolder(source / "D[i]Chat_hist_b.txt");
  for (bool go_on : {false, true}) {
    SCOPED_TRACE(go_on ? "going on" : "stopping");
    form.go_on = go_on;
    form.failure_boxes.clear();
    test::Remove(destination / "a.txt");
    test::Remove(destination / "c.txt");
    EXPECT_EQ(Run(), "");
    ASSERT_EQ(form.failure_boxes.size(), 1u);
    EXPECT_EQ(form.failure_boxes[0],
              "File access denied.\n" + FolderForNames(source.Path()) +
                  "D[i]Chat_hist_b.txt\n\nПродолжить со следующей истории или остановить "
                  "преобразование?");
    EXPECT_EQ(form.maximum, 3);
    EXPECT_EQ(form.found, "3");
    if (go_on) {
      EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt", "c.txt"}));
      EXPECT_EQ(form.converted, "2");
      EXPECT_EQ(form.position, 3);
      EXPECT_EQ(form.status, "Готово: 2 из 3, ошибок: 1; новых 2");
    } else {
      EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt"}));
      EXPECT_EQ(form.converted, "1");
      EXPECT_EQ(form.position, 1);
      EXPECT_EQ(form.status, "Остановлено на файле 2 из 3; готово 1");
    }
  }
}

// The last file's failure has nothing to go on to: it ends the run and is raised, as before.
TEST_F(FormCommandsTest, TheLastFilesFailureIsRaised) {
  AddHistory("a.txt");
  test::MakeFolder(source / "D[i]Chat_hist_b.txt");
  EXPECT_EQ(Run(), "File access denied");
  EXPECT_TRUE(form.failure_boxes.empty());
  EXPECT_EQ(form.converted, "1");
  EXPECT_EQ(form.status, "Остановлено на файле 2 из 2; готово 1");
}

// While a run goes on the fields take no input, and whatever they come to hold, every output
// goes into the folder they showed when the run began.
TEST_F(FormCommandsTest, TheFoldersAreFixedForTheRun) {
  AddHistory("a.txt");
  AddHistory("b.txt");
  TempDir other;
  std::vector<bool> editable;
  form.on_events = [&] {
    editable.push_back(form.folders_editable);
    form.destination = other / "x_";
    form.source = other.Path();
  };
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt", "b.txt"}));
  EXPECT_EQ(NamesIn(other.Path()), Names{});
  ASSERT_FALSE(editable.empty());
  EXPECT_EQ(editable, std::vector<bool>(editable.size(), false));
  EXPECT_TRUE(form.folders_editable);
}

TEST_F(FormCommandsTest, AShortenedListEndsTheRunWithItsIndex) {
  AddHistory("a.txt");
  AddHistory("b.txt");
  form.on_events = [this] { form.files.clear(); };
  EXPECT_EQ(Run(), "List index out of bounds (1)");
  EXPECT_EQ(form.converted, "1");
}

// ---- Existing outputs: the look before the run, the question and the status bar ----

// Messages of a DiChat history, and what QIP holds of them: the history's two, converted, and
// one written in QIP itself between them, which no history holds.
const std::string kFoxHello = "--->>>---\r\n#Fox%%24.12.2007 18:05:33%%\r\nHello!\r\n";
const std::string kMeHi = "---<<<---\r\n#Me%%24.12.2007 18:06:10%%\r\nHi\r\n";
const std::string kQipHello = test::Converted("Fox");
const std::string kQipHi =
    "--------------------------------------<-\r\nMe (18:06:10 24/12/2007)\r\nHi\r\n";
const std::string kQipOwn =
    "--------------------------------------<-\r\nMe (18:05:40 24/12/2007)\r\nwritten in QIP\r\n";
const std::string kQipOwnLater =
    "--------------------------------------<-\r\nMe (18:07:00 24/12/2007)\r\nand again\r\n";
const std::string kNotes = "notes\r\n";

// How a run that replaces outputs tells four of them, one new and one of the same bytes as its
// conversion, which is left alone as unchanged.
constexpr char kThreeReplaced[] = "Готово: 4 из 4; новых 1, заменено 2, 1 без изменений";

class ExistingOutputsTest : public FormCommandsTest {
 protected:
  // D[i]Chat_hist_<name>.txt holding both messages, and when `existing` is given, <name>.txt
  // in the destination holding it.
  void AddFile(const std::string& name, const char* existing) {
    WriteBytes(source / ("D[i]Chat_hist_" + name + ".txt"),
               test::kLeadingLines + kFoxHello + kMeHi);
    if (existing != nullptr) {
      WriteBytes(destination / (name + ".txt"), existing);
    }
  }
  std::string Output(const std::string& name) {
    return test::ReadBytes(destination / (name + ".txt"));
  }
  // The lines of the question that count what would be lost.
  static std::string CountLines(const std::string& question) {
    const std::size_t first = question.find('\n') + 1;
    return question.substr(first, question.find("\n\n") + 1 - first);
  }
};

TEST(LossQuestion, SaysWhatIsAtStakeAndWhatEachButtonDoes) {
  EXPECT_EQ(LossQuestion(2, 3, 1),
            "Некоторые файлы в папке «Куда» уже есть, и замена их потеряет данные:\n"
            "— 2 файла: 3 сообщения, которых нет в преобразуемых историях;\n"
            "— 1 файл не является историей QIP: объединить с ним нельзя;\n"
            "\n"
            "«Объединить» — сохранить всё: добавить в эти файлы сообщения историй, по времени.\n"
            "«Заменить» — записать истории вместо этих файлов; их сообщения пропадут.\n"
            "«Отмена» — ничего не записывать.");
}

// Each answer to the question, over a folder with one output of every kind: QIP's own message
// interleaved (replacing it loses that one), the conversion of a shorter copy (loses nothing),
// exactly the conversion, and none.
TEST_F(ExistingOutputsTest, EachAnswerDoesWhatItSays) {
  const std::string lossy = kQipHello + kQipOwn;
  struct Case {
    FormControls::LossAnswer answer;
    std::string lossy_after;    // own.txt
    std::string shorter_after;  // shorter.txt
    bool new_written;           // new.txt
    std::string converted;
    std::string status;
  };
  const Case cases[] = {
      {FormControls::LossAnswer::kMerge, kQipHello + kQipOwn + kQipHi, kQipHello + kQipHi, true,
       "4", "Готово: 4 из 4; новых 1, объединено 2 (+2 сообщения), 1 без изменений"},
      {FormControls::LossAnswer::kReplace, kQipHello + kQipHi, kQipHello + kQipHi, true, "4",
       kThreeReplaced},
      {FormControls::LossAnswer::kCancel, lossy, kQipHello, false, "0",
       "Отменено: ничего не записано"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    TempDir fresh;
    form = test::PlainForm();
    form.source = source.Path();
    form.destination = fresh.Path();
    WriteBytes(fresh / "own.txt", lossy);
    WriteBytes(fresh / "shorter.txt", kQipHello);
    WriteBytes(fresh / "same.txt", kQipHello + kQipHi);
    for (const char* name : {"own", "shorter", "same", "new"}) {
      WriteBytes(source / ("D[i]Chat_hist_" + std::string(name) + ".txt"),
                 test::kLeadingLines + kFoxHello + kMeHi);
    }
    form.answer = c.answer;
    EXPECT_EQ(Run(), "");
    ASSERT_EQ(form.questions.size(), 1u);
    EXPECT_EQ(form.questions.front(), LossQuestion(1, 1, 0));
    EXPECT_EQ(test::ReadBytes(fresh / "own.txt"), c.lossy_after);
    EXPECT_EQ(test::ReadBytes(fresh / "shorter.txt"), c.shorter_after);
    EXPECT_EQ(test::ReadBytes(fresh / "same.txt"), kQipHello + kQipHi);
    EXPECT_EQ(test::Exists(fresh / "new.txt"), c.new_written);
    if (c.new_written) {
      EXPECT_EQ(test::ReadBytes(fresh / "new.txt"), kQipHello + kQipHi);
    }
    EXPECT_EQ(form.converted, c.converted);
    EXPECT_EQ(form.position, c.new_written ? 4 : 0);
    EXPECT_EQ(form.status, c.status);
  }
}

// The question counts the files and the messages at stake, and the files that are no QIP
// histories apart.
TEST_F(ExistingOutputsTest, TheQuestionCountsWhatWouldBeLost) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> existing;  // output name, its bytes
    std::string lines;
  };
  const Case cases[] = {
      {{{"a", kQipHello + kQipOwn}},
       "— 1 файл: 1 сообщение, которых нет в преобразуемых историях;\n"},
      {{{"a", kQipHello + kQipOwn}, {"b", kQipHello + kQipOwn + kQipHi + kQipOwnLater}},
       "— 2 файла: 3 сообщения, которых нет в преобразуемых историях;\n"},
      {{{"a", kNotes}}, "— 1 файл не является историей QIP: объединить с ним нельзя;\n"},
      {{{"a", kNotes}, {"b", kQipHello + kQipOwn}, {"c", "x"}, {"d", kQipHi}},
       "— 1 файл: 1 сообщение, которых нет в преобразуемых историях;\n"
       "— 2 файла не являются историями QIP: объединить с ними нельзя;\n"},
      {{{"a", kQipOwn}, {"b", kQipOwn}, {"c", kQipOwn}, {"d", kQipOwn}, {"e", kQipOwn}},
       "— 5 файлов: 5 сообщений, которых нет в преобразуемых историях;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TempDir from;
    TempDir to;
    form = test::PlainForm();
    form.source = from.Path();
    form.destination = to.Path();
    for (const auto& [name, bytes] : c.existing) {
      WriteBytes(from / ("D[i]Chat_hist_" + name + ".txt"),
                 test::kLeadingLines + kFoxHello + kMeHi);
      WriteBytes(to / (name + ".txt"), bytes);
    }
    EXPECT_EQ(Run(), "");
    ASSERT_EQ(form.questions.size(), 1u);
    EXPECT_EQ(CountLines(form.questions.front()), c.lines);
    EXPECT_EQ(form.status, "Отменено: ничего не записано");
    for (const auto& [name, bytes] : c.existing) {
      EXPECT_EQ(test::ReadBytes(to / (name + ".txt")), bytes) << name;
    }
  }
}

// Outputs whose replacement loses nothing are replaced without a word, as the original did:
// an earlier conversion of a shorter copy, the same conversion, an empty file.
TEST_F(ExistingOutputsTest, NothingToLoseAsksNothing) {
  AddFile("shorter", kQipHello.c_str());
  AddFile("same", (kQipHello + kQipHi).c_str());
  AddFile("empty", "");
  AddFile("new", nullptr);
  form.answer = FormControls::LossAnswer::kMerge;  // would show, were anything asked
  EXPECT_EQ(Run(), "");
  EXPECT_TRUE(form.questions.empty());
  for (const char* name : {"shorter", "same", "empty", "new"}) {
    EXPECT_EQ(Output(name), kQipHello + kQipHi) << name;
  }
  EXPECT_EQ(form.converted, "4");
  EXPECT_EQ(form.status, kThreeReplaced);
}

// A close request while the outputs are looked at ends the command there: nothing is asked
// and nothing written, whatever the folder holds.
TEST_F(ExistingOutputsTest, ACloseDuringTheLookWritesNothing) {
  const std::string lossy = kQipHello + kQipOwn;
  for (const char* existing :
       {static_cast<const char*>(nullptr), kQipHello.c_str(), lossy.c_str()}) {
    SCOPED_TRACE(existing == nullptr ? "none" : existing);
    TempDir from;
    TempDir to;
    form = test::PlainForm();
    form.source = from.Path();
    form.destination = to.Path();
    form.answer = FormControls::LossAnswer::kReplace;
    for (const char* name : {"a", "b", "c"}) {
      WriteBytes(from / ("D[i]Chat_hist_" + std::string(name) + ".txt"),
                 test::kLeadingLines + kFoxHello + kMeHi);
    }
    if (existing != nullptr) {
      WriteBytes(to / "b.txt", existing);
    }
    form.on_events = [this] { form.close_requested = true; };  // as the first events are handled
    EXPECT_EQ(Run(std::chrono::seconds(1)), "");
    EXPECT_TRUE(form.questions.empty());
    EXPECT_EQ(NamesIn(to.Path()), existing != nullptr ? Names{"b.txt"} : Names{});
    if (existing != nullptr) {
      EXPECT_EQ(test::ReadBytes(to / "b.txt"), existing);
    }
    EXPECT_EQ(form.converted, "0");
    EXPECT_EQ(form.position, 0);
    EXPECT_EQ(form.status, "Закрыто до начала: ничего не записано");
  }
}

// What appears in an output between the look and its turn in the run is not lost: that file
// fails, and the status bar tells where the run stopped.
TEST_F(ExistingOutputsTest, AnOutputThatGainsMessagesDuringTheRunIsKept) {
  AddFile("a", nullptr);
  AddFile("b", kQipHello.c_str());
  form.on_events = [this] {
    if (form.converted == "1") {
      WriteBytes(destination / "b.txt", kQipHello + kQipOwn);  // QIP wrote meanwhile
    }
  };
  EXPECT_EQ(Run(), "not replaced: it holds 1 message that the history lacks");
  EXPECT_TRUE(form.questions.empty());
  EXPECT_EQ(Output("a"), kQipHello + kQipHi);
  EXPECT_EQ(Output("b"), kQipHello + kQipOwn);
  EXPECT_EQ(form.converted, "1");
  EXPECT_EQ(form.status, "Остановлено на файле 2 из 2; готово 1");
}

#ifndef _WIN32  // the failing flush is injected into the POSIX calls
// Outputs that replace files wait for one flush together; when it fails, the counters go back
// to the first of them, which the failure names.
TEST_F(FormCommandsTest, AFailedBatchTakesItsFilesBackFromTheCounters) {
  AddHistory("a.txt");
  AddHistory("b.txt");
  WriteBytes(destination / "a.txt", "old a");
  WriteBytes(destination / "b.txt", "old b");
  form.answer = FormControls::LossAnswer::kReplace;  // they are no QIP histories
  form.go_on = false;
  const platform::SystemCalls saved = platform::Calls();
  platform::Calls().syncfs = [](int) { return errno = EIO, -1; };
  const std::string text = Run();
  platform::Calls() = saved;
  EXPECT_EQ(text, "");  // shown in the failure box, where the user stopped
  ASSERT_EQ(form.failure_boxes.size(), 1u);
  EXPECT_EQ(form.failure_boxes[0].substr(0, 13), "I/O error 5.\n");
  EXPECT_EQ(form.converted, "0");
  EXPECT_EQ(form.position, 0);
  EXPECT_EQ(form.status, "Остановлено на файле 1 из 2; готово 0");
  EXPECT_EQ(test::ReadBytes(destination / "a.txt"), "old a");
}
#endif

}  // namespace
}  // namespace ravelin::ui
