// Fuzz target: arbitrary lines (the input split at LF) converted by ConvertLines; headers of any
// length, markers anywhere.
#include <cstdint>
#include <string>
#include <vector>

#include "convert/line_converter.h"
#include "reference.h"

namespace {

struct Collect {
  void WriteNextLine(std::string_view line) { written.emplace_back(line); }
  std::vector<std::string> written;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ravelin::fuzz::Require;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    std::size_t end = bytes.find('\n', start);
    lines.emplace_back(bytes.substr(start, end - start));
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  Collect out;
  ravelin::ConvertLines(lines, out);

  const std::size_t produced = lines.size() > 5 ? lines.size() - 5 : 0;
  Require(out.written.size() == produced, "one output line per input line from the sixth on");
  for (std::size_t i = 0; i < produced; ++i) {
    std::optional<std::string_view> previous;
    if (i > 0) {
      previous = lines[i + 4];
    }
    ravelin::fuzz::CheckConvertedLine(lines[i + 5], previous, out.written[i]);
    // Every line rewritten as if it were a header, whatever follows what.
    Require(
        ravelin::RewriteHeaderLine(lines[i + 5]) == ravelin::fuzz::ReferenceHeader(lines[i + 5]),
        "any line rewritten as a header as its steps say");
  }
  return 0;
}
