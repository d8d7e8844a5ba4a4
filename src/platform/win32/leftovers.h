// Temporary files of runs that are gone, removed from a destination folder before it is used.
#pragma once

#include <string>

namespace ravelin::platform {

class ReplacementSession;

// Looks through the folder `long_folder` (in extended-length form, ending with a backslash)
// for temporary files that no writer holds any more (runs that are gone left them behind), and
// removes them: once in `session`, each time without one (null).
void RemoveLeftoversOnce(const std::wstring& long_folder, ReplacementSession* session);

}  // namespace ravelin::platform
