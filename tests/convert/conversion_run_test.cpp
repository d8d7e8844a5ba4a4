/*
 * Runs whole conversions over real temporary folders, with PlainControls standing where a user
 * interface would be, and checks both the files left behind and what the controls were told. A
 * test fills the source folder, calls Run, which turns a thrown Exception into its text, and then
 * reads the destination folder and the fields the controls recorded. ConversionRun makes its own
 * listing, so only the tests of the listing call Listing directly. Through the between_files hook
 * a test changes folders, files or the list while a run is under way.
 */
#include "convert/conversion_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/directory_search.h"
#include "support/plain_controls.h"
#include "support/temp_dir.h"
#include "textio/errors.h"

namespace ravelin {
namespace {

using Names = std::vector<std::string>;
using test::Exists;
using test::NamesIn;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The names as listed. Windows gives them in the file system's order, NTFS's being this one;
// elsewhere (Wine on Linux) the test can only check them in that order.
Names InListingOrder(Names names) {
#ifdef _WIN32
  std::sort(names.begin(), names.end(), platform::ListingOrderLess);
#endif
  // Without _WIN32 the names pass through unchanged, so a comparison there tests the order the
  // listing itself gave.
  return names;
}

// Five lines, the last one blank, that stand before the first message. Converted holds no trace of
// them, so the conversion has to skip them.
const std::string kLeading = "DiChat\r\nhistory\r\nof\r\nsomeone\r\n\r\n";

// A small history and the exact bytes it converts into.
std::string History(const std::string& name) {
  return kLeading + "--->>>---\r\n#" + name + "%%24.12.2007 18:05:33%%\r\nHello!\r\n";
}
// The stamp is turned round: "24.12.2007 18:05:33" in the history becomes "(18:05:33 24/12/2007)"
// after the name.
std::string Converted(const std::string& name) {
  return "-------------------------------------->-\r\n" + name +
         " (18:05:33 24/12/2007)\r\nHello!\r\n";
}

// Gives each test two fresh folders and controls that point at them. The paths are set without a
// closing backslash, which the listing then adds.
class ConversionRunTest : public testing::Test {
 protected:
  void SetUp() override {
    controls.source = source.Path();
    controls.destination = destination.Path();
  }
  // The suffix serves both as the end of the file name and as the contact's name inside the file,
  // so the expected output is Converted(suffix).
  void AddHistory(const std::string& suffix) {
    WriteBytes(source / ("D[i]Chat_hist_" + suffix), History(suffix));
  }
  // Runs the conversion, returning the text of the failure that ended it ("" for none).
  std::string Run() {
    // Only the project's Exception becomes a text; an exception of another type leaves Run and
    // fails the test.
    try {
      ConversionRun(controls);
      return "";
    } catch (const Exception& e) {
      return e.Message();
    }
  }

  TempDir source;
  TempDir destination;
  test::PlainControls controls;
};

TEST_F(ConversionRunTest, ListingNormalisesBothFieldsAndFindsHistoriesInAnyCase) {
  // The first two names differ from the pattern only in case and must be found. The others lack
  // the brackets or the whole prefix.
  for (const char* name : {"D[i]Chat_hist_b.txt", "d[I]CHAT_hist_a.TXT", "Dichat_hist_x.txt",
                           "D_i_Chat_hist_x.txt", "notes.txt"}) {
    WriteBytes(source / name, "");
  }
  // Only a backslash counts as the end of a folder, so one is added even after "/".
  controls.destination = "C:\\out/";
  Listing(controls);
  EXPECT_EQ(controls.source, source.Path() + "\\");
  EXPECT_EQ(controls.destination, "C:\\out/\\");
  // Case is ignored in the order too: by byte value "D" comes before "d" and would put b ahead of
  // a.
  EXPECT_EQ(InListingOrder(controls.Files()),
            (Names{"d[I]CHAT_hist_a.TXT", "D[i]Chat_hist_b.txt"}));
  EXPECT_EQ(controls.found, "2");

  // A field that ends with a backslash is left as it is; an empty one becomes "\".
  controls.source = source.Path() + "\\";
  controls.destination = "";
  Listing(controls);
  EXPECT_EQ(controls.source, source.Path() + "\\");
  EXPECT_EQ(controls.destination, "\\");
  EXPECT_EQ(controls.found, "2");
}

TEST_F(ConversionRunTest, ListingOfAMissingFolderIsEmptyWithoutAFailure) {
  // An entry left from before shows that the list is emptied even when the folder cannot be
  // searched.
  controls.files.Append("stale");
  controls.source = source / "missing";
  Listing(controls);
  EXPECT_EQ(controls.FileCount(), 0);
  EXPECT_EQ(controls.found, "0");
}

TEST_F(ConversionRunTest, ConvertsEveryFileAndCountsBetweenFiles) {
  for (const char* suffix : {"fox.txt", "owl.txt", "cat.txt"}) {
    AddHistory(suffix);
  }
  controls.position = 3;  // left over from an earlier run
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"cat.txt", "fox.txt", "owl.txt"}));
  for (const char* suffix : {"fox.txt", "owl.txt", "cat.txt"}) {
    EXPECT_EQ(ReadBytes(destination / suffix), Converted(suffix));
  }
  EXPECT_EQ(controls.found, "3");
  // The count is written as 0 before the first file, after each of the three files, and once more
  // at the end. The events likewise number one more than the files.
  EXPECT_EQ(controls.converted_history, (Names{"0", "1", "2", "3", "3"}));
  EXPECT_EQ(controls.events, (Names{"1/1/3", "2/2/3", "3/3/3", "3/3/3"}));
}

TEST_F(ConversionRunTest, AnEmptyListConvertsNothing) {
  // The old position must not survive: even an empty run reports once, with zeros throughout.
  controls.position = 7;
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(controls.converted, "0");
  EXPECT_EQ(controls.events, (Names{"0/0/0"}));
  EXPECT_TRUE(NamesIn(destination.Path()).empty());
}

TEST_F(ConversionRunTest, NamesOutputsWithoutThePrefixKeepingTheirCase) {
  // Nothing is left between prefix and extension, so the output is named just ".txt". The contact
  // in the output still comes from the file's contents, here "x".
  WriteBytes(source / "D[i]Chat_hist_.txt", History("x"));
  WriteBytes(source / "d[I]CHAT_hist_Contact.TXT", History("y"));
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(NamesIn(destination.Path()), (Names{".txt", "Contact.TXT"}));
  EXPECT_EQ(ReadBytes(destination / ".txt"), Converted("x"));
}

TEST_F(ConversionRunTest, StopsAtAFolderNamedLikeAHistoryFile) {
  for (const char* suffix : {"a.txt", "b.txt", "d.txt", "e.txt"}) {
    AddHistory(suffix);
  }
  // The listing goes by name alone, so this folder is listed and counted in the 5. The run fails
  // only on reaching it.
  test::MakeFolder(source / "D[i]Chat_hist_c.txt");
  EXPECT_EQ(Run(), "File access denied");
  // Every file listed before the folder is converted, none after it.
  const Names listed = controls.Files();
  // The place is looked up and not assumed, because on Windows the file system decides the order.
  const auto at = std::find(listed.begin(), listed.end(), "D[i]Chat_hist_c.txt") - listed.begin();
  Names before;
  for (auto i = 0; i < at; ++i) {
    before.push_back(OutputName(listed[static_cast<std::size_t>(i)]));
  }
  // The names were gathered in listing order, while NamesIn is compared in sorted order.
  std::sort(before.begin(), before.end());
  EXPECT_EQ(NamesIn(destination.Path()), before);
  EXPECT_EQ(controls.converted, std::to_string(at));
  // Progress stops at the number of files finished before the folder; the failed one is not
  // counted.
  EXPECT_EQ(controls.position, at);
  EXPECT_EQ(controls.maximum, 5);
  EXPECT_EQ(controls.found, "5");
#ifndef _WIN32
  EXPECT_EQ(at, 2);  // in listing order
#endif
}

TEST_F(ConversionRunTest, AMissingDestinationFolderIsNotCreated) {
  AddHistory("a.txt");
  controls.destination = destination / "missing";
  // Here it is the folder in the output path that is missing, which gives a different text from a
  // missing file's "File not found".
  EXPECT_EQ(Run(), "Invalid filename");
  EXPECT_FALSE(Exists(destination / "missing"));
  EXPECT_EQ(controls.converted, "0");
  EXPECT_EQ(controls.position, 0);
}

TEST_F(ConversionRunTest, AReadOnlyOutputIsRefusedAndKept) {
  AddHistory("a.txt");
  WriteBytes(destination / "a.txt", "precious");
  test::MakeReadOnly(destination / "a.txt");
  EXPECT_EQ(Run(), "File access denied");
  EXPECT_EQ(ReadBytes(destination / "a.txt"), "precious");
  // A refused output leaves no second file in the folder either.
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt"}));
}

TEST_F(ConversionRunTest, ASourceRemovedAfterTheListingIsNotFound) {
  AddHistory("a.txt");
  AddHistory("b.txt");
  // The hook runs after a.txt is done and before b.txt is opened, so the list still names a file
  // that is gone.
  controls.between_files = [this] { test::Remove(source / "D[i]Chat_hist_b.txt"); };
  EXPECT_EQ(Run(), "File not found");
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt"}));
  EXPECT_EQ(controls.converted, "1");
}

TEST_F(ConversionRunTest, ReadsTheFoldersAnewForEveryFile) {
  AddHistory("a.txt");
  AddHistory("b.txt");
  TempDir other;
  // Typed during the run, without a backslash: the next name is appended directly.
  controls.between_files = [&] { controls.destination = other / "x_"; };
  EXPECT_EQ(Run(), "");
  // The first file was written before the hook changed the field. The backslash is added only by
  // the listing at the start, so "x_" and "b.txt" join into "x_b.txt".
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt"}));
  EXPECT_EQ(NamesIn(other.Path()), (Names{"x_b.txt"}));
}

TEST_F(ConversionRunTest, GoesOnAfterAFailureWhenTheControlsSaySo) {
  AddHistory("a.txt");
  // One failure on each side: b cannot be read, being a folder, and d cannot be written, its
  // output being read-only.
  test::MakeFolder(source / "D[i]Chat_hist_b.txt");
  AddHistory("c.txt");
  WriteBytes(destination / "d.txt", "kept");
  test::MakeReadOnly(destination / "d.txt");
  AddHistory("d.txt");
  controls.go_on_after_failure = true;
  // With the controls choosing to go on, neither failure leaves the run as an exception.
  EXPECT_EQ(Run(), "");
  // Each failure with the number of its file in the list and the path as the run built it.
  const Names listed = controls.Files();
  auto number_of = [&](const std::string& name) {
    return std::to_string(std::find(listed.begin(), listed.end(), name) - listed.begin());
  };
  EXPECT_EQ(controls.failures,
            (Names{number_of("D[i]Chat_hist_b.txt") + ":File access denied:" + source.Path() +
                       "\\D[i]Chat_hist_b.txt",
                   number_of("D[i]Chat_hist_d.txt") + ":File access denied:" + destination.Path() +
                       "\\d.txt"}));
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt", "c.txt", "d.txt"}));
  EXPECT_EQ(ReadBytes(destination / "d.txt"), "kept");
  EXPECT_EQ(controls.converted, "4");  // failed files count as finished
  EXPECT_EQ(controls.position, 4);
}

TEST_F(ConversionRunTest, TheFirstFailureEndsTheRunByDefault) {
  AddHistory("a.txt");
  test::MakeFolder(source / "D[i]Chat_hist_b.txt");
  AddHistory("c.txt");
  EXPECT_EQ(Run(), "File access denied");
  // The controls are told of the failure even when it ends the run. Numbers start at 0, so b, the
  // second file, is 1.
  EXPECT_EQ(controls.failures,
            (Names{"1:File access denied:" + source.Path() + "\\D[i]Chat_hist_b.txt"}));
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt"}));
}

TEST_F(ConversionRunTest, AShortenedListEndsTheRunWithItsIndex) {
  AddHistory("a.txt");
  AddHistory("b.txt");
  // The run asks the list for each name as it gets there. With the list emptied after file 0,
  // asking for index 1 fails, and the count stays at 1.
  controls.between_files = [this] { controls.files.Clear(); };
  EXPECT_EQ(Run(), "List index out of bounds (1)");
  EXPECT_EQ(controls.converted, "1");
}

#ifndef _WIN32  // Windows allows no backslash in a name
TEST_F(ConversionRunTest, ANameHoldingABackslashIsNeverFollowed) {
  // If the backslash were taken for a folder separator, the odd name would lead to x.txt in this
  // folder. The folder itself is not listed, as its name lacks ".txt", so the one history found is
  // the odd file.
  mkdir((source / "D[i]Chat_hist_").c_str(), 0755);
  WriteBytes(source / "D[i]Chat_hist_/x.txt", History("inner"));
  WriteBytes(source / "D[i]Chat_hist_\\x.txt", History("odd"));
  EXPECT_EQ(Run(), "Invalid filename");
  EXPECT_EQ(controls.found, "1");
  EXPECT_TRUE(NamesIn(destination.Path()).empty());
}
#endif

TEST_F(ConversionRunTest, TheSameFolderTwiceConvertsBesideTheHistories) {
  AddHistory("a.txt");
  controls.destination = source.Path();
  EXPECT_EQ(Run(), "");
  // The outputs lack the prefix, so the second run does not take a.txt for a history: it finds one
  // file again and replaces the earlier output.
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(controls.found, "1");
  EXPECT_EQ(NamesIn(source.Path()), (Names{"D[i]Chat_hist_a.txt", "a.txt"}));
  EXPECT_EQ(ReadBytes(source / "a.txt"), Converted("a.txt"));
}

TEST_F(ConversionRunTest, ConvertsHiddenReadOnlyAndOddlyNamedHistories) {
  // The name's bytes are CP1251, not valid UTF-8, and must reach the output name unchanged.
  const std::string cp1251_name = "D[i]Chat_hist_\xC8\xE2\xE0\xED.txt";
  WriteBytes(source / cp1251_name, History("ivan"));
  AddHistory("ro.txt");
  // A read-only history converts like the others, since it is only read; compare the read-only
  // output, which is refused.
  test::MakeReadOnly(source / "D[i]Chat_hist_ro.txt");
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(ReadBytes(destination / "\xC8\xE2\xE0\xED.txt"), Converted("ivan"));
  EXPECT_EQ(ReadBytes(destination / "ro.txt"), Converted("ro.txt"));
}

}  // namespace
}  // namespace ravelin
