// The existing messages a merge has given out and not yet taken: how many are held, which are
// found, and for how long.
#include "convert/untaken_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ravelin {
namespace {

constexpr std::uint64_t kTen = 20071224100000;  // 10:00:00, as a merge reads a header time
constexpr std::uint64_t kNoTime = 0;

// The existing file: messages put one after another, read again at their places.
class Existing final : public MessageSource {
 public:
  // A message of `text`'s bytes at the end of the file, held whole, of the time `time`.
  HistoryMessage Put(const std::string& text, std::uint64_t time) {
    HistoryMessage message;
    message.place.offset = bytes_.size();
    message.place.size = text.size();
    message.held = text;
    message.SetTime(time);
    message.source = this;
    bytes_ += text;
    return message;
  }
  void ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    std::memcpy(buffer, bytes_.data() + offset, size);
  }
  const std::string& Path() const override { return path_; }

 private:
  std::string bytes_;
  std::string path_ = "x.txt";
};

class UntakenMessagesTest : public testing::Test {
 protected:
  // Whether a converted message of `text`'s bytes, held, of the time `time`, is taken.
  bool Take(const std::string& text, std::uint64_t time) {
    HistoryMessage converted;
    converted.place.size = text.size();
    converted.held = text;
    converted.source = &existing;
    converted.SetTime(time);
    return untaken.Take(converted);
  }

  Existing existing;
  MessageComparison compare;
  UntakenMessages untaken{compare};
};

// Memory does not grow with the messages of one second: the oldest go once kMostHeld are held.
TEST_F(UntakenMessagesTest, HoldsTheLastMostHeldMessagesOfAnyTime) {
  const std::size_t count = UntakenMessages::kMostHeld + 1000;
  for (std::size_t i = 0; i < count; ++i) {
    untaken.Add(existing.Put("message " + std::to_string(i) + "\r\n", kTen), false);
  }
  EXPECT_EQ(untaken.Held(), UntakenMessages::kMostHeld);
  EXPECT_TRUE(Take("message " + std::to_string(count - 1) + "\r\n", kTen));
  EXPECT_TRUE(Take("message 1000\r\n", kTen));  // the oldest still held
  EXPECT_FALSE(Take("message 999\r\n", kTen));
  EXPECT_FALSE(Take("message 0\r\n", kTen));
  EXPECT_EQ(untaken.Held(), UntakenMessages::kMostHeld - 2);
}

// A message stands for one converted message: a message sent twice is found twice, not thrice.
TEST_F(UntakenMessagesTest, EachMessageIsTakenOnce) {
  for (int i = 0; i < 2; ++i) {
    untaken.Add(existing.Put("same\r\n", kTen), false);
  }
  untaken.Add(existing.Put("other\r\n", kTen), false);
  EXPECT_TRUE(Take("same\r\n", kTen));
  EXPECT_TRUE(Take("same\r\n", kTen));
  EXPECT_FALSE(Take("same\r\n", kTen));
  EXPECT_FALSE(Take("other\r\n", kTen + 1));  // the same bytes are of the same time
  EXPECT_TRUE(Take("other\r\n", kTen));
  EXPECT_EQ(untaken.Held(), 0u);
}

// A history whose clock went back finds its copy however many messages of other times came
// between, and the converted messages' time changing does not let it go.
TEST_F(UntakenMessagesTest, AMessageWithATimeStaysWhateverTimesComeAfter) {
  untaken.Add(existing.Put("at ten\r\n", kTen), false);
  for (int i = 1; i <= 1000; ++i) {
    untaken.Add(existing.Put("later " + std::to_string(i) + "\r\n", kTen + i), false);
    untaken.ConvertedTimeChanged();
  }
  EXPECT_TRUE(Take("at ten\r\n", kTen));
}

// A message without a time is the same message only in the same place: it is held only while a
// converted message without a time waits beside it.
TEST_F(UntakenMessagesTest, AMessageWithoutATimeIsHeldOnlyWhileOneWaits) {
  untaken.Add(existing.Put("no time\r\n", kNoTime), false);
  EXPECT_FALSE(Take("no time\r\n", kNoTime));
  untaken.Add(existing.Put("no time\r\n", kNoTime), true);
  EXPECT_TRUE(Take("no time\r\n", kNoTime));
  untaken.Add(existing.Put("no time\r\n", kNoTime), true);
  untaken.ConvertedTimeChanged();
  EXPECT_FALSE(Take("no time\r\n", kNoTime));
  EXPECT_EQ(untaken.Held(), 0u);
}

}  // namespace
}  // namespace ravelin
