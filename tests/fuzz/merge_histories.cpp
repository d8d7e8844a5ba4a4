// Fuzz target: two histories A and B made from the input, converted and merged into each other
// in every order, holding the merge to its properties:
//   with no existing file, a merge writes what a conversion writes;
//   merging a history into its own conversion changes nothing;
//   no line of the existing file is lost or moved, and every line of the history is there;
//   merging B into the merge of A and B again changes nothing, whatever the times;
//   merging A into the merge of A and B changes nothing, nor does merging B (histories whose
//   times never go back);
//   A then B gives the file B then A gives (times that are all distinct);
//   a file with bytes but no marker line is refused and kept as it is, unless nothing changes;
//   all of these also for files whose lines end with LF, or that end with Ctrl-Z, which keep
//   that shape.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "convert/engine.h"
#include "reference.h"
#include "support/temp_dir.h"

namespace {

using ravelin::fuzz::Require;

// The input, a byte at a time; zeros once it is used up.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned Next(unsigned below) {
    const unsigned byte = at_ < size_ ? data_[at_++] : 0;
    return byte % below;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// How the histories' times go.
enum class Times {
  kAnyOrder,  // anything, repeats and steps back included
  kForward,   // never back, repeats and headers without a time included
  kDistinct,  // every time of both histories its own, in any order; one preamble for both
};

// Lines of a message's text: words, empty lines, both kinds of marker line (a DiChat one ends
// the message in its history), a QIP marker with a space after it, and a line larger than what
// a merge holds whole.
std::string TextLine(Input& in) {
  static const char* const kLines[] = {"hi",
                                       "",
                                       "--->>>---",
                                       "---<<<---",
                                       "-------------------------------------->-",
                                       "--------------------------------------<- ",
                                       "\xcf\xf0\xe8\xe2\xe5\xf2"};
  const unsigned pick = in.Next(64);
  if (pick == 63) {
    return std::string(270 * 1024, 'z') + static_cast<char>('a' + in.Next(3));
  }
  return kLines[pick % std::size(kLines)];
}

std::string History(Input& in, Times times, int parity, const std::string& preamble) {
  std::string history = "1\r\n2\r\n3\r\n4\r\n5\r\n" + preamble;
  const unsigned count = in.Next(12);
  unsigned second = 0;
  for (unsigned i = 0; i < count; ++i) {
    switch (times) {
      case Times::kAnyOrder:
        second = in.Next(8);
        break;
      case Times::kForward:
        second += in.Next(3);
        break;
      case Times::kDistinct:
        second = 2 * (i + 12 * in.Next(4)) + static_cast<unsigned>(parity);
        break;
    }
    const bool timeless = times != Times::kDistinct && in.Next(6) == 0;
    char header[64];
    std::snprintf(header, sizeof header, "#%s%%%%24.12.2007 10:%02u:%02u%%%%",
                  in.Next(2) ? "Fox" : "Owl", second / 60, second % 60);
    history += in.Next(2) ? "--->>>---\r\n" : "---<<<---\r\n";
    history += timeless ? std::string("#Fox") : std::string(header);
    history += "\r\n";
    for (unsigned line = 0, lines = in.Next(3); line < lines; ++line) {
      history += TextLine(in) + "\r\n";
    }
  }
  return history;
}

std::string Preamble(Input& in) {
  static const char* const kPreambles[] = {"", "pre\r\n", "other\r\n", "pre\r\nother\r\n"};
  return kPreambles[in.Next(4)];
}

// The lines of a file, without their line ends (CR LF or LF) or its end-of-file mark.
std::vector<std::string> Lines(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\x1a') {
    bytes.remove_suffix(1);
  }
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\n', at);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    std::string_view line = bytes.substr(at, end - at);
    for (char line_end : {'\n', '\r'}) {
      if (!line.empty() && line.back() == line_end) {
        line.remove_suffix(1);
      }
    }
    lines.emplace_back(line);
    at = end;
  }
  return lines;
}

// The same bytes with each CR LF written as LF.
std::string WithLf(std::string bytes) {
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at)) {
    bytes.erase(at, 1);
  }
  return bytes;
}

// Whether a file can be merged into: empty, or with a marker line.
bool IsQipHistory(const std::string& bytes) {
  for (const std::string& line : Lines(bytes)) {
    if (line == "-------------------------------------->-" ||
        line == "--------------------------------------<-") {
      return true;
    }
  }
  return bytes.empty();
}

// Every line of `existing` in `merged`, in its order; every line of `converted` somewhere.
void RequireKept(const std::string& existing, const std::string& converted,
                 const std::string& merged) {
  const std::vector<std::string> merged_lines = Lines(merged);
  std::size_t at = 0;
  for (const std::string& line : Lines(existing)) {
    while (at < merged_lines.size() && merged_lines[at] != line) {
      ++at;
    }
    Require(at < merged_lines.size(), "every line of the existing file kept, in its order");
    ++at;
  }
  const std::unordered_set<std::string> present(merged_lines.begin(), merged_lines.end());
  for (const std::string& line : Lines(converted)) {
    Require(present.count(line) == 1, "every line of the history in the merged file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ravelin::test::TempDir dir;
  Input in(data, size);
  const Times times = static_cast<Times>(in.Next(3));
  const std::string shared_preamble = Preamble(in);
  const std::string preamble_a = times == Times::kDistinct ? shared_preamble : Preamble(in);
  const std::string preamble_b = times == Times::kDistinct ? shared_preamble : Preamble(in);
  const std::string a = dir / "D[i]Chat_hist_a.txt";
  const std::string b = dir / "D[i]Chat_hist_b.txt";
  ravelin::test::WriteBytes(a, History(in, times, 0, preamble_a));
  ravelin::test::WriteBytes(b, History(in, times, 1, preamble_b));
  // How the files are written before histories are merged into them again: as the merge wrote
  // them, with LF line ends, ending with Ctrl-Z, or both. Read last, so that the seeds of the
  // other properties keep their meaning.
  const unsigned shape = in.Next(4);
  const bool lf = (shape & 1) != 0;
  const bool end_mark = (shape & 2) != 0;

  const ravelin::RunOptions merge{.merge = true};
  auto fresh = [&](const std::string& name, const std::string& first) {
    ravelin::test::Remove(dir / name);
    ravelin::ConvertHistory(first, dir / name, nullptr, merge);
    return ravelin::test::ReadBytes(dir / name);
  };
  // What merging `history` into the file `name` did and left; kReplaced when it was refused.
  auto merged = [&](const std::string& name, const std::string& history) {
    const std::string before = ravelin::test::ReadBytes(dir / name);
    try {
      const auto result = ravelin::ConvertHistory(history, dir / name, nullptr, merge);
      return std::make_pair(result.change, ravelin::test::ReadBytes(dir / name));
    } catch (const ravelin::EFileError& e) {
      Require(e.Message() == "not a QIP history, not merged" && !IsQipHistory(before),
              "only a file without a marker line is refused");
      Require(ravelin::test::ReadBytes(dir / name) == before, "a refused file is kept");
      return std::make_pair(ravelin::OutputChange::kReplaced, before);
    }
  };
  const std::string converted_a = fresh("ab.txt", a);
  const std::string converted_b = fresh("ba.txt", b);
  ravelin::test::Remove(dir / "plain.txt");
  ravelin::ConvertHistory(a, dir / "plain.txt");
  Require(ravelin::test::ReadBytes(dir / "plain.txt") == converted_a,
          "with no existing file a merge converts as a conversion does");

  auto reshaped = [&](const std::string& name, std::string bytes) {
    bytes = lf ? WithLf(bytes) : bytes;
    bytes += end_mark ? "\x1a" : "";
    ravelin::test::WriteBytes(dir / name, bytes);
    return bytes;
  };
  const std::string shaped_a = reshaped("ab.txt", converted_a);
  const std::string shaped_b = reshaped("ba.txt", converted_b);
  for (const auto& [name, history, shaped] :
       {std::tuple{"ab.txt", a, shaped_a}, std::tuple{"ba.txt", b, shaped_b}}) {
    const auto [change, bytes] = merged(name, history);
    Require(change == ravelin::OutputChange::kUnchanged && bytes == shaped,
            "a history merged into its own conversion changes nothing, whatever its shape");
  }
  if (!IsQipHistory(converted_a) || !IsQipHistory(converted_b)) {
    merged("ab.txt", b);
    merged("ba.txt", a);
    return 0;  // refused, or left alone
  }
  const std::string ab = merged("ab.txt", b).second;
  const std::string ba = merged("ba.txt", a).second;
  RequireKept(shaped_a, converted_b, ab);
  RequireKept(shaped_b, converted_a, ba);
  for (const auto& [shaped, bytes] : {std::pair{shaped_a, ab}, std::pair{shaped_b, ba}}) {
    Require(
        !lf || shaped.find('\n') == std::string::npos || bytes.find("\r\n") == std::string::npos,
        "a file whose lines end with LF stays so");
    Require(bytes.find('\x1a') == (end_mark ? bytes.size() - 1 : std::string::npos),
            "the end-of-file mark stays last, and only there");
  }
  for (const auto& [name, history, bytes] :
       {std::tuple{"ab.txt", b, ab}, std::tuple{"ba.txt", a, ba}}) {
    const auto [change, again] = merged(name, history);
    Require(change == ravelin::OutputChange::kUnchanged && again == bytes,
            "a history merged again changes nothing");
  }
  if (times == Times::kForward) {
    for (const auto& [name, bytes] : {std::pair{"ab.txt", ab}, std::pair{"ba.txt", ba}}) {
      for (const std::string& history : {a, b}) {
        const auto [change, again] = merged(name, history);
        Require(change == ravelin::OutputChange::kUnchanged && again == bytes,
                "merging either history into the merge of both changes nothing");
      }
    }
  }
  if (times == Times::kDistinct) {
    Require(ab == ba, "A then B gives what B then A gives");
  }
  return 0;
}
