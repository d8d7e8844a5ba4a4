// The language the user reads, as the system tells it.
#pragma once

namespace ravelin::platform {

// Whether the user's language is Russian. On Windows the user's UI language; elsewhere the
// locale of messages, the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty (as
// POSIX orders them), when it begins with "ru".
bool UserLanguageIsRussian();

}  // namespace ravelin::platform
