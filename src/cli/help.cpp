// ravelin-convert's usage and --help, made from the tables of its modes and options in the
// language it speaks, wrapped to a terminal of 80 columns.
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/messages.h"

namespace ravelin::cli {
namespace {

constexpr std::size_t kColumns = 79;     // the last column of 80 stays free
constexpr std::size_t kHelpColumn = 20;  // where an option's help begins

// Columns, not bytes: a Cyrillic letter takes two bytes in UTF-8, so size() would wrap Russian
// lines too early.
std::size_t Width(std::string_view text) {
  return ShownWidth(text, ShownEncoding::kUtf8);
}

// `text` wrapped at spaces into lines of at most kColumns, each but the first indented by
// `indent` spaces; `first` columns of the first line are taken already.
std::string Wrapped(std::string_view text, std::size_t first, std::size_t indent) {
  std::string out;
  std::size_t column = first;
  // True even when `first` columns are taken: the caller has padded up to there, so the first word
  // gets no space before it.
  bool line_empty = true;
  while (!text.empty()) {
    const std::size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    // After the last word, npos + 1 would be 0 and give the whole text back, and the loop would
    // never end.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The 1 is the space before the word: at column 70 a word of 8 still fits (79), one of 9 moves
    // down. A word wider than a line is never split; it runs over.
    if (!line_empty && column + 1 + Width(word) > kColumns) {
      out.append("\n").append(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out.push_back(' ');
      ++column;
    }
    out.append(word);
    column += Width(word);
    line_empty = false;
  }
  return out.append("\n");
}

std::string OptionLine(const Option& option) {
  std::string label = "  ";
  if (option.letter != '\0') {
    label.append("-").append(1, option.letter).append(", ");
  }
  label.append(option.name);
  if (!option.value.empty()) {
    label.append("=").append(option.value);
  }
  // At least two spaces part label and help. "  -k, --keep-going" is 18 wide and just fits; from
  // 19 on the help starts on the next line, which also keeps the unsigned subtraction below from
  // wrapping around.
  if (Width(label) + 2 > kHelpColumn) {
    label.append("\n").append(kHelpColumn, ' ');
  } else {
    label.append(kHelpColumn - Width(label), ' ');
  }
  return label + Wrapped(Tr(Spoken(), option.help), kHelpColumn, kHelpColumn);
}

}  // namespace

std::string UsageText() {
  const std::string usage = std::string(Tr(Spoken(), "Usage:")) + " ";
  // As wide as the translated word and its space, 7 in English, so that the later synopses line up
  // under the first.
  const std::string indent(Width(usage), ' ');
  std::string text;
  for (const Mode& mode : kModes) {
    text.append(text.empty() ? usage : indent).append("ravelin-convert ").append(mode.synopsis);
    text.append("\n");
  }
  return text.append(indent).append("ravelin-convert ").append(kInfoSynopsis).append("\n");
}

// Texts are looked up as the help is built, so Speak must have set the language before; Main sees
// to that.
std::string HelpText() {
  std::string text = UsageText() + "\n";
  text += Wrapped(Tr(Spoken(),
                     "Converts the DiChat histories (D[i]Chat_hist_<name>.txt) in the folder "
                     "SOURCE into QIP histories <name>.txt in DESTINATION. A <name>.txt there "
                     "with messages the history lacks, or that is no QIP history, is left alone "
                     "and fails."),
                  0, 0);
  for (const Option& option : kOptions) {
    text += OptionLine(option);
  }
#ifdef _WIN32
  const std::string_view ending =
      Tr(Spoken(),
         "A failure names its file: \"ravelin-convert: PATH: TEXT\". A backslash in a folder is "
         "a separator. Exit status: 0 success; 1 a folder or file failed or was left alone, or "
         "--check found a header out of shape; 2 usage error; 3221225786 (0xC000013A) stopped "
         "by Ctrl-C or Ctrl-Break. See README.txt.");
#else
  const std::string_view ending =
      Tr(Spoken(),
         "A failure names its file: \"ravelin-convert: PATH: TEXT\". A backslash in a folder is "
         "a separator. Exit status: 0 success; 1 a folder or file failed or was left alone, or "
         "--check found a header out of shape; 2 usage error; 128+N stopped by signal N. See "
         "ravelin-convert(1).");
#endif
  return text + Wrapped(ending, 0, 0);
}

}  // namespace ravelin::cli
