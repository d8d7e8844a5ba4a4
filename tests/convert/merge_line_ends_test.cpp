// Line ends as a merge compares and writes them, whatever pieces the bytes come in.
#include "convert/merge_line_ends.h"

#include <gtest/gtest.h>

#include <string>

namespace ravelin {
namespace {

struct LineEndCase {
  std::string bytes;
  std::string with_cr_lf;  // each LF alone with a CR before it
  std::string with_lf;     // each CR LF as LF alone
};

const LineEndCase kCases[] = {
    {"", "", ""},
    {"a\r\nb\r\n", "a\r\nb\r\n", "a\nb\n"},
    {"a\nb\n", "a\r\nb\r\n", "a\nb\n"},
    {"\n\n\r\n", "\r\n\r\n\r\n", "\n\n\n"},
    {"a\rb\r\r\nc\r", "a\rb\r\r\nc\r", "a\rb\r\nc\r"},  // a CR alone is a byte of its line
    {"\r", "\r", "\r"},
};

// Every way of cutting the bytes in two, so that a CR and its LF may come in two pieces.
TEST(MergeLineEnds, TheSameWhateverThePieces) {
  for (const LineEndCase& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(WithCrLf(c.bytes), c.with_cr_lf);
    StreamHash expected;
    expected.Add(c.with_cr_lf);
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      const std::string first = c.bytes.substr(0, cut);
      const std::string second = c.bytes.substr(cut);
      LineEndHash hash;
      hash.Add(first);
      hash.Add(second);
      EXPECT_EQ(hash.Value(), expected.Value()) << "cut at " << cut;
      EXPECT_EQ(hash.LoneLineFeeds(), c.with_cr_lf.size() - c.bytes.size());
      EXPECT_EQ(LoneLineFeeds(second, first.empty() ? 0 : first.back()) + LoneLineFeeds(first),
                hash.LoneLineFeeds());

      std::string written;
      auto write = [&written](std::string_view bytes) { written += bytes; };
      LfWriter writer;
      writer.Take(first, write);
      writer.Take(second, write);
      writer.Finish(write);
      EXPECT_EQ(written, c.with_lf) << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace ravelin
