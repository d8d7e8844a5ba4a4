#include "platform/merge_turn.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>

#include "platform/paths.h"
#include "platform/win32/native.h"

namespace ravelin::platform {
namespace {

// The mutex's name: the folder's volume and file number and a hash of the name in capitals, as
// the folder compares names; the same for every spelling of the path that reaches that file.
bool TurnName(std::string_view path, std::wstring& name) {
  std::wstring full;
  if (LongPath(path, full)) {
    return false;
  }
  const std::size_t separator = full.find_last_of(L'\\');
  if (separator == std::wstring::npos) {
    return false;
  }
  HANDLE folder = CreateFileW(full.substr(0, separator + 1).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    return false;
  }
  const std::optional<FileIdentity> identity = IdentityOfHandle(folder);
  CloseHandle(folder);
  if (!identity) {
    return false;
  }
  std::wstring capitals = full.substr(separator + 1);
  CharUpperBuffW(capitals.data(), static_cast<DWORD>(capitals.size()));
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (wchar_t c : capitals) {
    hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
  }
  wchar_t text[96];
  std::swprintf(text, sizeof text / sizeof *text, L"Global\\ravelin-merge-%llx-%llx-%llx",
                static_cast<unsigned long long>(identity->device),
                static_cast<unsigned long long>(identity->file),
                static_cast<unsigned long long>(hash));
  name = text;
  return true;
}

}  // namespace

MergeTurn::~MergeTurn() {
  Let();
}

void MergeTurn::Let() {
  if (held_ != kNoFile) {
    ReleaseMutex(Handle(held_));
    CloseHandle(Handle(held_));
    held_ = kNoFile;
  }
}

void MergeTurn::Take(std::string_view path, const std::function<void()>& waiting,
                     const std::function<void()>& between) {
  Let();
  std::wstring name;
  if (!TurnName(path, name)) {
    return;
  }
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) {
    return;
  }
  struct Close {
    HANDLE& handle;
    ~Close() {
      if (handle != nullptr) {
        CloseHandle(handle);
      }
    }
  } close_mutex{mutex};
  // A run that ended without letting go leaves it abandoned: the turn is this run's then.
  constexpr DWORD kMoment = 20;  // milliseconds between moments to stop
  bool told = false;
  for (;;) {
    const DWORD waited = WaitForSingleObject(mutex, told ? kMoment : 0);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
      held_ = reinterpret_cast<FileHandle>(std::exchange(mutex, nullptr));
      return;
    }
    if (waited != WAIT_TIMEOUT) {
      return;
    }
    if (!told) {
      told = true;
      waiting();
    }
    between();
  }
}

}  // namespace ravelin::platform
