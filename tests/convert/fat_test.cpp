// A USB stick's FAT file system, mounted with fusefat: no files without names, no permission
// bits, and names that meet regardless of case. Needs root, /dev/fuse, fusefat and mkfs.vfat;
// skipped where any is missing.
#include <gtest/gtest.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/histories.h"
#include "support/recording_observer.h"
#include "support/temp_dir.h"

namespace ravelin {
namespace {

using Names = std::vector<std::string>;
using test::Converted;
using test::FolderOf;
using test::History;
using test::NamesIn;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr long kFuseMagic = 0x65735546;

class FatTest : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0 ||
        std::system("command -v fusefat mkfs.vfat fusermount >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "no fusefat here";
    }
    const std::string image = work / "stick.img";
    test::MakeFolder(stick);
    const std::string make = "truncate -s 32M '" + image + "' && mkfs.vfat '" + image +
                             "' >/dev/null && fusefat -o rw+ '" + image + "' '" + stick +
                             "' >/dev/null 2>&1";
    struct statfs fs {};
    if (std::system(make.c_str()) != 0 || statfs(stick.c_str(), &fs) != 0 ||
        fs.f_type != kFuseMagic) {
      GTEST_SKIP() << "cannot mount a FAT image with fusefat here";
    }
    mounted = true;
  }
  void TearDown() override {
    if (mounted) {
      [[maybe_unused]] int ignored = std::system(("fusermount -u '" + stick + "'").c_str());
    }
  }

  TempDir work;
  const std::string stick = work / "stick";
  bool mounted = false;
};

// Two histories whose output names differ only in case meet in one name on the stick: the
// second is refused, the first's output stays, and no temporary file is left. A replacement
// works although the stick cannot hold permission bits.
TEST_F(FatTest, NamesThatMeetRegardlessOfCaseNeverReplaceEachOther) {
  TempDir source;
  for (const char* name : {"a.txt", "Bob.txt", "bob.txt"}) {
    WriteBytes(source / (std::string("D[i]Chat_hist_") + name), History(name));
  }
  WriteBytes(stick + "/a.txt", "older");  // the outputs after it wait for its flush
  test::RecordingObserver observer;
  observer.go_on = true;
  EXPECT_EQ(test::ConvertFolder(source.Path(), stick, observer), "");
  EXPECT_EQ(observer.failures, (Names{"2:File access denied:" + FolderOf(stick) + "bob.txt"}));
  EXPECT_EQ(ReadBytes(stick + "/Bob.txt"), Converted("Bob.txt"));
  EXPECT_EQ(ReadBytes(stick + "/a.txt"), Converted("a.txt"));
  EXPECT_EQ(NamesIn(stick), (Names{"Bob.txt", "a.txt"}));

  // Again, over what is there now: Bob's output unchanged, bob's refused before it is written.
  test::RecordingObserver again;
  again.go_on = true;
  EXPECT_EQ(test::ConvertFolder(source.Path(), stick, again), "");
  EXPECT_EQ(again.failures, (Names{"2:File access denied:" + FolderOf(stick) + "bob.txt"}));
  EXPECT_EQ(ReadBytes(stick + "/Bob.txt"), Converted("Bob.txt"));
  EXPECT_EQ(NamesIn(stick), (Names{"Bob.txt", "a.txt"}));
}

// A dry run onto the empty stick plans the refusal the run then meets, making nothing there to
// find out that the stick ignores case.
TEST_F(FatTest, ADryRunPlansTheNamesThatMeet) {
  TempDir source;
  for (const char* name : {"Bob.txt", "bob.txt"}) {
    WriteBytes(source / (std::string("D[i]Chat_hist_") + name), History(name));
  }
  const Names refused{"1:File access denied:" + FolderOf(stick) + "bob.txt"};
  test::RecordingObserver plan;
  plan.go_on = true;
  EXPECT_EQ(test::ConvertFolder(source.Path(), stick, plan, {.dry_run = true}), "");
  EXPECT_EQ(plan.changes, std::vector<OutputChange>{OutputChange::kNew});
  EXPECT_EQ(plan.failures, refused);
  EXPECT_EQ(NamesIn(stick), Names{});
  test::RecordingObserver run;
  run.go_on = true;
  EXPECT_EQ(test::ConvertFolder(source.Path(), stick, run, {}), "");
  EXPECT_EQ(run.changes, std::vector<OutputChange>{OutputChange::kNew});
  EXPECT_EQ(run.failures, refused);
}

// A look at the outputs that exist, as the window takes one before its run, finds a file on the
// stick whose name is the output's in another letter case.
TEST_F(FatTest, ALookFindsAnOutputUnderAnotherLetterCase) {
  TempDir source;
  WriteBytes(source / "D[i]Chat_hist_Bob.txt", History("Bob.txt"));
  WriteBytes(source / "D[i]Chat_hist_new.txt", History("new.txt"));
  WriteBytes(stick + "/bob.txt", Converted("an older Bob"));
  test::RecordingObserver look;
  EXPECT_EQ(test::ConvertFolder(source.Path(), stick, look,
                                {.replace = true, .dry_run = true, .existing_only = true}),
            "");
  EXPECT_EQ(look.changes, (std::vector<OutputChange>{OutputChange::kReplaced, OutputChange::kNew}));
}

}  // namespace
}  // namespace ravelin
