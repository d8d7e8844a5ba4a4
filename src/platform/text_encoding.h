// The encoding in which the system shows text to a person, and on Windows the one in which the
// program carries names.
#pragma once

#ifdef _WIN32
#include <string>
#include <string_view>
#endif

namespace ravelin::platform {

// True when text for a person is UTF-8: on POSIX, when the locale of the environment (LC_ALL,
// LC_CTYPE, LANG) has a UTF-8 character set, or is the C locale, which on today's systems stands
// in front of UTF-8 terminals (Qt 6 takes it so too); on Windows always, since names reach the
// program as WTF-8 (below) and a console is handed its text as UTF-16. False for an 8-bit code
// page, whose bytes are shown as they are.
bool SystemTextIsUtf8();

#ifdef _WIN32
// On Windows, paths, names, folder fields and arguments are carried as WTF-8: UTF-8 that also
// holds a UTF-16 surrogate that comes unpaired (NTFS takes any 16-bit units as a name) as the
// three bytes it would have as a character. Every UTF-16 text goes there and back unchanged, so
// no name the system gives is lost, whatever the ANSI code page.
std::string Wtf8Text(std::wstring_view wide);

// WTF-8 (UTF-8 included) as the UTF-16 the W functions take. A byte that begins no character
// becomes U+FFFD, as in the system's own conversion.
std::wstring WideText(std::string_view wtf8);
#endif

}  // namespace ravelin::platform
