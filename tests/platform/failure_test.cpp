#include "platform/failure.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/temp_dir.h"

namespace ravelin::platform {
namespace {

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
    EXPECT_EQ(f.code, c.err);
  }
}

TEST(FailureForMissing, TellsAMissingFileFromAMissingFolder) {
  test::TempDir dir;
  EXPECT_EQ(FailureForMissing((dir / "gone.txt").c_str()).kind, FailureKind::kFileNotFound);
  EXPECT_EQ(FailureForMissing((dir / "gone/x.txt").c_str()).kind, FailureKind::kInvalidFilename);
  EXPECT_EQ(FailureForMissing("/gone.txt").kind, FailureKind::kFileNotFound);
  EXPECT_EQ(FailureForMissing("gone-here.txt").kind, FailureKind::kFileNotFound);
}

}  // namespace
}  // namespace ravelin::platform
