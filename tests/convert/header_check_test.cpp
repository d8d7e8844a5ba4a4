// The check of header lines: what --check reports, found as the conversion reads a history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "convert/engine.h"
#include "support/temp_dir.h"

namespace ravelin {
namespace {

using test::TempDir;
using test::WriteBytes;

TEST(CheckHeaders, FindsTheHeadersOutOfShapeWithTheirLineNumbers) {
  TempDir folder;
  const std::string path = folder / "D[i]Chat_hist_fox.txt";
  // The first five lines are dropped, markers and all; a header follows a marker; a line after
  // a header or a text line is never one, whatever it looks like.
  WriteBytes(path,
             "--->>>---\r\n#not checked\r\n3\r\n4\r\n5\r\n"
             "--->>>---\r\n#Fox%%24.12.2007 18:05:33%%\r\nHello\r\n"        // 6-8: in shape
             "---<<<---\r\n#Fox 24.12.2007 18:05:33\r\n#x\r\n"              // 9-11: 10 is not
             "--->>>---\r\n\r\n"                                            // 12-13: empty header
             "text\r\n#Fox\r\n---<<<---\r\n#%%24.12.2007 18:05:33%%\r\n");  // 14-17: 17 in shape
  std::vector<MisshapenHeader> found;
  const long count =
      CheckHeaders(path, [&found](const MisshapenHeader& header) { found.push_back(header); });
  EXPECT_EQ(count, 2);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].line_number, 10);
  EXPECT_EQ(found[0].line, "#Fox 24.12.2007 18:05:33");
  EXPECT_NE(found[0].converted, found[0].line);
  EXPECT_EQ(found[1].line_number, 13);
  EXPECT_EQ(found[1].line, "");
}

TEST(CheckHeaders, AMissingHistoryFailsNamingIt) {
  TempDir folder;
  const std::string path = folder / "D[i]Chat_hist_gone.txt";
  try {
    CheckHeaders(path, [](const MisshapenHeader&) { ADD_FAILURE() << "nothing to find"; });
    FAIL() << "no failure";
  } catch (const EInOutError& failure) {
    EXPECT_EQ(failure.Path(), path);
  }
}

}  // namespace
}  // namespace ravelin
