#include "platform/text_encoding.h"

#include "platform/utf8.h"

namespace ravelin::platform {

bool SystemTextIsUtf8() {
  return true;  // whatever the code pages: a console is handed UTF-16, anything else UTF-8
}

std::string Wtf8Text(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t at = 0; at < wide.size(); ++at) {
    char32_t c = static_cast<char16_t>(wide[at]);
    const char32_t next = at + 1 < wide.size() ? static_cast<char16_t>(wide[at + 1]) : 0;
    if (c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
      ++at;
    }
    utf8::Append(out, c);  // an unpaired surrogate as three bytes of its own
  }
  return out;
}

std::wstring WideText(std::string_view wtf8) {
  std::wstring out;
  out.reserve(wtf8.size());
  for (std::size_t at = 0; at < wtf8.size();) {
    const auto decoded = utf8::Decode(wtf8, at, true);
    const char32_t c = decoded ? decoded->c : 0xFFFD;  // a byte that begins no character
    at += decoded ? decoded->length : 1;
    if (c >= 0x10000) {
      out.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(c));
    }
  }
  return out;
}

}  // namespace ravelin::platform
