// The question asked before a run whose replacements would lose messages, and the status bar's
// line that tells how a run ended.
#include <windows.h>

#include <commctrl.h>

#include "ui/win32/main_form.h"
#include "ui/win32/window_text.h"

namespace ravelin::ui::win32 {
namespace {

enum ChoiceId : int { kMergeId = 1001, kReplaceId = 1002 };

using TaskDialogIndirectCall = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog comes with version 6 of the common controls, which the program's manifest
// asks for; a process without it (a test's) gets a message box whose buttons say the same.
TaskDialogIndirectCall FindTaskDialog() {
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  if (controls == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<TaskDialogIndirectCall>(
      reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

}  // namespace

FormControls::LossAnswer TForm1::AskAboutLosses(const std::string& question) {
  const std::wstring title = FromUtf8(kApplicationTitle);
  const std::wstring text = FromUtf8(question);
  const std::wstring merge = FromUtf8(kMergeChoice);
  const std::wstring replace = FromUtf8(kReplaceChoice);
  const std::wstring cancel = FromUtf8(kCancelChoice);
  if (TaskDialogIndirectCall task_dialog = FindTaskDialog()) {
    const TASKDIALOG_BUTTON buttons[] = {
        {kMergeId, merge.c_str()}, {kReplaceId, replace.c_str()}, {IDCANCEL, cancel.c_str()}};
    TASKDIALOGCONFIG config = {};
    config.cbSize = sizeof(config);
    config.hwndParent = handle_;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszContent = text.c_str();
    config.cButtons = static_cast<UINT>(std::size(buttons));
    config.pButtons = buttons;
    config.nDefaultButton = kMergeId;
    int pressed = IDCANCEL;
    if (SUCCEEDED(task_dialog(&config, &pressed, nullptr, nullptr))) {
      return pressed == kMergeId     ? LossAnswer::kMerge
             : pressed == kReplaceId ? LossAnswer::kReplace
                                     : LossAnswer::kCancel;
    }
  }
  const std::wstring with_keys =
      text + L"\n\n" + FromUtf8("«Да» — ") + merge + FromUtf8(", «Нет» — ") + replace + L".";
  switch (MessageBoxW(handle_, with_keys.c_str(), title.c_str(),
                      MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON1 | MB_APPLMODAL)) {
    case IDYES:
      return LossAnswer::kMerge;
    case IDNO:
      return LossAnswer::kReplace;
    default:
      return LossAnswer::kCancel;
  }
}

void TForm1::SetStatusText(const std::string& text) {
  const std::wstring line = FromUtf8(text);
  SendMessageW(StatusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

}  // namespace ravelin::ui::win32
