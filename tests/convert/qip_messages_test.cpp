// What a merge reads of QIP lines: marker lines, and the time at the end of a header line.
#include "convert/qip_messages.h"

#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <string>

namespace ravelin {
namespace {

const std::string kTime = "(18:05:33 24/12/2007)";

TEST(HeaderTime, OrdersByYearMonthDayHourMinuteSecond) {
  EXPECT_EQ(HeaderTime("Fox " + kTime), 20071224180533u + 1);
  EXPECT_EQ(HeaderTime("(00:00:00 00/00/0000)"), 1u);
  EXPECT_EQ(HeaderTime("(23:59:59 31/12/9999)"), 99991231235959u + 1);
  // Only the last bytes count: what stands before them is any name.
  EXPECT_EQ(HeaderTime("a (01:02:03 04/05/0607) b " + kTime), HeaderTime(kTime));
  EXPECT_LT(*HeaderTime("(23:59:59 31/12/2006)"), *HeaderTime("(00:00:00 01/01/2007)"));
  EXPECT_LT(*HeaderTime("(18:05:33 24/11/2007)"), *HeaderTime("(18:05:32 24/12/2007)"));
}

// Every byte of the time in turn made wrong, by a byte next to the right ones and by bytes that
// only look alike in part (the same low or high half): no time.
TEST(HeaderTime, AnyWrongByteGivesNoTime) {
  EXPECT_EQ(HeaderTime(kTime.substr(1)), std::nullopt);  // too short
  for (std::size_t at = 0; at < kTime.size(); ++at) {
    for (unsigned char bad : {0x00, 0x2F, 0x3A, 0x40, 0x20, 0x29, 0x28, 0x2F + 0x80, 0x35 + 0x80,
                              0x35 + 0x10, 0x35 - 0x10, 0x3F, 0xFF}) {
      std::string header = "Owl " + kTime;
      if (static_cast<unsigned char>(header[4 + at]) == bad) {
        continue;
      }
      header[4 + at] = static_cast<char>(bad);
      const bool digit_place = kTime[at] >= '0' && kTime[at] <= '9';
      if (digit_place && bad >= '0' && bad <= '9') {
        continue;
      }
      EXPECT_EQ(HeaderTime(header), std::nullopt) << "byte " << at << " as " << int{bad};
    }
  }
}

// The machine's byte order picks one reading; the other must agree, byte for byte: every byte
// of a time, in turn, as every value.
TEST(HeaderTime, BothReadingsAgreeOnEveryByte) {
  if constexpr (std::endian::native != std::endian::little) {
    GTEST_SKIP() << "words store their first byte high here: only one reading runs";
  }
  for (const std::string& time :
       {kTime, std::string("(00:00:00 00/00/0000)"), std::string("(23:59:59 31/12/9999)")}) {
    for (std::size_t at = 0; at < time.size(); ++at) {
      for (int value = 0; value < 256; ++value) {
        std::string bytes = time;
        bytes[at] = static_cast<char>(value);
        EXPECT_EQ(HeaderTimeByteByByte(bytes.data()), HeaderTimeByWords(bytes.data()))
            << bytes << ": byte " << at << " as " << value;
      }
    }
  }
}

TEST(MarkerLine, TellsMarkerLinesOfEitherDirectionAndTheirLineEnds) {
  const std::string right = "-------------------------------------->-";
  const std::string left = "--------------------------------------<-";
  struct Case {
    std::string start;  // at least kMarkerLineProbe bytes
    std::size_t size;
  };
  const Case cases[] = {
      {right + "\r\nFox", 42},  {left + "\nFox (", 41},    {right + " \r\nFox", 0},
      {right + "\r\r\nFox", 0}, {"-" + right + "\r\n", 0}, {right.substr(1) + "\r\nFox", 0},
      {right + "-\r\nFox", 0},  {right + "\rFox (", 0},    {std::string(42, '-'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(MarkerLineSize(c.start), c.size);
    const std::size_t lf = c.start.find('\n');
    EXPECT_EQ(IsQipMarkerLine(c.start.substr(0, lf == std::string::npos ? lf : lf + 1)),
              c.size != 0);
  }
  // Any other byte anywhere in the marker makes it text, as its line does.
  for (std::size_t at = 0; at < right.size(); ++at) {
    for (char other : {'x', '=', '\0', '>', '<', '-'}) {
      std::string start = right + "\r\nFox";
      if (start[at] == other || (at == 38 && other == '<')) {
        continue;
      }
      start[at] = other;
      EXPECT_EQ(MarkerLineSize(start), 0u) << "byte " << at << " as " << other;
    }
  }
}

}  // namespace
}  // namespace ravelin
