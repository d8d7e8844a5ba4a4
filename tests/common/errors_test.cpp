/*
 * Checks which text an I/O failure gets for its kind, and which texts are closed with a full stop.
 * InOutErrorText and the message of EInOutError must agree, and neither ends with a stop;
 * WithFullStop adds it separately.
 */
#include "common/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace ravelin {
namespace {

using platform::FailureKind;

TEST(InOutErrorText, GivesTheTextOfEachKind) {
  struct Case {
    platform::Failure failure;
    const char* text;
  };
  // Only kOther puts the system's error number into the text; the named kinds leave it out.
  const Case cases[] = {
      {{FailureKind::kFileNotFound, ENOENT}, "File not found"},
      {{FailureKind::kInvalidFilename, ENOTDIR}, "Invalid filename"},
      {{FailureKind::kTooManyOpenFiles, EMFILE}, "Too many open files"},
      {{FailureKind::kAccessDenied, EACCES}, "File access denied"},
      {{FailureKind::kOther, 28}, "I/O error 28"},    // a full disk on Linux
      {{FailureKind::kOther, 112}, "I/O error 112"},  // and on Windows
      {{FailureKind::kOther, 32}, "I/O error 32"},    // a sharing violation
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InOutErrorText(c.failure), c.text);
    EXPECT_EQ(EInOutError(c.failure).Message(), c.text);
  }
}

TEST(WithFullStop, AppendsOneOnlyAfterBytesAboveTheFullStop) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // The last byte decides, compared with "." (0x2E): "/" is 0x2F and gets a stop, "-" is 0x2D and
  // does not. Bytes must compare as unsigned, or 0xF2 would count as negative and lose its stop.
  // Empty text has no last byte and stays empty.
  const Case cases[] = {
      {"File not found", "File not found."},
      {"I/O error 32", "I/O error 32."},
      {"List index out of bounds (7)", "List index out of bounds (7)"},
      {"Done.", "Done."},
      {"", ""},
      {"Wow!", "Wow!"},
      {"a,", "a,"},
      {"a-", "a-"},
      {"a ", "a "},
      {"a\"", "a\""},
      {"a/", "a/."},
      {"a:", "a:."},
      {"a?", "a?."},
      {"a>", "a>."},
      {"\xCF\xF0\xE8\xE2\xE5\xF2", "\xCF\xF0\xE8\xE2\xE5\xF2."},  // Cyrillic in CP1251
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithFullStop(c.text), c.shown) << c.text;
  }
}

}  // namespace
}  // namespace ravelin
