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

// The bytes written, whole lines and pieces alike.
struct Bytes {
  void WriteNextLine(std::string_view line) { bytes.append(line).append("\r\n"); }
  void WritePart(std::string_view part) { bytes.append(part); }
  void EndLine() { bytes.append("\r\n"); }
  std::string bytes;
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

  // The same lines in pieces, as a line longer than the read block comes, cut where the
  // bytes of the input say: the same bytes out.
  Bytes whole;
  Bytes pieces;
  ravelin::LineConverter by_line;
  ravelin::LineConverter by_piece;
  std::size_t seed = size;
  for (const std::string& line : lines) {
    by_line.Take(line, whole);
    std::size_t from = 0;
    while (from < line.size()) {
      seed = seed * 31 + static_cast<unsigned char>(line[from]);
      const std::size_t step = 1 + seed % 29;
      if (from + step >= line.size()) {
        break;
      }
      by_piece.TakePiece(std::string_view(line).substr(from, step), false, pieces);
      from += step;
    }
    by_piece.TakePiece(std::string_view(line).substr(from), true, pieces);
  }
  Require(pieces.bytes == whole.bytes, "lines in pieces convert as whole lines");
  return 0;
}
