#include "platform/text_encoding.h"

#include <windows.h>

namespace ravelin::platform {

bool SystemTextIsUtf8() {
  // Names come from the "A" functions, in the ANSI code page: the system shows them in it.
  return GetACP() == CP_UTF8;
}

std::wstring WideText(std::string_view bytes, unsigned code_page) {
  if (bytes.empty()) {
    return {};
  }
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

}  // namespace ravelin::platform
