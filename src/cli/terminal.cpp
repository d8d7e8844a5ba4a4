#include "cli/terminal.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace ravelin::cli {
namespace {

constexpr int kUnknownWidth = 80;

#ifdef _WIN32

class Console final : public Terminal {
 public:
  Console(HANDLE handle, DWORD mode) : handle_(handle), mode_(mode) {
    // Windows 10 and later take escape sequences once asked to; older consoles and Wine's
    // refuse, and a refused mode is left as it was.
    escapes_ = SetConsoleMode(handle_, mode_ | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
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
  void Write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
  }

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
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
  }
};

#endif

}  // namespace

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
