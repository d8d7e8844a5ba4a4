// Plain runs of lines, and the block path through them, held to the line-by-line rules.
#include "convert/plain_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convert/converted_history.h"
#include "convert/line_converter.h"
#include "convert/parted_conversion.h"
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

// The history's conversion as a run makes it: plain lines in bulk (with `parts`, on several
// cores), the rest line by line.
std::string InBlocks(const std::string& path, PartedConversion* parts = nullptr) {
  TextBuffers buffers;
  LogReader reader(buffers);
  reader.Open(path);
  LineBlock block(TextBuffers::kBlockSize);
  ConvertedHistory converted(reader, block, parts);
  std::string out;
  std::string_view bytes;
  while (converted.Next(bytes)) {
    out.append(bytes);
  }
  return out;
}

// The same as a conversion writes it out: a call's pieces at a time, the caller taking turns
// with two blocks. Each call's pieces must stay as they were through the call after it, while
// they are written out; `pieces_seen` counts the most pieces one call gave.
std::string InPieces(const std::string& path, PartedConversion* parts, std::size_t& pieces_seen) {
  TextBuffers buffers;
  LogReader reader(buffers);
  reader.Open(path);
  LineBlock blocks[2] = {LineBlock(TextBuffers::kBlockSize), LineBlock(TextBuffers::kBlockSize)};
  ConvertedHistory converted(reader, blocks[0], parts);
  std::string out;
  ConvertedPieces pieces;
  std::vector<std::string_view> before;
  std::string before_bytes;
  pieces_seen = 0;
  for (int next = 0; converted.Next(blocks[next], pieces); next = 1 - next) {
    std::string still;
    for (std::string_view piece : before) {
      still.append(piece);
    }
    EXPECT_TRUE(still == before_bytes) << "the pieces of the call before changed";
    before.assign(pieces.begin(), pieces.end());
    before_bytes.clear();
    for (std::string_view piece : pieces) {
      before_bytes.append(piece);
    }
    out.append(before_bytes);
    pieces_seen = std::max(pieces_seen, pieces.Views().size());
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

// A random history of marker lines, headers, text and lines that begin with dashes, dense in
// what changes a line's conversion; with `odd`, lone CRs, LF alone and end-of-file marks too.
std::string RandomHistory(std::mt19937& random, std::size_t size, bool odd) {
  const char* const lines[] = {"--->>>---",
                               "---<<<---",
                               "#Fox%%24.12.2007 18:05:33%%",
                               "#A",
                               "",
                               "Hello, world",
                               "-",
                               "--",
                               "--->>>--",
                               "x--->>>---",
                               "--->>>------<<<---",
                               "--->>>--- ",
                               "-------------------------------------->-",
                               "x"};
  std::string text = "1\r\n2\r\n3\r\n4\r\n5\r\n";
  while (text.size() < size) {
    const std::size_t pick = random() % (std::size(lines) + 2);
    if (pick < std::size(lines)) {
      text += lines[pick];
    } else {
      text.append(random() % 300, static_cast<char>('a' + random() % 26));
    }
    if (odd && random() % 40 == 0) {
      const char* const odd_bytes[] = {"a\rb", "\n", "\x1a", "\r"};
      text += odd_bytes[random() % std::size(odd_bytes)];
    }
    text += "\r\n";
  }
  return text;
}

// The plain lines of a history taken in parts, cut anywhere, give what the line-by-line rules
// give: parts of every size and count, histories with lines the parts do not take and without.
TEST(ConvertedHistory, PartsConvertAsLineByLine) {
  std::mt19937 random(28);
  test::TempDir dir;
  std::vector<std::unique_ptr<PartedConversion>> ways;  // made once: each has its threads
  for (std::size_t parts : {2, 3, 4}) {
    for (std::size_t minimum : {7, 61, 300}) {
      ways.push_back(std::make_unique<PartedConversion>(parts, minimum));
    }
  }
  for (int round = 0; round < 1500; ++round) {
    const bool odd = round % 3 == 0;
    const std::string bytes = RandomHistory(random, 200 + random() % 20000, odd);
    test::WriteBytes(dir / "h.txt", bytes);
    PartedConversion& parts = *ways[random() % ways.size()];
    std::size_t pieces = 0;
    const std::string expected = LineByLine(dir / "h.txt");
    ASSERT_TRUE(InPieces(dir / "h.txt", &parts, pieces) == expected)
        << "round " << round << ", " << parts.Parts() << " parts of " << parts.MinimumPart();
    ASSERT_TRUE(InBlocks(dir / "h.txt", &parts) == expected) << "round " << round;
  }
}

// A history of many blocks goes in parts block after block, the parts of the machine's size;
// lines the parts do not take, here and there, are taken line by line and the parts go on.
TEST(ConvertedHistory, ALargeHistoryGoesInParts) {
  std::mt19937 random(5);
  const std::string plain = RandomHistory(random, 3 << 20, false);
  std::string with_odd = plain;
  for (std::size_t at : {std::size_t{700000}, std::size_t{1400000}, std::size_t{2500000}}) {
    with_odd.insert(with_odd.find("\r\n", at), "\r.");
  }
  with_odd.insert(with_odd.find("\r\n", 2000000) + 2, "a\nb\r\n");
  for (const std::string& bytes : {plain, with_odd}) {
    test::TempDir dir;
    test::WriteBytes(dir / "h.txt", bytes);
    PartedConversion parts(PartedConversion::kMaxParts);
    std::size_t pieces = 0;
    EXPECT_TRUE(InPieces(dir / "h.txt", &parts, pieces) == LineByLine(dir / "h.txt"));
    EXPECT_GT(pieces, 2u);  // the parts were taken
  }
}

}  // namespace
}  // namespace ravelin
