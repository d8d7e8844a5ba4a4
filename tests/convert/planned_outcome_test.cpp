// A dry run's plan is what the run then does, whatever the output's name holds: the same files
// new, replaced, left alone or merged, and the same failures with the same reasons.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/texts.h"
#include "convert/engine.h"
#include "support/child_process.h"
#include "support/histories.h"
#include "support/recording_observer.h"
#include "support/temp_dir.h"

namespace ravelin {
namespace {

using Outcomes = std::vector<std::string>;
using test::Converted;
using test::FolderOf;
using test::History;
using test::TempDir;
using test::WriteBytes;

// What each file of a run came to: "new", "replace", "unchanged", "merge", or its failure's
// text and reason.
class Outcome final : public RunObserver {
 public:
  void Finished(int /*number*/, const OutputResult& result) override {
    // The change's numeric value picks the word, so the table must keep the order of that enum's
    // values.
    constexpr const char* kChanges[] = {"new", "replace", "unchanged", "merge"};
    outcomes.push_back(kChanges[static_cast<int>(result.change)]);
  }
  bool Failed(int /*number*/, const Exception& failure) override {
    std::string text = failure.Message();
    // Only this kind of failure carries a reason. With one, "File access denied" becomes "File
    // access denied (read-only file)"; without one the message stands alone.
    if (const auto* in_out = dynamic_cast<const EInOutError*>(&failure)) {
      if (const platform::Reason reason = in_out->Failure().reason; reason != platform::kNoReason) {
        text.append(" (").append(ReasonWords(Language::kEnglish, reason)).append(")");
      }
    }
    outcomes.push_back(text);
    return true;
  }
  Outcomes outcomes;
};

Outcomes RunOver(const std::string& source, const std::string& destination, RunOptions options) {
  // The source is listed anew on each call, so a plan and the run after it share nothing but what
  // is on disk.
  FolderRunList list(FolderOf(source), FolderOf(destination), ListHistories(FolderOf(source)));
  Outcome outcome;
  RunConversion(list, outcome, options);
  return outcome.outcomes;
}

// Every entry of a folder as lstat sees it, to show that a dry run changed nothing.
std::string Snapshot(const std::string& folder) {
  std::string snapshot;
  for (const std::string& name : test::NamesIn(folder)) {
    struct stat st {};
    // A link is recorded itself, not its target, and no entry is opened, so pipes and unreadable
    // files can be recorded too.
    lstat((folder + "/" + name).c_str(), &st);
    // The inode gives away a file replaced by another of the same name and size. The owner is left
    // out, so a snapshot taken before AsUser hands the folder over still matches one taken in the
    // child.
    snapshot += name + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_mode) + " " +
                std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_nsec) + "\n";
  }
  return snapshot;
}

// Runs `body` as an ordinary user (nobody, when the tests run as root: root may read and
// write what the cases forbid) and gives back what it wrote to the pipe it is handed.
std::string AsUser(const std::vector<std::string>& folders,
                   const std::function<std::string()>& body) {
  const uid_t user = geteuid() == 0 ? 65534 : geteuid();
  for (const std::string& folder : folders) {
    // With -h a link itself changes owner, so targets such as /dev/null keep theirs. The quotes
    // are for the shell: the path must hold no single quote.
    const std::string own = "chown -hR " + std::to_string(user) + " '" + folder + "'";
    EXPECT_EQ(std::system(own.c_str()), 0);
  }
  // A child's exit status has room for a small number only, so the text comes back through a pipe.
  // It is read after the child has ended and must therefore fit in the pipe's buffer.
  int pipe_ends[2];
  EXPECT_EQ(pipe(pipe_ends), 0);
  const int status = test::InChild([&] {
    close(pipe_ends[0]);
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(user) != 0)) {
      return 3;
    }
    const std::string said = body();
    return write(pipe_ends[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0
                                                                                              : 4;
  });
  // While the parent holds a write end open, the read loop below would never see the end of the
  // data.
  close(pipe_ends[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_ends[0]);
  // 3 means the rights could not be given up, 4 that the text was not written whole.
  EXPECT_EQ(status, 0);
  return said;
}

std::string Joined(const Outcomes& outcomes) {
  std::string joined;
  for (const std::string& outcome : outcomes) {
    joined += (joined.empty() ? "" : ", ") + outcome;
  }
  return joined;
}

TEST(DryRun, PlansWhatTheRunThenDoes) {
  const std::string denied = "File access denied";
  const std::string met = denied + " (another output of this run has that name)";
  const std::string no_new_files = denied + " (no files may be made in the folder)";
  struct Case {
    const char* name;
    // Makes the destination's x.txt (and more histories in the source).
    std::function<void(const std::string& source, const std::string& destination)> make;
    // By default, with `replace` and with `merge`.
    Outcomes outcomes[3];
  };
  // The target is captured by value because the returned function is called long after the
  // argument is gone.
  auto link = [](const std::string& target) {
    return [target](const std::string&, const std::string& destination) {
      ASSERT_EQ(symlink(target.c_str(), (destination + "/x.txt").c_str()), 0);
    };
  };
  TempDir elsewhere;
  WriteBytes(elsewhere / "conversion.txt", Converted("x"));
  // This folder is not handed to AsUser, so another user needs these rights to reach the file
  // through a link.
  ASSERT_EQ(chmod(elsewhere.Path().c_str(), 0755), 0);
  const Case cases[] = {
      {"no file", [](auto&, auto&) {}, {{"new"}, {"new"}, {"new"}}},
      {"the conversion",
       [](auto&, const std::string& destination) {
         WriteBytes(destination + "/x.txt", Converted("x"));
       },
       {{"unchanged"}, {"unchanged"}, {"unchanged"}}},
      {"a link to the conversion",
       link(elsewhere / "conversion.txt"),
       {{"replace"}, {"replace"}, {"unchanged"}}},
      {"a link that leads nowhere",
       link(elsewhere / "missing.txt"),
       {{"replace"}, {"replace"}, {"replace"}}},
      {"a link to the null device", link("/dev/null"), {{denied}, {"replace"}, {denied}}},
      {"a link to a folder", link(elsewhere.Path()), {{denied}, {"replace"}, {denied}}},
      {"a pipe",
       [](auto&, const std::string& destination) {
         ASSERT_EQ(mkfifo((destination + "/x.txt").c_str(), 0644), 0);
       },
       {{denied}, {"replace"}, {denied}}},
      {"a file that may be written, not read",
       [](auto&, const std::string& destination) {
         WriteBytes(destination + "/x.txt", Converted("x"));
         // The bytes equal the conversion, but nobody can find that out without reading them: the
         // outcome is a refusal, not "unchanged", unless replacing was asked for.
         ASSERT_EQ(chmod((destination + "/x.txt").c_str(), 0200), 0);
       },
       {{denied}, {"replace"}, {denied}}},
      {"a read-only file",
       [](auto&, const std::string& destination) {
         WriteBytes(destination + "/x.txt", "old");
         // Renaming over a read-only file needs rights to the folder only, so the system would
         // allow it; the refusal expected even with `replace` is the converter's own rule.
         ASSERT_EQ(chmod((destination + "/x.txt").c_str(), 0444), 0);
       },
       {{denied + " (read-only file)"},
        {denied + " (read-only file)"},
        {denied + " (read-only file)"}}},
      {"a folder",
       [](auto&, const std::string& destination) { test::MakeFolder(destination + "/x.txt"); },
       {{denied + " (a folder has that name)"},
        {denied + " (a folder has that name)"},
        {denied + " (a folder has that name)"}}},
      {"a folder that takes no new files",
       [](auto&, const std::string& destination) {
         WriteBytes(destination + "/x.txt", Converted("x"));
         // Even an output that already holds the conversion fails here, where a writable folder
         // would give "unchanged".
         ASSERT_EQ(chmod(destination.c_str(), 0555), 0);
       },
       {{no_new_files}, {no_new_files}, {no_new_files}}},
      {"two histories of one output name",
       [](const std::string& source, auto&) {
         // Both histories lead to x.txt. The plan has to foresee the clash although a dry run
         // leaves no first output on disk to collide with.
         WriteBytes(source + "/d[i]chat_hist_x.txt", History("y"));
       },
       {{"new", met}, {"new", met}, {"new", met}}},
  };
  // The order matches the columns of `outcomes` and the words chosen for the trace below.
  const RunOptions options[] = {{}, {.replace = true}, {.merge = true}};
  for (const Case& c : cases) {
    for (int o = 0; o < 3; ++o) {
      SCOPED_TRACE(std::string(c.name) + (o == 1 ? ", replacing" : o == 2 ? ", merging" : ""));
      // Each combination gets fresh folders, since the real run changes the destination.
      TempDir source;
      TempDir destination;
      WriteBytes(source / "D[i]Chat_hist_x.txt", History("x"));
      c.make(source.Path(), destination.Path());
      const std::string before = Snapshot(destination.Path());
      RunOptions dry = options[o];
      dry.dry_run = true;
      // Plan, snapshot and run happen in one child, under the same rights, and the plan comes
      // first because the run alters what it looks at.
      const std::string said = AsUser({source.Path(), destination.Path()}, [&] {
        const Outcomes plan = RunOver(source.Path(), destination.Path(), dry);
        const std::string unchanged = Snapshot(destination.Path());
        const Outcomes run = RunOver(source.Path(), destination.Path(), options[o]);
        return Joined(plan) + "\n" + unchanged + "\n" + Joined(run);
      });
      const std::string expected = Joined(c.outcomes[o]);
      // One comparison covers the plan, the untouched folder and the run. For "no file" the
      // snapshot is empty, so the text is "new", an empty line, "new".
      EXPECT_EQ(said, expected + "\n" + before + "\n" + expected);
      // One case took away the write right, without which an ordinary user cannot remove the
      // folder's entries.
      chmod(destination.Path().c_str(), 0755);
    }
  }
}

// A look at the outputs that exist, as a window takes before its run, reads the histories of
// those outputs only: a history whose output has no file is told as new without being opened,
// and a second history of one output name still meets the first. The outputs are found where
// their folder may be written but not read too, and whatever the letter case of their names.
TEST(DryRun, ALookAtExistingOutputsOpensOnlyTheirHistories) {
  for (const bool readable : {true, false}) {
    SCOPED_TRACE(readable ? "a folder that may be read" : "a folder that may not be read");
    TempDir source;
    TempDir destination;
    for (const char* name : {"a", "b"}) {  // pipes, which cannot be read as histories
      const std::string history = source / ("D[i]Chat_hist_" + std::string(name) + ".txt");
      ASSERT_EQ(mkfifo(history.c_str(), 0644), 0);
    }
    WriteBytes(destination / "b.txt", Converted("b"));
    WriteBytes(source / "D[i]Chat_hist_c.txt", History("c"));
    WriteBytes(destination / "c.txt", Converted("old c"));
    WriteBytes(source / "D[i]Chat_hist_d.txt", History("d"));
    WriteBytes(source / "d[i]chat_hist_d.txt", History("d"));
    WriteBytes(source / "D[i]Chat_hist_E.txt", History("e"));
    WriteBytes(destination / "e.txt", Converted("old e"));  // another name on this system
    const std::string said = AsUser({source.Path(), destination.Path()}, [&] {
      if (!readable && chmod(destination.Path().c_str(), 0333) != 0) {
        return std::string("chmod failed");
      }
      return Joined(RunOver(source.Path(), destination.Path(),
                            {.replace = true, .dry_run = true, .existing_only = true}));
    });
    chmod(destination.Path().c_str(), 0755);
    EXPECT_EQ(said,
              Joined({"new", "File access denied", "replace", "new",
                      "File access denied (another output of this run has that name)", "new"}));
  }
}

}  // namespace
}  // namespace ravelin
