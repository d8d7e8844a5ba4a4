// What ravelin-convert shows a person on a Windows console: its text, UTF-8 (WTF-8) as names
// are carried, appears as the characters it holds, whatever the ANSI and console code pages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "cli/terminal.h"

namespace ravelin::cli {
namespace {

// A console of this process's own, written through a C stream and read back from its screen.
class OwnConsole {
 public:
  OwnConsole() {
    FreeConsole();
    if (!AllocConsole()) {
      return;
    }
    screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen_ != INVALID_HANDLE_VALUE) {
      stream_ = _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(screen_), _O_WRONLY), "wb");
    }
  }
  ~OwnConsole() {
    if (stream_ != nullptr) {
      std::fclose(stream_);
    }
    FreeConsole();
  }
  OwnConsole(const OwnConsole&) = delete;
  OwnConsole& operator=(const OwnConsole&) = delete;

  std::FILE* Stream() const { return stream_; }

  COORD Cursor() const {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(screen_, &info);
    return info.dwCursorPosition;
  }

  // The characters on the screen from `from` on, `count` of them.
  std::wstring Shown(COORD from, std::size_t count) const {
    std::wstring text(count, L'\0');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen_, text.data(), static_cast<DWORD>(count), from, &read);
    text.resize(read);
    return text;
  }

 private:
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  std::FILE* stream_ = nullptr;
};

TEST(WriteText, ShowsUtf8OnAConsoleAsItsCharacters) {
  OwnConsole console;
  ASSERT_NE(console.Stream(), nullptr) << "no console";
  struct Case {
    std::string text;
    std::wstring shown;
  };
  const Case cases[] = {
      {"ravelin-convert: D[i]Chat_hist_Вика.txt: I/O error 123.",
       L"ravelin-convert: D[i]Chat_hist_\x0412\x0438\x043A\x0430.txt: I/O error 123."},
      {"Ελένη 日本語 Zoë", L"\x0395\x03BB\x03AD\x03BD\x03B7 \x65E5\x672C\x8A9E Zo\x00EB"},
      {"\xF0\x9F\x98\x80 a\\ud800", L"\xD83D\xDE00 a\\ud800"},
  };
  for (const Case& c : cases) {
    const COORD from = console.Cursor();
    WriteText(console.Stream(), c.text);
    EXPECT_EQ(console.Shown(from, c.shown.size()), c.shown) << c.text;
  }
}

}  // namespace
}  // namespace ravelin::cli
