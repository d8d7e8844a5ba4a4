// The folder fields' helpers: the picker buttons, which open the system's folder dialog (the
// common item dialog), and folders dropped from Explorer onto a field. Neither changes a field
// while a run goes on.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <exception>

#include "platform/text_encoding.h"
#include "ui/win32/main_form.h"
#include "ui/win32/window_text.h"

namespace ravelin::ui::win32 {
namespace {

constexpr UINT_PTR kDropSubclass = 1;

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ReadOnly(HWND field) {
  return (GetWindowLongW(field, GWL_STYLE) & ES_READONLY) != 0;
}

// A COM interface, released when it goes.
template <typename Interface>
class Held {
 public:
  Held() = default;
  ~Held() {
    if (pointer_ != nullptr) {
      pointer_->Release();
    }
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  Interface* operator->() const { return pointer_; }
  Interface** Out() { return &pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  Interface* pointer_ = nullptr;
};

// The field's window procedure, before the edit control's own: a drop fills the field.
LRESULT CALLBACK FieldProcedure(HWND field, UINT message, WPARAM wparam, LPARAM lparam,
                                UINT_PTR /*id*/, DWORD_PTR form) {
  if (message == WM_DROPFILES) {
    try {
      reinterpret_cast<TForm1*>(form)->DropOnField(field, reinterpret_cast<HDROP>(wparam));
    } catch (...) {  // a drop that cannot be taken is not taken
    }
    return 0;
  }
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(field, FieldProcedure, kDropSubclass);
  }
  return DefSubclassProc(field, message, wparam, lparam);
}

}  // namespace

std::optional<std::string> ShowFolderDialog(HWND owner, const std::string& title,
                                            const std::string& start) {
  // The dialog is a COM object of the shell, used from this (the window's) thread.
  const HRESULT initialised =
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  struct Uninitialise {
    bool needed;
    ~Uninitialise() {
      if (needed) {
        CoUninitialize();
      }
    }
  } uninitialise{SUCCEEDED(initialised)};

  Held<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.Out())))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(FromUtf8(title).c_str());
  if (!start.empty()) {
    const std::wstring wide = platform::WideText(start);
    std::wstring full(MAX_PATH, L'\0');
    DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
      full.resize(length);
      length =
          GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    full.resize(length < full.size() ? length : 0);
    Held<IShellItem> folder;
    if (!full.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(full.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(folder.Out())))) {
      dialog->SetFolder(folder.operator->());
    }
  }
  if (FAILED(dialog->Show(owner))) {  // cancelled, or no dialog could be shown
    return std::nullopt;
  }
  Held<IShellItem> chosen;
  PWSTR path = nullptr;
  if (FAILED(dialog->GetResult(chosen.Out())) ||
      FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
    return std::nullopt;
  }
  std::string folder = platform::Wtf8Text(path);
  CoTaskMemFree(path);
  return folder;
}

void TForm1::AcceptFolderDrops() {
  for (HWND field : {SourceField, DestinationField}) {
    SetWindowSubclass(field, FieldProcedure, kDropSubclass, reinterpret_cast<DWORD_PTR>(this));
    DragAcceptFiles(field, TRUE);
  }
}

void TForm1::PickFolder(Control picker) {
  HWND field = HandleOf(FieldOfPicker(picker));
  if (CommandRunning() || ReadOnly(field)) {
    return;
  }
  std::string start = TrimFolderText(WindowUtf8(field));
  if (start.empty() || !IsFolder(platform::WideText(start))) {
    start.clear();
  }
  const std::optional<std::string> chosen =
      ChooseFolder(handle_, std::string(PickerTitle(picker)), start);
  if (chosen && !chosen->empty() && !CommandRunning() && !ReadOnly(field)) {
    SetWindowTextW(field, platform::WideText(*chosen).c_str());
  }
}

void TForm1::DropOnField(HWND field, HDROP drop) {
  struct Finish {
    HDROP drop;
    ~Finish() { DragFinish(drop); }
  } finish{drop};
  if (CommandRunning() || ReadOnly(field) || DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1) {
    return;
  }
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  path.resize(DragQueryFileW(drop, 0, path.data(), length + 1));
  if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return;
  }
  if (!IsFolder(path)) {
    // A file stands for its folder: a history dragged from a folder names where histories are.
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
      return;
    }
    path.resize(separator);
    if (path.size() == 2 && path[1] == L':') {
      path += L'\\';  // a drive's root keeps its backslash
    }
  }
  SetWindowTextW(field, path.c_str());
  SendMessageW(field, EM_SETSEL, 0, 0);
}

}  // namespace ravelin::ui::win32
