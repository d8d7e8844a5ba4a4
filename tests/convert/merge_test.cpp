// Merging a history into an existing QIP history: the cases of the merge rules, each merged
// once, then again, which must change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/errors.h"
#include "convert/engine.h"
#include "convert/rules.h"
#include "platform/files.h"
#include "support/histories.h"
#include "support/messages.h"
#include "support/recording_observer.h"
#include "support/temp_dir.h"

namespace ravelin {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

using test::DiChat;
using test::Message;
using test::Qip;

const std::string kRight(kQipRightMarker);
const std::string kLeft(kQipLeftMarker);

const Message A{"Fox", "10:00:00", "a"};
const Message A2{"Owl", "10:00:00", "another at ten"};
const Message B{"Owl", "11:00:00", "b"};
const Message B2{"Owl", "11:00:00", "b, written again\r\nover two lines"};
const Message B3{"Owl", "11:00:30", "b, in one copy only"};
const Message C{"Fox", "12:00:00", "c"};
const Message D{"Owl", "13:00:00", "d"};
const Message NoTime{"Fox", "", "a header without a time"};
// Larger than what a merge holds whole: read again from the files when compared or written.
const std::string kLong(300 * 1024, 'L');
const Message Long{"Fox", "11:30:00", kLong};
const Message LongOther{"Fox", "11:30:00", kLong.substr(1) + "M"};

// The same bytes with every CR LF written as LF alone.
std::string Lf(std::string bytes) {
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at)) {
    bytes.erase(at, 1);
  }
  return bytes;
}

// `count` copies of `message` followed by `more`, or (`more_first`) preceded by it.
std::vector<Message> Times(const Message& message, int count, std::vector<Message> more,
                           bool more_first = false) {
  std::vector<Message> copies(static_cast<std::size_t>(count), message);
  copies.insert(more_first ? copies.begin() : copies.end(), more.begin(), more.end());
  return copies;
}

struct MergeCase {
  const char* name;
  std::optional<std::string> existing;  // the output file before the merge, if there is one
  std::string history;
  std::string merged;  // the output file after it
  OutputResult result;
  const char* failure = nullptr;  // the failure's text, when the merge fails
};

// A failing case is named by its text, not dumped as bytes.
void PrintTo(const MergeCase& c, std::ostream* os) {
  *os << c.name;
}

const MergeCase kCases[] = {
    {"no existing file: converted as without a merge",
     std::nullopt,
     DiChat({A, B}),
     Qip({A, B}),
     {OutputChange::kNew, 2, 0}},
    {"no existing file, an empty history: an empty file",
     std::nullopt,
     DiChat({}),
     "",
     {OutputChange::kNew}},
    {"the existing file is the conversion: left alone",
     Qip({A, B}),
     DiChat({A, B}),
     Qip({A, B}),
     {OutputChange::kUnchanged, 0, 2}},
    {"disjoint times, the history later",
     Qip({A, B}),
     DiChat({C, D}),
     Qip({A, B, C, D}),
     {OutputChange::kMerged, 2, 0}},
    {"disjoint times, the history earlier",
     Qip({C, D}),
     DiChat({A, B}),
     Qip({A, B, C, D}),
     {OutputChange::kMerged, 2, 0}},
    {"interleaved times",
     Qip({A, C}),
     DiChat({B, D}),
     Qip({A, B, C, D}),
     {OutputChange::kMerged, 2, 0}},
    {"equal times without duplicates: the existing message first",
     Qip({A, B}),
     DiChat({A2, B2}),
     Qip({A, A2, B, B2}),
     {OutputChange::kMerged, 2, 0}},
    {"equal times with duplicates, in another order",
     Qip({A, B, B2}),
     DiChat({A2, A, B2, B}),
     Qip({A, A2, B, B2}),
     {OutputChange::kMerged, 1, 3}},
    {"a longer copy of a history whose clock went back",
     Qip({B, A}),
     DiChat({B, A, C}),
     Qip({B, A, C}),
     {OutputChange::kMerged, 1, 2}},
    {"a duplicate found behind a message from before the clock went back",
     Qip({B, A}),
     DiChat({B2, B}),
     Qip({B, A, B2}),
     {OutputChange::kMerged, 1, 1}},
    // Merged again, each of these must find its messages where the first merge found them.
    {"a message found behind a later one, the history's clock gone back",
     Qip({A}),
     DiChat({B, A}),
     Qip({A, B}),
     {OutputChange::kMerged, 1, 1}},
    {"a message found behind a later one, and one from earlier still added",
     Qip({B}),
     DiChat({C, B, A}),
     Qip({B, C, A}),
     {OutputChange::kMerged, 2, 1}},
    // Each message of the existing file stands for one of the history: a message sent twice in
    // one second is kept twice, whichever copy has it twice.
    {"a message twice in the history, once in the file: kept twice",
     Qip({A}),
     DiChat({A, A, B}),
     Qip({A, A, B}),
     {OutputChange::kMerged, 2, 1}},
    {"a message twice in the file, once in the history: kept twice",
     Qip({A, A}),
     DiChat({A, B}),
     Qip({A, A, B}),
     {OutputChange::kMerged, 1, 1}},
    // Twenty in one second are looked up by hash; each stands for one still.
    {"a message many times in one second, once more in the history",
     Qip(Times(A, 20, {A2})),
     DiChat(Times(A, 21, {A2}, true)),
     Qip(Times(A, 20, {A2, A})),
     {OutputChange::kMerged, 1, 21}},
    {"a message twice in both, among others of its second",
     Qip({A, A2, A}),
     DiChat({A, A, A2}),
     Qip({A, A2, A}),
     {OutputChange::kUnchanged, 0, 3}},
    {"unreadable header times stay behind the message before them",
     Qip({A, NoTime, C}),
     DiChat({B, NoTime}),
     Qip({A, NoTime, B, NoTime, C}),
     {OutputChange::kMerged, 2, 0}},
    {"an unreadable first header comes first",
     Qip({A}),
     DiChat({NoTime, C}),
     Qip({NoTime, A, C}),
     {OutputChange::kMerged, 2, 0}},
    {"equal preambles: one of them",
     "pre\r\n" + Qip({A}),
     DiChat({B}, "pre\r\n"),
     "pre\r\n" + Qip({A, B}),
     {OutputChange::kMerged, 1, 0}},
    {"different preambles: the existing one first",
     "old\r\n" + Qip({A}),
     DiChat({B}, "new\r\n"),
     "old\r\nnew\r\n" + Qip({A, B}),
     {OutputChange::kMerged, 1, 0}},
    {"a preamble held among others",
     "old\r\nnew\r\n" + Qip({A, B}),
     DiChat({B}, "new\r\n"),
     "old\r\nnew\r\n" + Qip({A, B}),
     {OutputChange::kUnchanged, 0, 1}},
    {"a preamble added to a long one, found there again",
     kLong + "\r\n" + Qip({A}),
     DiChat({B}, "new\r\n"),
     kLong + "\r\nnew\r\n" + Qip({A, B}),
     {OutputChange::kMerged, 1, 0}},
    {"a preamble added to a file without one",
     Qip({A}),
     DiChat({B}, "new\r\n"),
     "new\r\n" + Qip({A, B}),
     {OutputChange::kMerged, 1, 0}},
    {"an empty existing file", "", DiChat({A}), Qip({A}), {OutputChange::kMerged, 1, 0}},
    {"an empty history", Qip({A}), DiChat({}), Qip({A}), {OutputChange::kUnchanged}},
    {"both empty", "", DiChat({}), "", {OutputChange::kUnchanged}},
    {"not a QIP history: refused",
     "my notes\r\n",
     DiChat({A}),
     "my notes\r\n",
     {},
     "not a QIP history, not merged"},
    {"not a QIP history, but its preamble added",
     "my notes\r\n",
     DiChat({}, "pre\r\n"),
     "my notes\r\n",
     {},
     "not a QIP history, not merged"},
    {"no marker, but exactly what the history converts into",
     "pre\r\n",
     DiChat({}, "pre\r\n"),
     "pre\r\n",
     {OutputChange::kUnchanged}},
    {"line ends kept as they are, CR LF and LF",
     kLeft + "\nOwl (09:00:00 24/12/2007)\nlf\n" + Qip({A}),
     DiChat({B}),
     kLeft + "\nOwl (09:00:00 24/12/2007)\nlf\n" + Qip({A, B}),
     {OutputChange::kMerged, 1, 0}},
    {"a last line without its line end gets one when more follows",
     Qip({A}).substr(0, Qip({A}).size() - 2),
     DiChat({A, B}),
     Qip({A, B}),
     {OutputChange::kMerged, 1, 1}},
    {"a last line without its line end keeps it so when nothing follows",
     Qip({A}).substr(0, Qip({A}).size() - 2),
     DiChat({A}),
     Qip({A}).substr(0, Qip({A}).size() - 2),
     {OutputChange::kUnchanged, 0, 1}},
    // A QIP history in another shape: the same messages, and the file keeps its shape.
    {"a file with LF line ends merged with its own history: left alone",
     Lf(Qip({A, B})),
     DiChat({A, B}),
     Lf(Qip({A, B})),
     {OutputChange::kUnchanged, 0, 2}},
    {"a file with LF line ends: added messages end their lines with LF too",
     Lf(Qip({A, C})),
     DiChat({A, B, D}),
     Lf(Qip({A, B, C, D})),
     {OutputChange::kMerged, 2, 1}},
    {"a file of both line ends: each kept, added lines as its last",
     Qip({A}) + Lf(Qip({C})),
     DiChat({B, C, D}),
     Qip({A}) + Lf(Qip({B, C, D})),
     {OutputChange::kMerged, 2, 1}},
    {"a long message in a file with LF line ends found again",
     Lf(Qip({A, Long})),
     DiChat({Long, C}),
     Lf(Qip({A, Long, C})),
     {OutputChange::kMerged, 1, 1}},
    {"a long message added to a file with LF line ends",
     Lf(Qip({A, Long})),
     DiChat({LongOther}),
     Lf(Qip({A, Long, LongOther})),
     {OutputChange::kMerged, 1, 0}},
    {"a file ending in Ctrl-Z merged with its own history: left alone",
     Qip({A, B}) + "\x1a",
     DiChat({A, B}),
     Qip({A, B}) + "\x1a",
     {OutputChange::kUnchanged, 0, 2}},
    {"a file ending in Ctrl-Z: the mark stays at the end",
     Qip({A, C}) + "\x1a",
     DiChat({A, B, D}),
     Qip({A, B, C, D}) + "\x1a",
     {OutputChange::kMerged, 2, 1}},
    {"a last line without its line end before Ctrl-Z gets one when more follows",
     Qip({A}).substr(0, Qip({A}).size() - 2) + "\x1a",
     DiChat({A, B}),
     Qip({A, B}) + "\x1a",
     {OutputChange::kMerged, 1, 1}},
    {"an LF file ending in Ctrl-Z without its last line end",
     Lf(Qip({A, B})).substr(0, Lf(Qip({A, B})).size() - 1) + "\x1a",
     DiChat({C}),
     Lf(Qip({A, B, C})) + "\x1a",
     {OutputChange::kMerged, 1, 0}},
    {"a Ctrl-Z within the file is a byte of its message",
     Qip({{"Fox", "10:00:00", "a\x1a"}, B}),
     DiChat({A, B}),
     Qip({{"Fox", "10:00:00", "a\x1a"}, A, B}),
     {OutputChange::kMerged, 1, 1}},
    {"text lines like markers are text",
     Qip({{"Fox", "10:00:00", "--->>>---\r\n" + kRight + " "}}),
     DiChat({B}),
     Qip({{"Fox", "10:00:00", "--->>>---\r\n" + kRight + " "}, B}),
     {OutputChange::kMerged, 1, 0}},
    {"a long message found again",
     Qip({A, Long, C}),
     DiChat({Long, D}),
     Qip({A, Long, C, D}),
     {OutputChange::kMerged, 1, 1}},
    {"a long message that differs in its last byte",
     Qip({A, Long}),
     DiChat({LongOther}),
     Qip({A, Long, LongOther}),
     {OutputChange::kMerged, 1, 0}},
    {"a long history preamble and messages merged",
     kLong + "\r\n" + Qip({A}),
     DiChat({Long}, kLong + "\r\n"),
     kLong + "\r\n" + Qip({A, Long}),
     {OutputChange::kMerged, 1, 0}},
};

class MergeTest : public testing::TestWithParam<MergeCase> {
 protected:
  std::string Source() const { return dir / "D[i]Chat_hist_x.txt"; }
  std::string Output() const { return dir / "x.txt"; }
  OutputResult Merge() { return ConvertHistory(Source(), Output(), nullptr, {.merge = true}); }

  TempDir dir;
};

TEST_P(MergeTest, KeepsEveryMessageOnceInTheOrderOfTime) {
  const MergeCase& c = GetParam();
  WriteBytes(Source(), c.history);
  if (c.existing) {
    WriteBytes(Output(), *c.existing);
  }
  if (c.failure != nullptr) {
    try {
      Merge();
      ADD_FAILURE() << "merged";
    } catch (const EFileError& e) {
      EXPECT_EQ(e.Message(), c.failure);
      EXPECT_EQ(e.Path(), Output());
    }
    EXPECT_EQ(ReadBytes(Output()), c.merged);
    EXPECT_EQ(test::NamesIn(dir.Path()).size(), 2u);  // nothing left behind
    return;
  }
  EXPECT_EQ(Merge(), c.result);
  EXPECT_EQ(ReadBytes(Output()), c.merged);

  // Merged again: nothing to add, and the file is left as it is.
  const auto identity = platform::IdentityOf(Output());
  const auto written = std::filesystem::last_write_time(Output());
  EXPECT_EQ(Merge().change, OutputChange::kUnchanged);
  EXPECT_EQ(ReadBytes(Output()), c.merged);
  EXPECT_EQ(platform::IdentityOf(Output()), identity);
  EXPECT_EQ(std::filesystem::last_write_time(Output()), written);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MergeCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             const bool word = std::isalnum(static_cast<unsigned char>(*c));
                             if (word) {
                               name += *c;
                             } else if (!name.empty() && name.back() != '_') {
                               name += '_';
                             }
                           }
                           return name;
                         });

// Copies from two computers, merged into one folder in either order: every message of both,
// once, in the order of time (no two at one time: there the existing one would come first).
TEST(Merge, TwoCopiesInEitherOrderGiveTheSameFile) {
  const std::vector<Message> old_computer{A, B, C};
  const std::vector<Message> laptop{A, B3, C, D};
  std::string merged[2];
  for (int order = 0; order < 2; ++order) {
    TempDir dir;
    WriteBytes(dir / "D[i]Chat_hist_1.txt", DiChat(order == 0 ? old_computer : laptop));
    WriteBytes(dir / "D[i]Chat_hist_2.txt", DiChat(order == 0 ? laptop : old_computer));
    for (const char* name : {"D[i]Chat_hist_1.txt", "D[i]Chat_hist_2.txt"}) {
      ConvertHistory(dir / name, dir / "x.txt", nullptr, {.merge = true});
    }
    merged[order] = ReadBytes(dir / "x.txt");
  }
  EXPECT_EQ(merged[0], Qip({A, B, B3, C, D}));
  EXPECT_EQ(merged[1], merged[0]);
}

// Random histories whose times go back and repeat, some headers without a time, merged into
// random QIP histories that share some of their messages, with CR LF or LF line ends, some
// ending with Ctrl-Z or without their last line end: a history merged a second time adds
// nothing and leaves the file as it is, and the file keeps its shape.
TEST(Merge, MergingAHistoryAgainChangesNothingWhateverItsTimes) {
  std::mt19937 random(20071224);
  auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
  // A small pool, so that messages of one second and copies of one message are common.
  auto message = [&] {
    static const char* const kTexts[] = {"hi", "ho", "hi\r\nthere", ""};
    static const char* const kTimes[] = {"", "10:00:00", "10:00:01", "10:00:02", "10:00:03"};
    return Message{below(2) ? "Fox" : "Owl", kTimes[below(5)], kTexts[below(4)]};
  };
  auto messages = [&] {
    std::vector<Message> list(below(9));
    for (Message& m : list) {
      m = message();
    }
    return list;
  };
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    const std::vector<Message> history = messages();
    std::vector<Message> existing = messages();
    for (const Message& m : history) {
      if (below(3) == 0) {
        existing.insert(existing.begin() + below(static_cast<unsigned>(existing.size()) + 1), m);
      }
    }
    const std::string source = dir / "D[i]Chat_hist_x.txt";
    const std::string output = dir / "x.txt";
    WriteBytes(source, DiChat(history));
    std::string file = Qip(existing);
    const bool lf = below(2) == 0;
    const bool end_mark = below(3) == 0;
    if (lf) {
      file = Lf(file);
    }
    if (!file.empty() && below(4) == 0) {
      file.pop_back();  // the last line's LF
    }
    if (end_mark) {
      file += '\x1a';
    }
    WriteBytes(output, file);
    ConvertHistory(source, output, nullptr, {.merge = true});
    const std::string merged = ReadBytes(output);
    if (lf && !existing.empty()) {
      EXPECT_EQ(merged.find("\r\n"), std::string::npos) << "an LF file stays one";
    }
    EXPECT_EQ(merged.find('\x1a'), end_mark ? merged.size() - 1 : std::string::npos)
        << "the end-of-file mark stays last, and only there";
    EXPECT_EQ(ConvertHistory(source, output, nullptr, {.merge = true}).change,
              OutputChange::kUnchanged);
    ASSERT_EQ(ReadBytes(output), merged);
  }
}

// Copies of one history from several computers (random messages and preambles, some a long
// message's, some copies unreadable), merged in one run into a QIP history or none: in one pass
// (every copy begun before the first is told finished), with the file, the results and the
// failures that merging them one after another gives.
TEST(Merge, CopiesMergedInOnePassGiveWhatMergesOneAfterAnotherGive) {
  std::mt19937 random(20071215);
  auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
  auto messages = [&] {
    static const char* const kTexts[] = {"hi", "ho", "hi\r\nthere", ""};
    static const char* const kTimes[] = {"", "10:00:00", "10:00:01", "10:00:02"};
    std::vector<Message> list(below(7));
    for (Message& m : list) {
      m = below(12) == 0 ? Long
                         : Message{below(2) ? "Fox" : "Owl", kTimes[below(4)], kTexts[below(4)]};
    }
    return list;
  };
  static const char* const kPreambles[] = {"", "", "from the laptop\r\n", "old pc\r\n"};
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    const int count = 2 + static_cast<int>(below(3));
    std::vector<std::string> copies;
    std::vector<std::string> sources;
    for (int copy = 0; copy < count; ++copy) {
      copies.push_back(dir / ("copy" + std::to_string(copy)));
      std::filesystem::create_directory(copies.back());
      sources.push_back(copies.back() + "/D[i]Chat_hist_x.txt");
      if (below(8) == 0) {
        std::filesystem::create_directory(sources.back());  // a history that cannot be read
      } else {
        WriteBytes(sources.back(), DiChat(messages(), kPreambles[below(4)]));
      }
    }
    std::optional<std::string> existing;
    if (below(3) != 0) {
      existing = below(4) == 0 ? Lf(Qip(messages())) : Qip(messages());
    }
    const std::string once = dir / "once";
    const std::string apart = dir / "apart";
    for (const std::string& folder : {once, apart}) {
      std::filesystem::create_directory(folder);
      if (existing) {
        WriteBytes(folder + "/x.txt", *existing);
      }
    }

    test::RecordingObserver in_one_pass;
    in_one_pass.go_on = true;
    int begun_before_finished = -1;
    in_one_pass.after_file = [&](int) {
      std::set<std::string> begun;
      for (const std::string& told : in_one_pass.progress) {
        begun.insert(told.substr(0, told.find(':')));
      }
      if (begun_before_finished < 0) {
        begun_before_finished = static_cast<int>(begun.size());
      }
    };
    std::vector<std::string> folders;
    for (const std::string& copy : copies) {
      folders.push_back(copy + "/");
    }
    FolderRunList list = FolderRunList::OfCopies(folders, once + "/");
    RunConversion(list, in_one_pass, {.merge = true});

    std::vector<OutputResult> results;
    std::vector<int> failed;
    for (int copy = 0; copy < count; ++copy) {
      try {
        results.push_back(
            ConvertHistory(sources[copy], apart + "/x.txt", nullptr, {.merge = true}));
      } catch (const Exception&) {
        failed.push_back(copy);
      }
    }
    ASSERT_EQ(std::filesystem::exists(once + "/x.txt"), std::filesystem::exists(apart + "/x.txt"));
    if (std::filesystem::exists(apart + "/x.txt")) {
      ASSERT_EQ(ReadBytes(once + "/x.txt"), ReadBytes(apart + "/x.txt"));
    }
    ASSERT_EQ(in_one_pass.failures.size(), failed.size());
    for (std::size_t i = 0; i < failed.size(); ++i) {
      EXPECT_EQ(in_one_pass.failures[i].substr(0, in_one_pass.failures[i].find(':')),
                std::to_string(failed[i]));
    }
    ASSERT_EQ(in_one_pass.results.size(), results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(in_one_pass.results[i].change, results[i].change) << "copy " << i;
      EXPECT_EQ(in_one_pass.results[i].added, results[i].added) << "copy " << i;
      EXPECT_EQ(in_one_pass.results[i].present, results[i].present) << "copy " << i;
    }
    if (failed.empty()) {
      EXPECT_EQ(begun_before_finished, count) << "one pass";
    }
  }
}

// A dry run reads both files, writes nothing, and tells what the run would do and the size of
// what it would write.
TEST(Merge, ADryRunTellsWhatItWouldDoAndWritesNothing) {
  TempDir dir;
  const std::string source = dir / "D[i]Chat_hist_x.txt";
  WriteBytes(source, DiChat({A, B, C}));
  const RunOptions dry_merge{.merge = true, .dry_run = true};
  const RunOptions dry{.dry_run = true};
  const std::uint64_t size = Qip({A, B, C}).size();
  auto writing = [](OutputResult result, std::uint64_t bytes) {
    result.bytes = bytes;
    return result;
  };
  EXPECT_EQ(ConvertHistory(source, dir / "x.txt", nullptr, dry_merge),
            writing(OutputResult(OutputChange::kNew, 3, 0), size));
  EXPECT_EQ(ConvertHistory(source, dir / "x.txt", nullptr, dry), writing(OutputChange::kNew, size));
  EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"D[i]Chat_hist_x.txt"}));
  WriteBytes(dir / "x.txt", Qip({B}));
  EXPECT_EQ(ConvertHistory(source, dir / "x.txt", nullptr, dry_merge),
            writing(OutputResult(OutputChange::kMerged, 2, 1), size));
  EXPECT_EQ(ConvertHistory(source, dir / "x.txt", nullptr, dry),
            writing(OutputChange::kReplaced, size));
  WriteBytes(dir / "x.txt", Qip({A, B, C}));
  EXPECT_EQ(ConvertHistory(source, dir / "x.txt", nullptr, dry_merge),
            OutputResult(OutputChange::kUnchanged, 0, 3));
  EXPECT_EQ(ConvertHistory(source, dir / "x.txt", nullptr, dry), OutputChange::kUnchanged);
  // The same messages, the last line end cut at its CR and an end-of-file mark after it: a
  // merge adds nothing, a conversion would write other bytes.
  const std::string all = Qip({A, B, C});
  WriteBytes(dir / "x.txt", all.substr(0, all.size() - 1) + "\x1a");
  EXPECT_EQ(ConvertHistory(source, dir / "x.txt", nullptr, dry_merge),
            OutputResult(OutputChange::kUnchanged, 0, 3));
  EXPECT_EQ(ConvertHistory(source, dir / "x.txt", nullptr, dry),
            writing(OutputChange::kReplaced, size));
  WriteBytes(dir / "x.txt", "notes");
  EXPECT_THROW(ConvertHistory(source, dir / "x.txt", nullptr, dry_merge), EFileError);
  EXPECT_EQ(ReadBytes(dir / "x.txt"), "notes");
  test::MakeReadOnly(dir / "x.txt");
  EXPECT_THROW(ConvertHistory(source, dir / "x.txt", nullptr, dry), EInOutError);
  EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"D[i]Chat_hist_x.txt", "x.txt"}));
}

}  // namespace
}  // namespace ravelin
