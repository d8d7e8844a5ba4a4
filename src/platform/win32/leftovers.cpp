#include "platform/win32/leftovers.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/replacement.h"
#include "platform/temporary_names.h"
#include "platform/text_encoding.h"

namespace ravelin::platform {

bool ProcessIsGone(unsigned long process) {
  HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process));
  if (handle == nullptr) {
    return GetLastError() == ERROR_INVALID_PARAMETER;  // no process of that number
  }
  const bool ended = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
  CloseHandle(handle);
  return ended;
}

unsigned long ThisProcess() {
  return GetCurrentProcessId();
}

namespace {

std::mutex cleaned_mutex;
int sessions = 0;
std::vector<std::wstring> cleaned;  // folders looked through in this session

}  // namespace

ReplacementSession::ReplacementSession() {
  std::lock_guard<std::mutex> lock(cleaned_mutex);
  ++sessions;
}

ReplacementSession::~ReplacementSession() {
  std::lock_guard<std::mutex> lock(cleaned_mutex);
  if (--sessions == 0) {
    cleaned.clear();
  }
}

void RemoveLeftoversOnce(const std::wstring& long_folder) {
  {
    std::lock_guard<std::mutex> lock(cleaned_mutex);
    if (std::find(cleaned.begin(), cleaned.end(), long_folder) != cleaned.end()) {
      return;
    }
    if (sessions > 0) {
      cleaned.push_back(long_folder);
    }
  }
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((long_folder + L".ravelin-*.tmp").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    if (IsLeftBehind(Wtf8Text(entry.cFileName))) {
      DeleteFileW((long_folder + entry.cFileName).c_str());
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

}  // namespace ravelin::platform
