// The engine: listing a folder, converting one history, and a run over a list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/errors.h"
#include "convert/engine.h"
#include "platform/files.h"
#include "support/histories.h"
#include "support/recording_observer.h"
#include "support/temp_dir.h"

namespace ravelin {
namespace {

using Names = std::vector<std::string>;
using test::Converted;
using test::Exists;
using test::FolderOf;
using test::History;
using test::InListingOrder;
using test::NamesIn;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Gives each test its own source and destination folders and an observer that records what the run
// reports. A history's bytes are made from its suffix, so Converted(suffix) is the output to
// expect.
class RunTest : public testing::Test {
 protected:
  void AddHistory(const std::string& suffix) {
    WriteBytes(source / ("D[i]Chat_hist_" + suffix), History(suffix));
  }
  // Gives the message of the failure that ended the run, or an empty string when it reached the
  // end of the list, even if the observer let it go on past failed files.
  std::string Run() { return test::ConvertFolder(source.Path(), destination.Path(), observer, {}); }
  Names Listed() const { return InListingOrder(ListHistories(FolderOf(source.Path()))); }

  TempDir source;
  TempDir destination;
  test::RecordingObserver observer;
};

TEST_F(RunTest, ListsHistoriesInAnyCaseAndNothingElse) {
  // The brackets belong to the name: "Dichat_hist_x.txt" is what a pattern would match if it read
  // [i] as a set of characters, and it must not be listed.
  for (const char* name : {"D[i]Chat_hist_b.txt", "d[I]CHAT_hist_a.TXT", "Dichat_hist_x.txt",
                           "D_i_Chat_hist_x.txt", "notes.txt"}) {
    WriteBytes(source / name, "");
  }
  EXPECT_EQ(Listed(), (Names{"d[I]CHAT_hist_a.TXT", "D[i]Chat_hist_b.txt"}));
  // A missing folder counts as one without histories, not as an error.
  EXPECT_TRUE(ListHistories(FolderOf(source / "missing")).empty());
}

TEST_F(RunTest, ConvertsEveryFileAndTellsEachOne) {
  for (const char* suffix : {"fox.txt", "owl.txt", "cat.txt"}) {
    AddHistory(suffix);
  }
  WriteBytes(destination / "fox.txt", Converted("fox.txt"));
  WriteBytes(destination / "owl.txt", "");  // replaced: it holds nothing to lose
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"cat.txt", "fox.txt", "owl.txt"}));
  for (const char* suffix : {"fox.txt", "owl.txt", "cat.txt"}) {
    EXPECT_EQ(ReadBytes(destination / suffix), Converted(suffix));
  }
  EXPECT_EQ(observer.finished, 3);
  EXPECT_TRUE(observer.failures.empty());
  // In listing order: cat, fox, owl.
  const std::string size = std::to_string(History("cat.txt").size());
  // cat.txt had no output, fox.txt already held the same bytes and owl.txt was empty. The
  // unchanged file still counts as finished.
  EXPECT_EQ(observer.changes,
            (std::vector<OutputChange>{OutputChange::kNew, OutputChange::kUnchanged,
                                       OutputChange::kReplaced}));
  // An entry is the file's number, then the bytes done of its total. The first file is told at its
  // start and again when all its bytes are through.
  EXPECT_EQ(observer.progress.front(), "0:0/" + size);
  EXPECT_EQ(observer.progress[1], "0:" + size + "/" + size);
}

TEST_F(RunTest, AnEmptyListConvertsNothing) {
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(observer.finished, 0);
  EXPECT_TRUE(NamesIn(destination.Path()).empty());
}

TEST_F(RunTest, NamesOutputsWithoutThePrefixKeepingTheirCase) {
  // With nothing between the prefix and the extension, the output is named by the extension alone.
  WriteBytes(source / "D[i]Chat_hist_.txt", History("x"));
  WriteBytes(source / "d[I]CHAT_hist_Contact.TXT", History("y"));
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(NamesIn(destination.Path()), (Names{".txt", "Contact.TXT"}));
  EXPECT_EQ(ReadBytes(destination / ".txt"), Converted("x"));
}

// A folder ends with the separator that names are joined to, once: the one it uses last on
// Windows, a slash elsewhere, where a backslash typed by the user separates folders too.
TEST(FolderForNames, EndsAFolderWithItsSeparatorOnce) {
  struct Case {
    std::string given;
    std::string windows;
    std::string elsewhere;
  };
  // An empty folder becomes the separator alone. On Windows "C:/Users\\me" ends with a backslash,
  // the separator used last, though a slash comes first, and "out", which has none, gets a
  // backslash too.
  const Case cases[] = {
      {"", "\\", "/"},
      {"C:\\out", "C:\\out\\", "C:\\out/"},
      {"C:\\out\\", "C:\\out\\", "C:\\out\\"},
      {"C:\\out/", "C:\\out/", "C:\\out/"},
      {"C:/Users\\me", "C:/Users\\me\\", "C:/Users\\me/"},
      {"/home/me/hist", "/home/me/hist/", "/home/me/hist/"},
      {"out", "out\\", "out/"},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(FolderForNames(c.given), c.windows) << c.given;
#else
    EXPECT_EQ(FolderForNames(c.given), c.elsewhere) << c.given;
#endif
  }
}

TEST_F(RunTest, StopsAtAFolderNamedLikeAHistoryFile) {
  for (const char* suffix : {"a.txt", "b.txt", "d.txt", "e.txt"}) {
    AddHistory(suffix);
  }
  test::MakeFolder(source / "D[i]Chat_hist_c.txt");
  EXPECT_EQ(Run(), "File access denied");
  // Every file listed before the folder is converted, none after it.
  const Names listed = Listed();
  // The folder's index is also the number of files listed before it. It is worked out from the
  // listing, since only systems other than Windows are held to index 2.
  const auto at = std::find(listed.begin(), listed.end(), "D[i]Chat_hist_c.txt") - listed.begin();
  Names before;
  for (auto i = 0; i < at; ++i) {
    before.push_back(OutputName(listed[static_cast<std::size_t>(i)]));
  }
  std::sort(before.begin(), before.end());
  EXPECT_EQ(NamesIn(destination.Path()), before);
  // The file that ends the run is not counted as finished, unlike a failed one that the run goes
  // on from.
  EXPECT_EQ(observer.finished, at);
#ifndef _WIN32
  EXPECT_EQ(at, 2);  // in listing order
#endif
}

TEST_F(RunTest, AMissingDestinationFolderIsNotCreated) {
  AddHistory("a.txt");
  EXPECT_EQ(test::ConvertFolder(source.Path(), destination / "missing", observer),
            "Invalid filename");
  EXPECT_FALSE(Exists(destination / "missing"));
  EXPECT_EQ(observer.finished, 0);
}

TEST_F(RunTest, AReadOnlyOutputIsRefusedAndKept) {
  AddHistory("a.txt");
  WriteBytes(destination / "a.txt", "precious");
  test::MakeReadOnly(destination / "a.txt");
  EXPECT_EQ(Run(), "File access denied");
  EXPECT_EQ(ReadBytes(destination / "a.txt"), "precious");
  // No partly written file may stay beside the refused output.
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt"}));
}

TEST_F(RunTest, ASourceRemovedAfterTheListingIsNotFound) {
  AddHistory("a.txt");
  AddHistory("b.txt");
  // Removes b.txt once the first file is done. The list was made before that, so the run still
  // comes to b.txt and fails there.
  observer.after_file = [this](int) { test::Remove(source / "D[i]Chat_hist_b.txt"); };
  EXPECT_EQ(Run(), "File not found");
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt"}));
  EXPECT_EQ(observer.finished, 1);
}

TEST_F(RunTest, GoesOnAfterAFailureWhenTheObserverSaysSo) {
  AddHistory("a.txt");
  test::MakeFolder(source / "D[i]Chat_hist_b.txt");
  AddHistory("c.txt");
  WriteBytes(destination / "d.txt", "kept");
  test::MakeReadOnly(destination / "d.txt");
  AddHistory("d.txt");
  observer.go_on = true;
  EXPECT_EQ(Run(), "");
  // Each failure with the number of its file in the list and the path as the run built it.
  const Names listed = Listed();
  auto number_of = [&](const std::string& name) {
    return std::to_string(std::find(listed.begin(), listed.end(), name) - listed.begin());
  };
  // The b history fails on its source, a folder, and is reported with the source path; d fails on
  // its read-only output and is reported with the destination path.
  EXPECT_EQ(observer.failures,
            (Names{number_of("D[i]Chat_hist_b.txt") + ":File access denied:" + source.Path() +
                       "\\D[i]Chat_hist_b.txt",
                   number_of("D[i]Chat_hist_d.txt") + ":File access denied:" + destination.Path() +
                       "\\d.txt"}));
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt", "c.txt", "d.txt"}));
  EXPECT_EQ(ReadBytes(destination / "d.txt"), "kept");
  EXPECT_EQ(observer.finished, 4);  // failed files count as finished
  // Only a and c have a change to tell; the two failures give none.
  EXPECT_EQ(observer.changes.size(), 2u);
}

TEST_F(RunTest, TheFirstFailureEndsTheRunByDefault) {
  AddHistory("a.txt");
  test::MakeFolder(source / "D[i]Chat_hist_b.txt");
  AddHistory("c.txt");
  EXPECT_EQ(Run(), "File access denied");
  // The observer is told of the failure even when the run ends with it, and c.txt is never
  // reached.
  EXPECT_EQ(observer.failures,
            (Names{"1:File access denied:" + source.Path() + "\\D[i]Chat_hist_b.txt"}));
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt"}));
}

#ifndef _WIN32  // Windows allows no backslash in a name
TEST_F(RunTest, ANameHoldingABackslashIsNeverFollowed) {
  // If the backslash were taken for a separator, the odd history's path would lead into this
  // folder and the "inner" bytes would be converted. The folder itself is not listed, as its name
  // lacks ".txt", so one name is left.
  test::MakeFolder(source / "D[i]Chat_hist_");
  WriteBytes(source / "D[i]Chat_hist_/x.txt", History("inner"));
  WriteBytes(source / "D[i]Chat_hist_\\x.txt", History("odd"));
  EXPECT_EQ(Run(), "Invalid filename");
  EXPECT_EQ(Listed().size(), 1u);
  EXPECT_TRUE(NamesIn(destination.Path()).empty());
}
#endif

TEST_F(RunTest, TheSameFolderTwiceConvertsBesideTheHistories) {
  AddHistory("a.txt");
  EXPECT_EQ(test::ConvertFolder(source.Path(), source.Path(), observer), "");
  // The first run's a.txt lacks the prefix, so the second run does not take it for a history and
  // convert it again.
  EXPECT_EQ(test::ConvertFolder(source.Path(), source.Path(), observer), "");
  EXPECT_EQ(NamesIn(source.Path()), (Names{"D[i]Chat_hist_a.txt", "a.txt"}));
  EXPECT_EQ(ReadBytes(source / "a.txt"), Converted("a.txt"));
}

TEST_F(RunTest, ConvertsHiddenReadOnlyAndOddlyNamedHistories) {
  const std::string cp1251_name = "D[i]Chat_hist_\xC8\xE2\xE0\xED.txt";
  WriteBytes(source / cp1251_name, History("ivan"));
  AddHistory("ro.txt");
  // A history only has to be read, so being read-only must not stop the run.
  test::MakeReadOnly(source / "D[i]Chat_hist_ro.txt");
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(ReadBytes(destination / "\xC8\xE2\xE0\xED.txt"), Converted("ivan"));
  EXPECT_EQ(ReadBytes(destination / "ro.txt"), Converted("ro.txt"));
}

// One history on its own: new, replacing, and left alone when unchanged; never onto itself.
TEST(ConvertHistory, TellsWhatItDidToTheOutput) {
  TempDir dir;
  WriteBytes(dir / "D[i]Chat_hist_a.txt", History("a"));
  const std::string history = dir / "D[i]Chat_hist_a.txt";
  EXPECT_EQ(ConvertHistory(history, dir / "a.txt"), OutputChange::kNew);
  EXPECT_EQ(ReadBytes(dir / "a.txt"), Converted("a"));
  EXPECT_EQ(ConvertHistory(history, dir / "a.txt"), OutputChange::kUnchanged);
  WriteBytes(dir / "a.txt", "");
  EXPECT_EQ(ConvertHistory(history, dir / "a.txt"), OutputChange::kReplaced);
  EXPECT_EQ(ReadBytes(dir / "a.txt"), Converted("a"));
  try {
    ConvertHistory(history, history);
    // ADD_FAILURE records the failure and goes on, so the check that the history kept its bytes
    // still runs.
    ADD_FAILURE() << "a history replaced by its own conversion";
  } catch (const EInOutError& e) {
#ifndef _WIN32  // Windows refuses it earlier: the history is open for reading (I/O error 32)
    EXPECT_EQ(e.Message(), "File access denied");
#endif
  }
  EXPECT_EQ(ReadBytes(history), History("a"));
}

// An output equal to the file of its name leaves that file alone on every system: the same file,
// with its times, and nothing left beside it. One that differs replaces it.
TEST(ConvertHistory, LeavesAnUnchangedOutputAlone) {
  TempDir dir;
  const std::string history = dir / "D[i]Chat_hist_a.txt";
  const std::string output = dir / "a.txt";
  WriteBytes(history, History("a"));
  for (const std::string& old : {Converted("a"), Converted("a") + "x"}) {
    const bool equal = old == Converted("a");
    SCOPED_TRACE(equal ? "equal" : "one byte more");
    WriteBytes(output, old);
    // Written long ago, so that a file put in its place now shows other times.
    std::filesystem::last_write_time(
        output, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    // Taken after the file is written and dated back, so that the comparisons below see only what
    // the conversion does.
    const auto identity = platform::IdentityOf(output);
    const auto written = std::filesystem::last_write_time(output);
    // Replacement is allowed in both rounds, so the equal output is left alone because its bytes
    // match and not for want of permission.
    EXPECT_EQ(ConvertHistory(history, output, nullptr, {.replace = true}),
              equal ? OutputChange::kUnchanged : OutputChange::kReplaced);
    EXPECT_EQ(ReadBytes(output), Converted("a"));
    // A replaced output is another file under the same name, not the old one rewritten, so its
    // identity must change.
    EXPECT_EQ(platform::IdentityOf(output) == identity, equal);
    EXPECT_EQ(std::filesystem::last_write_time(output) == written, equal);
    EXPECT_EQ(NamesIn(dir.Path()), (Names{"D[i]Chat_hist_a.txt", "a.txt"}));
  }
}

}  // namespace
}  // namespace ravelin
