// Answers the questions a run asks (before it loses messages, after a failed file that is not
// the last), in a test of the Win32 window, keeping what each question showed.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "window_reading.h"

namespace ravelin::test {

// What a question showed, read off its dialog while it was open.
struct ShownQuestion {
  std::wstring caption;
  std::wstring text;                                  // its longest static text
  std::vector<std::pair<int, std::wstring>> buttons;  // identifier and caption, in their order
  std::wstring focused;                               // the caption of the button with the focus
  bool owner_disabled = false;
};

// While it lives, every question of this thread (a dialog that is no failure report: those
// are left to ReportCatcher) is read and answered as a user would: a click on the button
// captioned `answer`, or L"Enter", L"Escape" pressed where the focus is, or L"close" from its
// title bar.
class QuestionAnswerer {
 public:
  QuestionAnswerer(HWND owner, std::wstring answer) {
    owner_ = owner;
    answer_ = std::move(answer);
    answered_ = nullptr;
    questions_ = &questions;
    timer_ = SetTimer(nullptr, 0, 20, &QuestionAnswerer::Look);
  }
  ~QuestionAnswerer() {
    KillTimer(nullptr, timer_);
    questions_ = nullptr;
  }
  QuestionAnswerer(const QuestionAnswerer&) = delete;
  QuestionAnswerer& operator=(const QuestionAnswerer&) = delete;

  std::vector<ShownQuestion> questions;

 private:
  static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), &QuestionAnswerer::Answer, 0);
  }
  static BOOL CALLBACK Answer(HWND dialog, LPARAM) {
    wchar_t name[64] = {};
    GetClassNameW(dialog, name, 64);
    if (questions_ == nullptr || !IsWindowVisible(dialog) || lstrcmpW(name, L"#32770") != 0 ||
        answered_ == dialog || IsReport(dialog)) {
      return TRUE;
    }
    answered_ = dialog;  // its answer may take a moment to close it
    ShownQuestion question;
    question.caption = Text(dialog);
    question.owner_disabled = !IsWindowEnabled(owner_);
    HWND chosen = nullptr;
    const HWND focus = GetFocus();
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      GetClassNameW(child, name, 64);
      if (!IsWindowVisible(child)) {
        continue;
      }
      if (lstrcmpiW(name, L"Button") == 0) {
        question.buttons.emplace_back(GetDlgCtrlID(child), Text(child));
        if (child == focus) {
          question.focused = Text(child);
        }
        if (Text(child) == answer_) {
          chosen = child;
        }
      } else if (lstrcmpiW(name, L"Static") == 0 && Text(child).size() > question.text.size()) {
        question.text = Text(child);
      }
    }
    questions_->push_back(question);

    const HWND keys = IsChild(dialog, focus) ? focus : dialog;
    if (answer_ == L"Enter" || answer_ == L"Escape") {
      const WPARAM key = answer_ == L"Enter" ? VK_RETURN : VK_ESCAPE;
      const LPARAM scan =
          static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC));
      PostMessageW(keys, WM_KEYDOWN, key, 1 | (scan << 16));
      PostMessageW(keys, WM_KEYUP, key, 1 | (scan << 16) | (LPARAM{3} << 30));
    } else if (chosen != nullptr) {
      PostMessageW(chosen, BM_CLICK, 0, 0);
    } else {
      PostMessageW(dialog, WM_CLOSE, 0, 0);  // L"close", or a caption it lacks
    }
    return FALSE;
  }

  static inline HWND owner_ = nullptr;
  static inline std::wstring answer_;
  static inline HWND answered_ = nullptr;
  static inline std::vector<ShownQuestion>* questions_ = nullptr;
  UINT_PTR timer_ = 0;
};

}  // namespace ravelin::test
