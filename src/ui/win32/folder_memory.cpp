// The folders kept in the registry: HKEY_CURRENT_USER\Software\Ravelin, the REG_SZ values
// Source and Destination, as UTF-16, so that every name the system gives is kept whole.
#include <windows.h>

#include <string>

#include "platform/text_encoding.h"
#include "ui/folder_memory.h"

namespace ravelin::ui {
namespace {

constexpr wchar_t kKey[] = L"Software\\Ravelin";
constexpr wchar_t kSourceValue[] = L"Source";
constexpr wchar_t kDestinationValue[] = L"Destination";

// Asks for the size first, then the data. A value that is absent or of another type gives an empty
// text.
std::string ReadValue(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return {};
  }
  // One character more than stored, which also covers an odd byte count. Four characters and a
  // terminator are 10 bytes, so the buffer has 6 characters, or 12 bytes.
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  // The value may have changed since the first query: one that has outgrown the buffer fails here,
  // and the type is checked again.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return {};
  }
  // The call has set bytes to the size it read, so the spare room goes before the terminators do.
  text.resize(bytes / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') {  // stored with or without its terminator
    text.pop_back();
  }
  return platform::Wtf8Text(text);
}

void WriteValue(HKEY key, const wchar_t* name, const std::string& folder) {
  const std::wstring text = platform::WideText(folder);
  // The size is in bytes and counts the terminator: four characters are written as 10 bytes.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

class RegistryMemory : public FolderMemory {
 protected:
  // Without the key both folders are empty; a single missing value empties only its own.
  Folders Read() const override {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
      return {};
    }
    Folders folders{ReadValue(key, kSourceValue), ReadValue(key, kDestinationValue)};
    RegCloseKey(key);
    return folders;
  }

  void Write(const Folders& folders) override {
    HKEY key = nullptr;
    // Opens the key, or makes it when it does not exist yet.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    WriteValue(key, kSourceValue, folders.source);
    WriteValue(key, kDestinationValue, folders.destination);
    RegCloseKey(key);
  }
};

}  // namespace

std::unique_ptr<FolderMemory> SystemFolderMemory() {
  return std::make_unique<RegistryMemory>();
}

}  // namespace ravelin::ui
