/*
 * Asks the system which language the user reads and answers only whether it is Russian.
 */
#include "platform/user_language.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <string_view>
#endif

namespace ravelin::platform {

bool UserLanguageIsRussian() {
#ifdef _WIN32
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN;
#else
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      // The first variable with a value decides, even against a later one: LC_ALL=C with
      // LANG=ru_RU.UTF-8 gives false.
      return std::string_view(value).substr(0, 2) == "ru";
    }
  }
  return false;
#endif
}

}  // namespace ravelin::platform
