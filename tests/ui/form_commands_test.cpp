// The window's two commands on plain controls: the folder fields, the list, the counters, the
// bar and when the window takes input.
#include "ui/form_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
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
  EXPECT_EQ(form.source, NormalizeFolder(source.Path()));
  EXPECT_EQ(form.destination, NormalizeFolder(""));
  EXPECT_EQ(InListingOrder(form.files), (Names{"d[I]CHAT_hist_a.TXT", "D[i]Chat_hist_b.txt"}));
  EXPECT_EQ(form.found, "2");
}

// Each field ends with the separator that names are appended to, once: a backslash on Windows,
// as the original window did (only a backslash counts there), a slash elsewhere, where a
// backslash typed by the user separates folders too.
TEST(NormalizeFolder, EndsAFieldWithItsSeparatorOnce) {
  struct Case {
    std::string text;
    std::string windows;
    std::string elsewhere;
  };
  const Case cases[] = {
      {"", "\\", "/"},
      {"C:\\out", "C:\\out\\", "C:\\out/"},
      {"C:\\out\\", "C:\\out\\", "C:\\out\\"},
      {"C:\\out/", "C:\\out/\\", "C:\\out/"},
      {"/home/me/hist", "/home/me/hist\\", "/home/me/hist/"},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(NormalizeFolder(c.text), c.windows) << c.text;
#else
    EXPECT_EQ(NormalizeFolder(c.text), c.elsewhere) << c.text;
#endif
  }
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
       "Откуда: в папке нет историй DiChat (D[i]Chat_hist_*.txt)",
       empty,
       {}},
      {"no histories, converting",
       empty,
       source.Path(),
       true,
       "Откуда: в папке нет историй DiChat (D[i]Chat_hist_*.txt)",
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
      EXPECT_EQ(e.Path(), NormalizeFolder(c.named));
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
  EXPECT_EQ(form.source, NormalizeFolder(source.Path()));
  EXPECT_EQ(form.destination, NormalizeFolder(destination.Path()));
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
              "File access denied.\n" + NormalizeFolder(source.Path()) +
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
