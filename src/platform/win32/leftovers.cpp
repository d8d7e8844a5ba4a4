#include "platform/win32/leftovers.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/replacement.h"
#include "platform/temporary_names.h"
#include "platform/text_encoding.h"

namespace ravelin::platform {

unsigned long ThisProcess() {
  return GetCurrentProcessId();
}

namespace {

// Removes a temporary file when no writer holds it: one that can be opened by this process
// alone (its writer keeps it open, sharing no writing), and locked whole (a writer on another
// system locks it: Wine shows a Linux program's lock as a lock).
void RemoveIfLeftBehind(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return;
  }
  OVERLAPPED whole{};
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                 &whole)) {
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
  }
  CloseHandle(file);
}

}  // namespace

struct ReplacementSession::State {
  std::mutex mutex;
  std::vector<std::wstring> cleaned;  // folders looked through
};

ReplacementSession::ReplacementSession() : state_(std::make_unique<State>()) {}

ReplacementSession::~ReplacementSession() = default;

void RemoveLeftoversOnce(const std::wstring& long_folder, ReplacementSession* session) {
  if (session != nullptr) {
    auto& own = session->Own();
    std::lock_guard<std::mutex> lock(own.mutex);
    if (std::find(own.cleaned.begin(), own.cleaned.end(), long_folder) != own.cleaned.end()) {
      return;
    }
    own.cleaned.push_back(long_folder);
  }
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((long_folder + L".ravelin-*.tmp").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    if (IsOthersTemporaryName(Wtf8Text(entry.cFileName))) {
      RemoveIfLeftBehind(long_folder + entry.cFileName);
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

}  // namespace ravelin::platform
