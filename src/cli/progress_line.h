// The progress line of a conversion on a terminal: what it says and how it is redrawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/terminal.h"
#include "convert/display_name.h"

namespace ravelin::cli {

// How far a file is, in whole percent (0 to 100, never rounded up to 100 before the end);
// nothing when its size is unknown or zero.
std::optional<int> Percent(std::uint64_t done, std::uint64_t total);

// "<number> of <count>: <name>", with " <percent>%" when given, in at most `columns` columns
// of a terminal: a long name is cut so that the counts and the percent stay in view.
// `shown_name` is the name as shown (DisplayName), in `encoding`.
std::string ProgressText(int number, int count, std::string_view shown_name,
                         std::optional<int> percent, std::size_t columns, ShownEncoding encoding);

// One line of a terminal, redrawn in place. It never reaches the last column, where some
// terminals and consoles wrap at once.
class ProgressLine {
 public:
  ProgressLine(Terminal& terminal, ShownEncoding encoding)
      : terminal_(terminal), encoding_(encoding) {}

  // The columns the text may take on the terminal now.
  std::size_t Columns() const;
  // Draws `text` (cut to Columns() already) over the line, unless it shows that already.
  void Show(std::string_view text);
  // Empties the line, if it shows anything, and leaves the cursor at its start.
  void Clear();

 private:
  Terminal& terminal_;
  ShownEncoding encoding_;
  std::string shown_;
  std::size_t shown_width_ = 0;
  bool visible_ = false;
};

}  // namespace ravelin::cli
