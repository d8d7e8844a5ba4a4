// The converted counter and the bar's position as a command sets them. During a command they
// change after every file, many times between two moments the window is painted, so they are
// held here and put on the screen only when the window next takes its events; outside a
// command, at once. (A progress bar repaints itself at once when its value moves a pixel, and a
// label measures its text: after every file, that would cost a run of small files more than its
// files.) Shared by both windows; what "on the screen" means is theirs.
#pragma once

#include <functional>
#include <utility>

namespace ravelin::ui {

class DeferredProgress {
 public:
  // `show` puts a counter value and a bar position on the screen.
  explicit DeferredProgress(std::function<void(int converted, int position)> show)
      : show_(std::move(show)) {}

  // The newest values; shown now unless a command is running.
  void SetConverted(int count, bool command_running) {
    converted_ = count;
    Changed(command_running);
  }
  void SetPosition(int position, bool command_running) {
    position_ = position;
    Changed(command_running);
  }

  // Shows the values set since they were last shown, if any.
  void Show() {
    if (changed_) {
      changed_ = false;
      show_(converted_, position_);
    }
  }

 private:
  void Changed(bool command_running) {
    changed_ = true;
    if (!command_running) {
      Show();
    }
  }

  std::function<void(int, int)> show_;
  int converted_ = 0;
  int position_ = 0;
  bool changed_ = false;
};

}  // namespace ravelin::ui
