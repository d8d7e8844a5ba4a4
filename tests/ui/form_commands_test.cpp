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

TEST_F(FormCommandsTest, ListingOfAMissingFolderIsEmptyWithoutAFailure) {
  form.files = {"stale"};
  form.source = source / "missing";
  Listing(form);
  EXPECT_TRUE(form.files.empty());
  EXPECT_EQ(form.found, "0");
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

TEST_F(FormCommandsTest, AnEmptyListConvertsNothing) {
  form.position = 7;
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(form.converted, "0");
  EXPECT_EQ(form.events, (Names{"0/0/0"}));
  EXPECT_TRUE(NamesIn(destination.Path()).empty());
}

TEST_F(FormCommandsTest, AFailureLeavesTheCountersAtTheFilesFinished) {
  AddHistory("a.txt");
  AddHistory("c.txt");
  test::MakeFolder(source / "D[i]Chat_hist_b.txt");
  EXPECT_EQ(Run(), "File access denied");
  EXPECT_EQ(form.converted, "1");
  EXPECT_EQ(form.position, 1);
  EXPECT_EQ(form.maximum, 3);
  EXPECT_EQ(form.found, "3");
}

TEST_F(FormCommandsTest, ReadsTheFoldersAnewForEveryFile) {
  AddHistory("a.txt");
  AddHistory("b.txt");
  TempDir other;
  // Typed during the run, without a backslash: the next name is appended directly.
  form.on_events = [&] { form.destination = other / "x_"; };
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt"}));
  EXPECT_EQ(NamesIn(other.Path()), (Names{"x_b.txt"}));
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
  const platform::SystemCalls saved = platform::Calls();
  platform::Calls().syncfs = [](int) { return errno = EIO, -1; };
  const std::string text = Run();
  platform::Calls() = saved;
  EXPECT_EQ(text, "I/O error 5");
  EXPECT_EQ(form.converted, "0");
  EXPECT_EQ(form.position, 0);
  EXPECT_EQ(test::ReadBytes(destination / "a.txt"), "old a");
}
#endif

}  // namespace
}  // namespace ravelin::ui
