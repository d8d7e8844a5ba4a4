// Sample histories and the exact bytes they convert into, shared by the tests.
#pragma once

#include <cstddef>
#include <string>

namespace ravelin::test {

// The five leading lines every sample history starts with; the conversion drops them.
inline const std::string kLeadingLines = "1\r\n2\r\n3\r\n4\r\n5\r\n";

// A history of one message from `name`, well formed, with one line of `text`.
inline std::string History(const std::string& name, const std::string& text = "Hello!") {
  return kLeadingLines + "--->>>---\r\n#" + name + "%%24.12.2007 18:05:33%%\r\n" + text + "\r\n";
}

// What History(name, text) converts into.
inline std::string Converted(const std::string& name, const std::string& text = "Hello!") {
  return "-------------------------------------->-\r\n" + name + " (18:05:33 24/12/2007)\r\n" +
         text + "\r\n";
}

// A history of one message whose text lines fill at least `bytes` bytes, for work that must
// span several blocks.
inline std::string LongHistory(std::size_t bytes) {
  std::string history = kLeadingLines + "--->>>---\r\n#Fox%%24.12.2007 18:05:33%%\r\n";
  while (history.size() < bytes) {
    history += "Some text of a message, long enough to fill blocks.\r\n";
  }
  return history;
}

}  // namespace ravelin::test
