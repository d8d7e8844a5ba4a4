/*
 * Fits a file's number, name and percent into one terminal line and redraws it in place. Callers
 * pass the width from Columns to ProgressText and its result to Show, which cuts nothing itself.
 * Show and Clear share a record of what is drawn, so other output to that terminal needs Clear
 * first.
 */
#include "cli/progress_line.h"

#include <algorithm>

#include "cli/messages.h"

namespace ravelin::cli {

std::optional<int> Percent(std::uint64_t done, std::uint64_t total) {
  if (total == 0) {
    return std::nullopt;
  }
  // Below, two huge counts one apart can round to the same double; the cap of 99 keeps 100 for
  // this case.
  if (done >= total) {
    return 100;
  }
  // In floating point: done * 100 could overflow 64 bits for sizes no disk holds yet.
  return std::min(99,
                  static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(total)));
}

std::string ProgressText(int number, int count, std::string_view shown_name,
                         std::optional<int> percent, std::size_t columns, ShownEncoding encoding) {
  const std::string head =
      Fill(Tr(Spoken(), "%1 of %2"), {std::to_string(number), std::to_string(count)}) + ": ";
  std::string tail;
  if (percent) {
    tail.append(" ").append(std::to_string(*percent)).append("%");
  }
  const std::size_t frame = ShownWidth(head + tail, encoding);
  if (frame + ShownWidth(shown_name, encoding) <= columns) {
    return head + std::string(shown_name) + tail;
  }
  // With 40 columns and a frame of 14, the name is cut to 26.
  if (frame < columns) {
    return head + std::string(CutToWidth(shown_name, columns - frame, encoding)) + tail;
  }
  return std::string(CutToWidth(head + tail, columns, encoding));
}

std::size_t ProgressLine::Columns() const {
  const int width = terminal_.Width();
  return width > 1 ? static_cast<std::size_t>(width - 1) : 1;
}

void ProgressLine::Show(std::string_view text) {
  if (visible_ && text == shown_) {
    return;
  }
  const std::size_t width = ShownWidth(text, encoding_);
  std::string bytes = "\r";
  bytes.append(text);
  if (terminal_.HasEscapes()) {
    bytes.append("\033[K");  // erase the rest of a longer line before
  } else if (width < shown_width_) {
    // A 22-column text over a 30-column one needs 8 spaces to cover the rest.
    bytes.append(shown_width_ - width, ' ');
  }
  terminal_.Write(bytes);
  shown_.assign(text);
  shown_width_ = width;  // the spaces after it are blank already
  visible_ = true;
}

void ProgressLine::Clear() {
  if (!visible_) {
    return;
  }
  if (terminal_.HasEscapes()) {
    terminal_.Write("\r\033[K");
  } else {
    // The two extra characters become the carriage returns around the spaces.
    std::string blank(shown_width_ + 2, ' ');
    blank.front() = blank.back() = '\r';
    terminal_.Write(blank);
  }
  shown_.clear();
  shown_width_ = 0;
  visible_ = false;
}

}  // namespace ravelin::cli
