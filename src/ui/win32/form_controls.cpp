// What the two commands see of the window (FormControls): the folder fields, the file list, the
// counters, the bar and the messages waiting; and the message loop and failure report around
// them.
#include <windows.h>

#include <commctrl.h>

#include <exception>

#include "convert/display_name.h"
#include "ui/win32/main_form.h"
#include "ui/win32/window_text.h"

namespace ravelin::ui::win32 {

std::string TForm1::SourceFolder() const {
  return WindowUtf8(SourceField);
}

void TForm1::SetSourceFolder(const std::string& text) {
  SetWindowTextW(SourceField, FromUtf8(text).c_str());
}

std::string TForm1::DestinationFolder() const {
  return WindowUtf8(DestinationField);
}

void TForm1::SetDestinationFolder(const std::string& text) {
  SetWindowTextW(DestinationField, FromUtf8(text).c_str());
}

void TForm1::ClearFileList() {
  SendMessageW(FileList, LB_RESETCONTENT, 0, 0);
  names_.clear();
}

void TForm1::AppendFile(const std::string& name) {
  CheckListRoom(FileCount());
  // Shown readably, an unpaired surrogate escaped; the name found is what the run opens, so a
  // name converts whatever the list makes of it.
  const std::wstring shown = FromUtf8(DisplayName(name, ShownEncoding::kWtf8));
  const LRESULT index =
      SendMessageW(FileList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  if (index == LB_ERR || index == LB_ERRSPACE) {
    throw EListError("Unable to insert a line");
  }
  names_.push_back(name);
}

void TForm1::AppendFiles(const std::vector<std::string>& names) {
  // Drawn once, when all are in: a list box redrawn after each of thousands of names keeps the
  // window frozen for minutes.
  std::size_t bytes = 0;
  for (const std::string& name : names) {
    bytes += (name.size() + 1) * sizeof(wchar_t);
  }
  SendMessageW(FileList, WM_SETREDRAW, FALSE, 0);
  SendMessageW(FileList, LB_INITSTORAGE, names.size(), bytes);
  names_.reserve(names_.size() + names.size());
  struct Redraw {
    HWND list;
    ~Redraw() {
      SendMessageW(list, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(list, nullptr, TRUE);
    }
  } redraw{FileList};
  for (const std::string& name : names) {
    AppendFile(name);
  }
}

int TForm1::FileCount() const {
  return static_cast<int>(SendMessageW(FileList, LB_GETCOUNT, 0, 0));
}

std::string TForm1::FileAt(int index) const {
  CheckListIndex(index, FileCount());
  return names_.at(static_cast<std::size_t>(index));
}

void TForm1::SetFoundCount(int count) {
  SetCaption(FoundCounter, std::to_wstring(count));
}

void TForm1::SetConvertedCount(int count) {
  progress_.SetConverted(count, CommandRunning());
}

void TForm1::SetProgressMaximum(int maximum) {
  SendMessageW(ProgressBar, PBM_SETRANGE32, 0, maximum);
}

void TForm1::SetProgressPosition(int position) {
  progress_.SetPosition(position, CommandRunning());
}

void TForm1::ProcessPendingEvents() {
  progress_.Show();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quitting_ = true;  // the run goes on; the loop stops once it is back in control
      continue;
    }
    HandleMessage(message);
  }
}

void TForm1::ShowFailureReport(const std::string& text) {
  // Modal over the window, which is disabled meanwhile; the focus returns where it was.
  MessageBoxW(handle_, FromUtf8(text).c_str(), FromUtf8(kApplicationTitle).c_str(),
              MB_OK | MB_ICONERROR | MB_APPLMODAL);
}

void RunMessageLoop(TForm1& form) {
  MSG message;
  while (!form.Quitting() && GetMessageW(&message, nullptr, 0, 0) > 0) {
    try {
      form.HandleMessage(message);
    } catch (...) {
      form.ShowFailureReport(FailureText(std::current_exception()));
    }
  }
}

}  // namespace ravelin::ui::win32
