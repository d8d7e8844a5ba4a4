// Histories made of messages, as DiChat writes them and as they are once converted, for the
// tests of merging.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "convert/rules.h"
#include "support/histories.h"

namespace ravelin::test {

// A message of a history on 24.12.2007: from `name` at `time` ("" for a header that shows no
// time), with its lines of text.
struct Message {
  std::string name;
  std::string time;
  std::string text;
};

inline std::string DiChatHeader(const Message& m) {
  return "#" + m.name + (m.time.empty() ? "" : "%%24.12.2007 " + m.time + "%%");
}

// A DiChat history of `messages`, after the leading lines and the lines of `preamble`.
inline std::string DiChat(const std::vector<Message>& messages, const std::string& preamble = "") {
  std::string history = kLeadingLines + preamble;
  for (const Message& m : messages) {
    history += "--->>>---\r\n" + DiChatHeader(m) + "\r\n" + m.text + "\r\n";
  }
  return history;
}

// What the messages are in a QIP history.
inline std::string Qip(const std::vector<Message>& messages) {
  std::string qip;
  for (const Message& m : messages) {
    qip += std::string(kQipRightMarker) + "\r\n" + RewriteHeaderLine(DiChatHeader(m)) + "\r\n" +
           m.text + "\r\n";
  }
  return qip;
}

// `count` messages from `name`, at every `step` seconds from 10:00:00 plus `first`.
inline std::vector<Message> Messages(const std::string& name, int first, int step, int count) {
  std::vector<Message> messages;
  for (int i = 0; i < count; ++i) {
    const int second = first + i * step;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", 10 + second / 3600, second / 60 % 60,
                  second % 60);
    messages.push_back({name, time, name + " says " + std::to_string(i)});
  }
  return messages;
}

}  // namespace ravelin::test
