#include "cli/terminal_controls.h"

namespace ravelin::cli {
namespace {

// A name as it may be shown on a terminal: control bytes, which could steer the terminal,
// become "?".
std::string Printable(std::string name) {
  for (char& c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      c = '?';
    }
  }
  return name;
}

}  // namespace

void TerminalControls::ProcessPendingEvents() {
  if (progress_ == nullptr) {
    return;
  }
  // "\r" and erase-line keep the progress on one line of the terminal.
  std::fprintf(progress_, "\r\033[K%d of %d", position_, maximum_);
  if (position_ < maximum_ && position_ < files_.Count()) {
    std::fprintf(progress_, ": %s", Printable(files_.At(position_)).c_str());
  }
  std::fflush(progress_);
  progress_shown_ = true;
}

void TerminalControls::EndProgress() {
  if (progress_shown_) {
    std::fputs("\r\033[K", progress_);
    std::fflush(progress_);
    progress_shown_ = false;
  }
}

}  // namespace ravelin::cli
