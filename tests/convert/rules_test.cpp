/*
 * Checks the rules that turn DiChat history lines into QIP ones, from whole line lists down to the
 * two text helpers. Convert puts leading lines before a body, runs ConvertLines into a
 * RecordingWriter and returns what was written; tests that choose the leading lines or a write
 * failure drive the writer themselves. The header tests call RewriteHeaderLine and
 * IsWellFormedHeader directly and tie the two together by rebuilding the output from fixed
 * offsets.
 */
#include "convert/line_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"

namespace ravelin {
namespace {

using Lines = std::vector<std::string>;

// Copies as std::string, so that a test can append a blank, a tab or a NUL to a marker.
const std::string kRight(kDiChatRightMarker);
const std::string kLeft(kDiChatLeftMarker);
const std::string kQipRight(kQipRightMarker);
const std::string kQipLeft(kQipLeftMarker);

// Takes the place of an output file: ConvertLines accepts an object with WriteNextLine, so lines
// can be kept in memory and a failure raised at a chosen one.
class RecordingWriter {
 public:
  void WriteNextLine(std::string_view line) {
    // The count of lines already written is the index of the one being offered, so fail_at = 2
    // refuses the third line. The default of -1 refuses none.
    if (fail_at >= 0 && static_cast<int>(written.size()) == fail_at) {
      throw EInOutError({platform::FailureKind::kOther, 28});
    }
    written.emplace_back(line);
  }
  Lines written;
  int fail_at = -1;
};

// Converts whole files: five leading lines, then `body`.
Lines Convert(const Lines& body, int leading = 5) {
  Lines source;
  for (int i = 0; i < leading; ++i) {
    source.push_back("lead " + std::to_string(i));
  }
  source.insert(source.end(), body.begin(), body.end());
  RecordingWriter writer;
  ConvertLines(source, writer);
  return writer.written;
}

TEST(ConvertLines, ConvertsTheWorkedExample) {
  // The empty line after the last marker is taken as its header and becomes " ( //)". The "#Fox"
  // line after it then follows an empty line, not a marker, and is copied as text.
  EXPECT_EQ(Convert({kRight, "#Fox%%24.12.2007 18:05:33%%", "Hello!", "", kLeft,
                     "#Red Owl%%24.12.2007 18:06:10%%", "Hi.", kRight, "",
                     "#Fox%%25.12.2007 09:00:01%%", "Bye."}),
            (Lines{kQipRight, "Fox (18:05:33 24/12/2007)", "Hello!", "", kQipLeft,
                   "Red Owl (18:06:10 24/12/2007)", "Hi.", kQipRight, " ( //)",
                   "#Fox%%25.12.2007 09:00:01%%", "Bye."}));
}

TEST(ConvertLines, FiveLinesOrFewerGiveNothing) {
  for (int leading = 0; leading <= 5; ++leading) {
    EXPECT_TRUE(Convert({}, leading).empty()) << leading;
  }
}

TEST(ConvertLines, LineSixIsNeverAHeaderLine) {
  const Lines source = {"1", "2", "3", "4", kRight, kLeft, "#x"};
  RecordingWriter writer;
  ConvertLines(source, writer);
  EXPECT_EQ(writer.written, (Lines{kQipLeft, "x (x x/x/x)"}));
}

TEST(ConvertLines, MarkerRulesFollowTheUnconvertedLineBefore) {
  struct Case {
    const char* name;
    Lines body;
    Lines output;
  };
  // In the first case kLeft is rewritten as the header of kRight, yet the line after it is a
  // header too, since the rule looks at the source line and not at what was written for it. In the
  // near-miss case the rewritten line ends with a blank and so is no marker, and "next" stays
  // text.
  const Case cases[] = {
      {"marker_after_marker_is_a_header",
       {kRight, kLeft, "#Fox%%24.12.2007 18:05:33%%"},
       {kQipRight, "- (--<<<- -/-/<<<-)", "Fox (18:05:33 24/12/2007)"}},
      {"marker_as_last_line", {"text", kLeft}, {"text", kQipLeft}},
      {"marker_with_trailing_blank",
       {kRight + " ", "#Fox%%24.12.2007 18:05:33%%"},
       {kRight + " ", "#Fox%%24.12.2007 18:05:33%%"}},
      {"marker_with_trailing_tab", {kLeft + "\t", "x"}, {kLeft + "\t", "x"}},
      {"qip_marker_is_text",
       {kQipRight, "#Fox%%24.12.2007 18:05:33%%"},
       {kQipRight, "#Fox%%24.12.2007 18:05:33%%"}},
      {"marker_then_nul_is_text",
       {kRight + std::string(1, '\0'), "#A"},
       {kRight + std::string(1, '\0'), "#A"}},
      {"near_miss_after_marker_is_rewritten",
       {kRight, kRight + " ", "next"},
       {kQipRight, "-- (-->>>-- --/--/>>--)", "next"}},
      {"letters_for_digits",
       {kLeft, "#Fox%%ab.cd.efgh ij:kl:mn%%"},
       {kQipLeft, "Fox (ij:kl:mn ab/cd/efgh)"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.body), c.output) << c.name;
  }
}

TEST(RewriteHeaderLine, RewritesShortAndMisshapenLinesByTheClampingRules) {
  struct Case {
    std::string header;
    std::string output;
  };
  // Parts are cut at fixed distances from the end of the line. "#Fox%%4.1.2008 9:05:33%%" has 24
  // characters; its last 21 start at "x%%4.1.2008", so the day is "x%", the month "4." and the
  // year ".200".
  const Case cases[] = {
      {"", " ( //)"},
      {"#", " ( //)"},
      {"#A", "A (A A/A/A)"},
      {"#AB", " ( //)"},
      {"#ABCDE", " (ABC /BC/ABC)"},
      {"#12:34:56%%", " (12:34:56 /2:/4:56)"},
      {"#%%24.12.2007 18:05:33%%", " (18:05:33 24/12/2007)"},
      {"#24.12.2007 18:05:33%%", "24 (18:05:33 24/12/2007)"},
      {"#Fox%%4.1.2008 9:05:33%%", " ( 9:05:33 x%/4./.200)"},
      {"---<<<---", "- (--<<<- -/-/<<<-)"},
      {"--->>>---", "- (-->>>- -/-/>>>-)"},
      {"#Fox%%24.12.2007 18:05:33%%", "Fox (18:05:33 24/12/2007)"},
      {"#\xCB\xE8\xF1\xE0%%24.12.2007 18:05:33%%", "\xCB\xE8\xF1\xE0 (18:05:33 24/12/2007)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RewriteHeaderLine(c.header), c.output) << c.header;
  }
}

// The shape check agrees with the rewrite: a line it accepts comes out with every part in place,
// and each way a line can miss the shape is caught.
TEST(IsWellFormedHeader, AcceptsOnlyLinesWhosePartsLandInPlace) {
  struct Case {
    std::string header;
    bool well_formed;
  };
  const Case cases[] = {
      {"#Fox%%24.12.2007 18:05:33%%", true},
      {"#%%24.12.2007 18:05:33%%", true},                  // 24 characters, no name
      {"#\xCB\xE8\xF1\xE0  24.12.2007 18:06:10 :", true},  // spaces and " :" around it
      {"#Fox%%24/12/2007_18:05:33%%", true},               // other separators
      {"#" + std::string(5000, 'n') + "%%24.12.2007 18:05:33%%", true},
      {"@Fox%%24.12.2007 18:05:33%%", true},  // another separator first
      {"Fox%%24.12.2007 18:05:33%%", false},  // no "#": the name's first letter is dropped
      {"\xCB\xE8\xF1\xE0%%24.12.2007 18:05:33%%", false},
      {"#24.12.2007 18:05:33%%", false},  // 23 characters
      {"", false},
      {"#Fox%%4.1.2008 9:05:33%%", false},        // unpadded numbers
      {"#Fox%%24.12.2007 18:05:33%%x", false},    // one character too many
      {"#Fox%%24.12.2007 18:05:33%", false},      // one too few
      {"#Fox%%24.12.2007 18.05.33%%", false},     // no colons in the time
      {"#Fox%%ab.cd.efgh ij:kl:mn%%", false},     // letters for digits
      {"#Fox%%24.12.2007 18:05:3x%%", false},     // the last digit
      {"#Fo%x24.12.2007 18:05:33%%", false},      // a letter before the day
      {"#Fox%%24.12.2007 18:05:33%\xE0", false},  // a letter of CP1251 at the end
      {"#Fox%%24\t12.2007 18:05:33%%", false},    // a control character
      {"#Fox%%24.12.2007" + std::string(1, '\0') + "18:05:33%%", false},
      {std::string(kDiChatLeftMarker), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWellFormedHeader(c.header), c.well_formed) << c.header;
    if (c.well_formed) {
      // The parts as they stood, put into QIP's layout.
      const std::string end = c.header.substr(c.header.size() - 21);
      // 24 is the first character, two before the date and the 21 of end: 10 for the date, a
      // space, 8 for the time and two more. The 27 characters of "#Fox%%24.12.2007 18:05:33%%"
      // leave a name of 3.
      const std::string name = c.header.substr(1, c.header.size() - 24);
      EXPECT_EQ(RewriteHeaderLine(c.header), name + " (" + end.substr(11, 8) + " " +
                                                 end.substr(0, 2) + "/" + end.substr(3, 2) + "/" +
                                                 end.substr(6, 4) + ")")
          << c.header;
    }
  }
}

// Lines are never cut: a long header line is rewritten from its own end, a long text line
// copied whole, and a NUL is a byte like any other.
TEST(ConvertLines, KeepsLongLinesAndNulBytesWhole) {
  const std::string long_text(5000, 't');
  const std::string long_name(5000, 'n');
  // The length is given because a string made from the literal alone would end at the NUL.
  const std::string with_nul("a\0b", 3);
  const std::string nul_name("N\0me", 4);
  EXPECT_EQ(Convert({long_text, kRight, "#" + long_name + "%%24.12.2007 18:05:33%%", with_nul,
                     kLeft, "#" + nul_name + "%%24.12.2007 18:05:33%%", std::string(1, '\0')}),
            (Lines{long_text, kQipRight, long_name + " (18:05:33 24/12/2007)", with_nul, kQipLeft,
                   nul_name + " (18:05:33 24/12/2007)", std::string(1, '\0')}));
}

TEST(ConvertLines, StopsAtTheFirstFailedWrite) {
  const Lines source = {"1", "2", "3", "4", "5", "a", "b", "c", "d"};
  RecordingWriter writer;
  writer.fail_at = 2;
  EXPECT_THROW(ConvertLines(source, writer), EInOutError);
  EXPECT_EQ(writer.written, (Lines{"a", "b"}));
}

TEST(LastChars, ClampsToTheText) {
  struct Case {
    std::string text;
    std::uint16_t n;
    std::string result;
  };
  // A count above the length gives the whole text. The last row uses the largest 16-bit count on a
  // longer text.
  const Case cases[] = {
      {"abcdef", 2, "ef"}, {"abcdef", 6, "abcdef"},
      {"abc", 8, "abc"},   {"", 4, ""},
      {"abc", 0, ""},      {std::string(70000, 'x'), 65535, std::string(65535, 'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastChars(c.text, c.n), c.result) << c.text.substr(0, 10) << " " << c.n;
  }
}

TEST(DeleteChars, RemovesOnlyWithinTheText) {
  struct Case {
    std::string text;
    std::int64_t p;
    std::int64_t c;
    std::string result;
  };
  // Positions count from 1. A count past the end stops there, so 5 and 9 remove "ef". A position
  // below 1 removes nothing, even when the count would reach into the text, as -3 and 9 would.
  const Case cases[] = {
      {"abcdef", 1, 1, "bcdef"},  {"abcdef", 5, 2, "abcd"},    {"abcdef", 5, 9, "abcd"},
      {"abcdef", 0, 2, "abcdef"}, {"abcdef", -3, 9, "abcdef"}, {"abcdef", 7, 1, "abcdef"},
      {"abcdef", 2, 0, "abcdef"}, {"abcdef", 2, -1, "abcdef"}, {"", 1, 1, ""},
      {"abcdef", 6, 1, "abcde"},  {"abcdef", 2, 2, "adef"},    {"abcdef", 1, 9, ""},
  };
  for (Case c : cases) {
    std::string text = c.text;
    DeleteChars(text, c.p, c.c);
    EXPECT_EQ(text, c.result) << c.text << " " << c.p << " " << c.c;

    // A view gives the same wherever the deletion reaches an end of the text.
    std::string_view view = c.text;
    // True when the result is a prefix or a suffix of the text, which covers unchanged and emptied
    // texts too. The size comparison keeps the subtraction from wrapping.
    bool at_an_end =
        c.text.rfind(c.result, 0) == 0 ||
        (c.text.size() >= c.result.size() &&
         c.text.compare(c.text.size() - c.result.size(), std::string::npos, c.result) == 0);
    if (at_an_end) {
      DeleteChars(view, c.p, c.c);
      EXPECT_EQ(view, c.result) << c.text << " " << c.p << " " << c.c;
    } else {
      // A view can only lose characters at its ends. Taking 2 and 2 out of "abcdef" would leave
      // "adef", which is not one stretch of the text, so the call throws instead.
      EXPECT_THROW(DeleteChars(view, c.p, c.c), std::logic_error);
    }
  }
}

}  // namespace
}  // namespace ravelin
