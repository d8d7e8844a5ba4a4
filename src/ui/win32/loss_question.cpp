// The window's questions, in task dialogs with buttons named by what they do: before a run
// whose replacements would lose messages, and after a failed file (go on, or stop); and the
// status bar's line that tells how a run ended.
#include <windows.h>

#include <commctrl.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ui/win32/main_form.h"
#include "ui/win32/window_text.h"

namespace ravelin::ui::win32 {
namespace {

enum ChoiceId : int { kFirstId = 1001 };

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

struct Choice {
  std::string_view caption;
  int message_box_id;  // the button a message box has for it
};

// Asks `text` with the buttons `choices`; the index of the one pressed. Escape and the close
// button choose `escape`, Enter `default_choice`.
int Ask(HWND owner, PCWSTR icon, const std::string& text, std::initializer_list<Choice> choices,
        int default_choice, int escape) {
  const std::wstring title = FromUtf8(kApplicationTitle);
  const std::wstring content = FromUtf8(text);
  std::vector<std::wstring> captions;
  for (const Choice& choice : choices) {
    captions.push_back(FromUtf8(choice.caption));
  }
  if (TaskDialogIndirectCall task_dialog = FindTaskDialog()) {
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (std::size_t i = 0; i < captions.size(); ++i) {
      const int id = static_cast<int>(i) == escape ? IDCANCEL : kFirstId + static_cast<int>(i);
      buttons.push_back({id, captions[i].c_str()});
    }
    TASKDIALOGCONFIG config = {};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = title.c_str();
    config.pszMainIcon = icon;
    config.pszContent = content.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = buttons[static_cast<std::size_t>(default_choice)].nButtonID;
    int pressed = IDCANCEL;
    if (SUCCEEDED(task_dialog(&config, &pressed, nullptr, nullptr))) {
      return pressed == IDCANCEL ? escape : pressed - kFirstId;
    }
  }
  // A message box: its own buttons, with what each stands for after the text.
  std::wstring with_keys = content + L"\n";
  UINT type = choices.size() == 3 ? MB_YESNOCANCEL : MB_YESNO;
  const wchar_t* names[] = {L"\n«Да» — ", L"\n«Нет» — ", L"\n«Отмена» — "};
  int index = 0;
  for (const std::wstring& caption : captions) {
    with_keys += names[index++] + caption;
  }
  type |= default_choice == 0 ? MB_DEFBUTTON1 : default_choice == 1 ? MB_DEFBUTTON2 : MB_DEFBUTTON3;
  const int pressed =
      MessageBoxW(owner, with_keys.c_str(), title.c_str(),
                  type | MB_APPLMODAL | (icon == TD_ERROR_ICON ? MB_ICONERROR : MB_ICONWARNING));
  index = 0;
  for (const Choice& choice : choices) {
    if (choice.message_box_id == pressed) {
      return index;
    }
    ++index;
  }
  return escape;
}

}  // namespace

FormControls::LossAnswer TForm1::AskAboutLosses(const std::string& question) {
  progress_.Show();
  switch (Ask(handle_, TD_WARNING_ICON, question,
              {{kMergeChoice, IDYES}, {kReplaceChoice, IDNO}, {kCancelChoice, IDCANCEL}}, 0, 2)) {
    case 0:
      return LossAnswer::kMerge;
    case 1:
      return LossAnswer::kReplace;
    default:
      return LossAnswer::kCancel;
  }
}

bool TForm1::AskToGoOn(const std::string& report) {
  progress_.Show();
  return Ask(handle_, TD_ERROR_ICON, report, {{kGoOnChoice, IDYES}, {kStopChoice, IDNO}}, 1, 1) ==
         0;
}

void TForm1::SetStatusText(const std::string& text) {
  const std::wstring line = FromUtf8(text);
  SendMessageW(StatusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

void TForm1::SetFoldersEditable(bool editable) {
  // A read-only edit control takes no typing, pasting or dropping; its text can still be copied.
  SendMessageW(SourceField, EM_SETREADONLY, editable ? FALSE : TRUE, 0);
  SendMessageW(DestinationField, EM_SETREADONLY, editable ? FALSE : TRUE, 0);
  // Nor do their picker buttons.
  EnableWindow(SourcePicker, editable ? TRUE : FALSE);
  EnableWindow(DestinationPicker, editable ? TRUE : FALSE);
}

}  // namespace ravelin::ui::win32
