// A replacement whose bytes equal the file of its name leaves that file alone, on every system.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/replacement.h"
#include "support/created_replacement.h"
#include "support/temp_dir.h"

namespace ravelin::platform {
namespace {

// An output whose bytes equal the file of its name leaves that file alone (same file, same
// times); any difference, a shorter or longer output included, replaces it. The bytes come a
// call each, or all in one call.
TEST(Replacement, LeavesAnUnchangedFileAlone) {
  struct Case {
    const char* name;
    std::string old_bytes;
    std::vector<std::string> writes;
    bool unchanged;
  };
  const std::string big(600 * 1024, 'b');
  const Case cases[] = {
      {"equal", "abc\r\n", {"ab", "c\r\n"}, true},
      {"both empty", "", {}, true},
      {"equal, large", big, {big.substr(0, 100), big.substr(100)}, true},
      {"shorter", "abc\r\n", {"abc"}, false},
      {"longer", "abc", {"abc", "d"}, false},
      {"differs at the end of a large file", big, {big.substr(0, big.size() - 1) + "c"}, false},
      {"differs in the first write", "abc", {"xbc"}, false},
      {"empty, old was not", "abc", {}, false},
  };
  for (const Case& c : cases) {
    for (const bool gathered : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (gathered ? ", in one call" : ""));
      test::TempDir dir;
      test::WriteBytes(dir / "out.txt", c.old_bytes);
      // Written long ago, so that a file put in its place now shows other times.
      std::filesystem::last_write_time(
          dir / "out.txt",
          std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
      const auto before = IdentityOf(dir / "out.txt");
      const auto written = std::filesystem::last_write_time(dir / "out.txt");
      Replacement r = test::CreatedReplacement(dir / "out.txt");
      std::string expected;
      for (const std::string& bytes : c.writes) {
        if (!gathered) {
          ASSERT_FALSE(r.Write(bytes.data(), bytes.size()));
        }
        expected += bytes;
      }
      if (gathered) {
        ASSERT_FALSE(r.Write(std::vector<std::string_view>(c.writes.begin(), c.writes.end())));
      }
      EXPECT_EQ(r.Unchanged(), c.unchanged);
      ASSERT_FALSE(r.Keep());
      EXPECT_EQ(test::ReadBytes(dir / "out.txt"), expected);
      EXPECT_EQ(IdentityOf(dir / "out.txt") == before, c.unchanged);
      EXPECT_EQ(std::filesystem::last_write_time(dir / "out.txt") == written, c.unchanged);
      EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"out.txt"}));
    }
  }
}

}  // namespace
}  // namespace ravelin::platform
