/*
 * Checks path conversion and opening files for reading on a POSIX system. An Outcome that tests
 * true is a failure, so the refusals assert it true and the successful open asserts it false.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix/system_calls.h"
#include "support/temp_dir.h"

namespace ravelin::platform {
namespace {

TEST(NativePath, TurnsBackslashesIntoSlashesOnly) {
  EXPECT_EQ(NativePath("C:\\a b\\c.txt"), "C:/a b/c.txt");
  EXPECT_EQ(NativePath("\\"), "/");
  EXPECT_EQ(NativePath("/x/y\\"), "/x/y/");
  EXPECT_EQ(NativePath("*?[]\"<>|~$HOME"), "*?[]\"<>|~$HOME");
}

// A pipe named like a history file must not hang the program waiting for a writer.
TEST(OpenForReading, RefusesAPipeWithoutWaiting) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0644), 0);
  FileHandle file = kNoFile;
  std::uint64_t size = 0;
  Outcome failure = OpenForReading(dir / "pipe.txt", file, size);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, FailureKind::kAccessDenied);
  EXPECT_EQ(file, kNoFile);
}

TEST(OpenForReading, RefusesAPathHoldingANul) {
  test::TempDir dir;
  test::WriteBytes(dir / "a", "x");
  FileHandle file = kNoFile;
  std::uint64_t size = 0;
  // The length 3 keeps the NUL and the b in the string. File a exists, so a path cut at the NUL
  // would open it instead of being refused.
  Outcome failure = OpenForReading(dir / std::string("a\0b", 3), file, size);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, EINVAL);
}

TEST(OpenForReading, ReportsTheSize) {
  test::TempDir dir;
  test::WriteBytes(dir / "f", std::string(1234, 'x'));
  FileHandle file = kNoFile;
  std::uint64_t size = 0;
  ASSERT_FALSE(OpenForReading(dir / "f", file, size));
  EXPECT_EQ(size, 1234u);
  // Closing also resets the caller's handle to kNoFile, so a closed one is not mistaken for an
  // open file.
  CloseReading(file);
  EXPECT_EQ(file, kNoFile);
}

}  // namespace
}  // namespace ravelin::platform
