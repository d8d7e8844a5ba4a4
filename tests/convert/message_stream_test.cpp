// Splitting QIP histories into a preamble and messages: where messages begin and end, what time
// each has, and the same messages whatever blocks the bytes come in.
#include "convert/message_stream.h"
#include "convert/qip_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {
namespace {

const std::string kRight = "-------------------------------------->-";
const std::string kLeft = "--------------------------------------<-";

// The bytes of a string, in blocks of `size` bytes, and read again.
class Blocks final : public ByteBlocks, public MessageSource {
 public:
  Blocks(const std::string& bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  bool Next(std::string_view& bytes) override {
    if (at_ >= bytes_.size()) {
      return false;
    }
    bytes = std::string_view(bytes_).substr(at_, size_);
    at_ += bytes.size();
    return true;
  }
  void ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    bytes_.copy(buffer, size, static_cast<std::size_t>(offset));
  }
  const std::string& Path() const override { return path_; }

 private:
  const std::string& bytes_;
  std::size_t size_;
  std::size_t at_ = 0;
  std::string path_ = "x.txt";
};

// Each message as "bytes@time" (the preamble's time is 0); a message held whole holds its
// bytes, and every one names its source.
std::vector<std::string> Messages(const std::string& bytes, std::size_t block,
                                  std::size_t hold_limit = 1 << 20) {
  Blocks blocks(bytes, block);
  SplitMessages messages(blocks, blocks, hold_limit);
  std::vector<std::string> found;
  HistoryMessage message;
  while (messages.Next(message)) {
    EXPECT_EQ(message.source, &blocks);
    EXPECT_EQ(message.preamble, found.empty());
    EXPECT_LE(message.place.offset + message.place.size, bytes.size());
    std::string shown = bytes.substr(message.place.offset, message.place.size);
    shown.append("@").append(std::to_string(message.Time()));
    if (message.Whole()) {
      EXPECT_EQ(message.held, bytes.substr(message.place.offset, message.place.size));
    }
    found.push_back(shown);
  }
  return found;
}

std::string Time(int second) {
  return "@" + std::to_string(20071224180500ull + static_cast<unsigned>(second) + 1);
}

struct SplitCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> messages;  // "bytes@time", the preamble first
};

const SplitCase kSplits[] = {
    {"empty", "", {"@0"}},
    {"a preamble only", "pre\r\nlines\r\n", {"pre\r\nlines\r\n@0"}},
    {"messages, CR LF and LF",
     "pre\r\n" + kRight + "\r\nFox (18:05:01 24/12/2007)\r\nhi\r\n" + kLeft +
         "\nOwl (18:05:02 24/12/2007)\nho\n",
     {"pre\r\n@0", kRight + "\r\nFox (18:05:01 24/12/2007)\r\nhi\r\n" + Time(1),
      kLeft + "\nOwl (18:05:02 24/12/2007)\nho\n" + Time(2)}},
    {"a header without a time has none, whatever the message before has",
     kRight + "\r\nFox (18:05:03 24/12/2007)\r\n" + kRight + "\r\nFox (later)\r\n",
     {"@0", kRight + "\r\nFox (18:05:03 24/12/2007)\r\n" + Time(3),
      kRight + "\r\nFox (later)\r\n@0"}},
    {"a marker right after a marker begins a message, one at the end too",
     kRight + "\r\n" + kLeft + "\r\nOwl (18:05:04 24/12/2007)\r\n" + kRight,
     {"@0", kRight + "\r\n@0", kLeft + "\r\nOwl (18:05:04 24/12/2007)\r\n" + Time(4),
      kRight + "@0"}},
    {"lines like markers are text",
     kRight + "\r\nFox (18:05:05 24/12/2007)\r\n" + kRight + " \r\n-" + kRight + "\r\n" +
         kRight.substr(1) + "\r\n--->>>---\r\n-\r\n",
     {"@0", kRight + "\r\nFox (18:05:05 24/12/2007)\r\n" + kRight + " \r\n-" + kRight + "\r\n" +
                kRight.substr(1) + "\r\n--->>>---\r\n-\r\n" + Time(5)}},
    {"a long header's time from its end",
     kRight + "\r\n" + std::string(100, 'n') + " (18:05:06 24/12/2007)\r\ntext\r\n",
     {"@0",
      kRight + "\r\n" + std::string(100, 'n') + " (18:05:06 24/12/2007)\r\ntext\r\n" + Time(6)}},
};

TEST(SplitMessages, SplitAtMarkerLinesWhateverTheBlocks) {
  for (const SplitCase& c : kSplits) {
    SCOPED_TRACE(c.name);
    // Small blocks cut messages anywhere; one large block holds each message whole.
    for (std::size_t block = 1; block <= 51; ++block) {
      const std::size_t size = block <= 50 ? block : 4096;
      SCOPED_TRACE("blocks of " + std::to_string(size));
      ASSERT_EQ(Messages(c.bytes, size), c.messages);
    }
  }
}

// The messages of `bytes` found line by line: a message begins at each marker line, and its
// header is the line after it unless that is a marker line too.
std::vector<std::string> MessagesLineByLine(const std::string& bytes) {
  std::vector<std::string> found{"@0"};
  std::string* message = &found.back();
  std::string preamble;
  bool header_next = false;
  std::uint64_t time = 0;
  auto close = [&] {
    if (found.size() > 1) {
      found.back().append("@").append(std::to_string(time));
    } else {
      found.back() = preamble;
      found.back().append("@0");
    }
  };
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t lf = bytes.find('\n', at);
    const std::size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
    const std::string line = bytes.substr(at, end - at);
    at = end;
    if (IsQipMarkerLine(line)) {
      close();
      found.emplace_back();
      message = &found.back();
      header_next = true;
      time = 0;
      *message += line;
      continue;
    }
    if (found.size() == 1) {
      preamble += line;
      continue;
    }
    if (header_next) {
      std::string_view header(line);
      for (char c : {'\n', '\r'}) {
        if (!header.empty() && header.back() == c) {
          header.remove_suffix(1);
        }
      }
      time = header.size() >= kHeaderTimeSize
                 ? HeaderTime(header.substr(header.size() - kHeaderTimeSize)).value_or(0)
                 : 0;
      header_next = false;
    }
    *message += line;
  }
  close();
  return found;
}

// Histories made of lines that are, or nearly are, marker lines and headers, with either line
// end, split in blocks of every size up to a few lines and in random sizes: the same messages
// as line by line.
TEST(SplitMessages, SameAsLineByLineWhateverTheLinesAndBlocks) {
  const std::vector<std::string> lines = {kRight + "\r\n",
                                          kLeft + "\n",
                                          kRight,
                                          kRight + " \r\n",
                                          "-" + kRight + "\r\n",
                                          kRight.substr(1) + "\r\n",
                                          "-\r\n",
                                          "--",
                                          "\r\n",
                                          "\n",
                                          "\r",
                                          "Fox (18:05:01 24/12/2007)\r\n",
                                          "Owl (18:05:02 24/12/2007)\n",
                                          "(18:05:03 24/12/2007)",
                                          "text\r\n",
                                          std::string(70, '-') + "\r\n",
                                          "x (18:05:0x 24/12/2007)\r\n"};
  std::mt19937 random(20071224);
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    const int count = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < count; ++i) {
      bytes += lines[std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(random)];
    }
    SCOPED_TRACE(testing::PrintToString(bytes));
    const std::vector<std::string> expected = MessagesLineByLine(bytes);
    for (std::size_t block : {1u, 2u, 3u, 7u, 41u, 42u, 43u, 64u, 4096u}) {
      ASSERT_EQ(Messages(bytes, block), expected) << "blocks of " << block;
    }
  }
}

// A message larger than the limit is not held; it is known by its size and hash.
TEST(SplitMessages, AMessageLargerThanTheLimitIsHashedNotHeld) {
  const std::string text(100, 'x');
  const std::string bytes = kRight + "\r\nFox (18:05:07 24/12/2007)\r\n" + text + "\r\n" + kRight +
                            "\r\nFox (18:05:07 24/12/2007)\r\n" + text + "\r\n";
  for (std::size_t block : {1u, 7u, 64u, 4096u}) {
    Blocks blocks(bytes, block);
    SplitMessages messages(blocks, blocks, 64);
    HistoryMessage first;
    HistoryMessage second;
    ASSERT_TRUE(messages.Next(first));  // the empty preamble
    ASSERT_TRUE(messages.Next(first) && messages.Next(second));
    EXPECT_FALSE(first.Whole());
    EXPECT_TRUE(first.place.hashed);
    EXPECT_EQ(first.place.size, bytes.size() / 2);
    EXPECT_EQ(first.place.hash, second.place.hash);
    EXPECT_EQ(first.Time(), second.Time());
  }
}

}  // namespace
}  // namespace ravelin
