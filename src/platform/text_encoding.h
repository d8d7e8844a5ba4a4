// The encoding in which the system shows text to a person.
#pragma once

#ifdef _WIN32
#include <string>
#include <string_view>
#endif

namespace ravelin::platform {

// True when text for a person is UTF-8: on POSIX, when the locale of the environment (LC_ALL,
// LC_CTYPE, LANG) has a UTF-8 character set, or is the C locale, which on today's systems stands
// in front of UTF-8 terminals (Qt 6 takes it so too); on Windows, when the ANSI code page is UTF-8.
// False for an 8-bit code page, whose bytes are shown as they are.
bool SystemTextIsUtf8();

#ifdef _WIN32
// `bytes` of the code page `code_page` (CP_ACP, CP_UTF8, ...) as UTF-16, for the functions that
// take wide characters.
std::wstring WideText(std::string_view bytes, unsigned code_page);
#endif

}  // namespace ravelin::platform
