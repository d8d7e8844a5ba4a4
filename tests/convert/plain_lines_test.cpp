// Plain runs of lines, and the block path through them, held to the line-by-line rules.
#include "convert/plain_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "convert/converted_history.h"
#include "convert/line_converter.h"
#include "support/temp_dir.h"
#include "textio/buffers.h"
#include "textio/log_reader.h"

namespace ravelin {
namespace {

// The first event by the plain rules: each byte looked at on its own.
LineEvent Plainly(const std::string& data, std::size_t from) {
  for (std::size_t i = from; i < data.size(); ++i) {
    const bool line_start = i == 0 || data[i - 1] == '\n';
    const bool cr_before = i > 0 && data[i - 1] == '\r';
    if (data[i] == '\x1a' || (data[i] == '\r' && i + 1 < data.size() && data[i + 1] != '\n') ||
        (data[i] == '\n' && !cr_before)) {
      return {LineEvent::kOddByte, i};
    }
    if (data[i] == '-' && line_start) {
      return {LineEvent::kDash, i};
    }
  }
  return {LineEvent::kNone, data.size()};
}

// Every width finds what the plain rules find, on texts dense with what it looks for, from
// every kind of starting place.
TEST(NextLineEvent, EveryWidthFindsWhatThePlainRulesFind) {
  std::mt19937 random(12);
  const char alphabet[] = {'\r', '\n', '\r', '\n', '-', '-', '\x1a', 'a', 'b', '\xff'};
  for (int round = 0; round < 5000; ++round) {
    std::string data(random() % 150, 'x');
    for (char& c : data) {
      c = alphabet[random() % (round % 3 == 0 ? 4 : sizeof alphabet)];
    }
    const std::size_t from = data.empty() ? 0 : random() % data.size();
    const LineEvent expected = Plainly(data, from);
    auto check = [&](LineEvent found, const char* width) {
      EXPECT_EQ(found.kind, expected.kind) << width << " round " << round;
      EXPECT_EQ(found.at, expected.at) << width << " round " << round;
    };
    check(NextLineEvent(data, from), "dispatched");
    check(plain_lines::FindEvent<plain_lines::Bytewise>(data.data(), from, data.size()), "bytes");
#if defined(__SSE2__)
    check(plain_lines::FindEvent<plain_lines::Sse2>(data.data(), from, data.size()), "sse2");
#endif
#if defined(RAVELIN_HAS_AVX2)
    if (__builtin_cpu_supports("avx2")) {
      check(plain_lines::FindEventAvx2(data.data(), from, data.size()), "avx2");
    }
#endif
  }
}

struct Bytes {
  void WriteNextLine(std::string_view line) { bytes.append(line).append("\r\n"); }
  void WritePart(std::string_view part) { bytes.append(part); }
  void EndLine() { bytes.append("\r\n"); }
  std::string bytes;
};

// The history's conversion line by line: every line read whole, converted on its own.
std::string LineByLine(const std::string& path) {
  LogReader reader;
  reader.Open(path);
  LineConverter converter;
  Bytes out;
  std::string_view line;
  while (reader.NextLine(line)) {
    converter.Take(line, out);
  }
  return out.bytes;
}

// The history's conversion as a run makes it: plain lines in bulk, the rest line by line.
std::string InBlocks(const std::string& path) {
  TextBuffers buffers;
  LogReader reader(buffers);
  reader.Open(path);
  LineBlock block(TextBuffers::kBlockSize);
  ConvertedHistory converted(reader, block);
  std::string out;
  std::string_view bytes;
  while (converted.Next(bytes)) {
    out.append(bytes);
  }
  return out;
}

// Plain stretches and odd lines side by side, markers and headers at the edges of blocks and
// of the plain stretches: the block path writes what the line-by-line rules write.
TEST(ConvertedHistory, BlocksConvertAsLineByLine) {
  const std::size_t block = TextBuffers::kBlockSize;
  const std::string lead = "1\r\n2\r\n3\r\n4\r\n5\r\n";
  const std::string message = "--->>>---\r\n#Fox%%24.12.2007 18:05:33%%\r\nHello!\r\n";
  auto filled = [&](std::size_t size, const std::string& tail) {
    std::string text = lead;
    while (text.size() + tail.size() < size) {
      text += message;
    }
    text.resize(size - tail.size(), 'x');
    text.back() = 'x';  // no CR or LF of a message cut short: the line ends plainly
    return text + "\r\n" + tail;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"messages", lead + message + message},
      {"a marker first after the lead", lead + "---<<<---\r\n#A%%01.02.2003 04:05:06%%\r\n"},
      {"a marker after a marker", lead + "--->>>---\r\n---<<<---\r\nx\r\ny\r\n"},
      {"a marker without its line end at the end", lead + message + "--->>>---"},
      {"near misses", lead + "--->>>--- \r\nx\r\n-- ->>>---\r\n--->>>---x\r\ny\r\n"},
      {"a lone CR amid plain lines", lead + message + "a\rb\r\n" + message},
      {"LF alone amid plain lines", lead + message + "a\nb\r\n\n" + message},
      {"the end mark amid plain lines", lead + message + "a\x1a" + message},
      {"the end mark deep in plain lines", filled(100000, "x\x1a" + message)},
      {"a lone CR deep in plain lines", filled(100000, "x\ry\r\n" + message)},
      {"a CR before a marker", lead + "x\r--->>>---\r\n#B%%01.02.2003 04:05:06%%\r\n"},
      {"a header with a lone CR", lead + "--->>>---\r\n#F\rox%%24.12.2007 18:05:33%%\r\nz\r\n"},
      {"lines across the first block's end", filled(block + 5, message + message)},
      {"a marker across the first block's end", filled(block - 4, message)},
      {"a header across the first block's end", filled(block - 20, message + message)},
      {"CR LF across the first block's end", filled(block, "tail\r\n")},
      {"a line longer than the block",
       lead + message + std::string(block + 10, 'w') + "\r\n" + message},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::WriteBytes(dir / "h.txt", c.bytes);
    EXPECT_TRUE(InBlocks(dir / "h.txt") == LineByLine(dir / "h.txt")) << c.name;
  }
}

}  // namespace
}  // namespace ravelin
