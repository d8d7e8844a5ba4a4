#include "cli/terminal.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <string>

#include "platform/text_encoding.h"
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace ravelin::cli {
namespace {

constexpr int kUnknownWidth = 80;

#ifdef _WIN32

// Wine's console on a Unix terminal takes the escape sequence mode but shows the sequences as
// text ("[K"); Wine is known by the function its ntdll adds.
bool RunsOnWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class Console final : public Terminal {
 public:
  Console(HANDLE handle, DWORD mode) : handle_(handle), mode_(mode) {
    // Windows 10 and later take escape sequences once asked to; older consoles refuse, and a
    // refused mode is left as it was.
    escapes_ =
        !RunsOnWine() && SetConsoleMode(handle_, mode_ | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }
  ~Console() override {
    if (escapes_) {
      SetConsoleMode(handle_, mode_);
    }
  }
  int Width() const override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(handle_, &info)) {
      int width = info.srWindow.Right - info.srWindow.Left + 1;
      if (width > 0) {
        return width;
      }
    }
    return kUnknownWidth;
  }
  bool HasEscapes() const override { return escapes_; }
  void Write(std::string_view bytes) override { WriteText(stderr, bytes); }

 private:
  HANDLE handle_;
  DWORD mode_;
  bool escapes_ = false;
};

#else

class Tty final : public Terminal {
 public:
  int Width() const override {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
      return size.ws_col;
    }
    return kUnknownWidth;
  }
  bool HasEscapes() const override { return true; }
  void Write(std::string_view bytes) override {
    WriteText(stderr, bytes);
    std::fflush(stderr);
  }
};

#endif

}  // namespace

void WriteText(std::FILE* stream, std::string_view text) {
#ifdef _WIN32
  auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode) && !text.empty()) {
    const std::wstring wide = platform::WideText(text);
    std::fflush(stream);  // anything written through the stream before comes first
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
#endif
  std::fwrite(text.data(), 1, text.size(), stream);
}

bool StandardOutputIsTerminal() {
#ifdef _WIN32
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#else
  return isatty(STDOUT_FILENO) != 0;
#endif
}

std::unique_ptr<Terminal> StandardErrorTerminal() {
#ifdef _WIN32
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) {
    return nullptr;
  }
  return std::make_unique<Console>(handle, mode);
#else
  if (!isatty(STDERR_FILENO)) {
    return nullptr;
  }
  return std::make_unique<Tty>();
#endif
}

}  // namespace ravelin::cli
