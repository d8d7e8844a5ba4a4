/*
 * Checks how failures are sorted into kinds and which names count as Windows devices. Codes are
 * sorted from errno alone, while a missing path is judged by the folders that exist, so that test
 * works in a real temporary one.
 */
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace ravelin::platform {
namespace {

// The names Windows keeps for devices, whatever system the program runs on (a FAT stick or a
// shared folder takes them from Linux too).
TEST(IsReservedWindowsName, KnowsTheDeviceNames) {
  // Case, everything from the first dot on, and spaces before it do not count: "com3 .txt" is
  // still com3.
  for (const char* name : {"CON", "con", "aux.txt", "AUX.tar.gz", "nul", "Prn.txt", "COM1.txt",
                           "lpt9", "com3 .txt", "NUL "}) {
    EXPECT_TRUE(IsReservedWindowsName(name)) << name;
  }
  // The whole part before the dot must be a device name: COM needs a digit, 0 is not one of them,
  // and LPT10 has one too many.
  for (const char* name : {"", ".txt", "console.txt", "auxiliary", "COM0.txt", "LPT10", "COM",
                           "xaux.txt", "D[i]Chat_hist_aux.txt"}) {
    EXPECT_FALSE(IsReservedWindowsName(name)) << name;
  }
}

TEST(FailureFromErrno, SortsCodesByMeaning) {
  struct Case {
    int err;
    FailureKind kind;
  };
  const Case cases[] = {
      {ENOENT, FailureKind::kFileNotFound},
      {ENOTDIR, FailureKind::kInvalidFilename},
      {EMFILE, FailureKind::kTooManyOpenFiles},
      {ENFILE, FailureKind::kTooManyOpenFiles},
      {EACCES, FailureKind::kAccessDenied},
      {EPERM, FailureKind::kAccessDenied},
      {EROFS, FailureKind::kAccessDenied},
      {EISDIR, FailureKind::kAccessDenied},
      {ENOSPC, FailureKind::kOther},
      {EIO, FailureKind::kOther},
      {ENAMETOOLONG, FailureKind::kOther},
  };
  for (const Case& c : cases) {
    Failure f = FailureFromErrno(c.err);
    EXPECT_EQ(f.kind, c.kind) << c.err;
    // The code is kept even for kOther, where the kind alone says little.
    EXPECT_EQ(f.code, c.err);
  }
}

TEST(FailureForMissing, TellsAMissingFileFromAMissingFolder) {
  test::TempDir dir;
  EXPECT_EQ(FailureForMissing((dir / "gone.txt").c_str()).kind, FailureKind::kFileNotFound);
  EXPECT_EQ(FailureForMissing((dir / "gone/x.txt").c_str()).kind, FailureKind::kInvalidFilename);
  // The root and, below, the current folder count as existing parents, though the path names no
  // folder before its last slash or has no slash.
  EXPECT_EQ(FailureForMissing("/gone.txt").kind, FailureKind::kFileNotFound);
  EXPECT_EQ(FailureForMissing("gone-here.txt").kind, FailureKind::kFileNotFound);
}

}  // namespace
}  // namespace ravelin::platform
