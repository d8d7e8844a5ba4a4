// Splitting QIP histories into a preamble and messages: where messages begin and end, what time
// each has, and the same messages whatever blocks the bytes come in.
#include "convert/message_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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
    shown.append("@").append(std::to_string(message.time));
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
    EXPECT_EQ(first.time, second.time);
  }
}

}  // namespace
}  // namespace ravelin
