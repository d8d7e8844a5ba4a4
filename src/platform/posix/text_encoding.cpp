#include "platform/text_encoding.h"

#include <langinfo.h>
#include <locale.h>

#include <string_view>

namespace ravelin::platform {

bool SystemTextIsUtf8() {
  // The environment's locale, read without changing the program's own.
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) {
    return true;  // a locale that is not installed: glibc falls back to C
  }
  std::string_view codeset = nl_langinfo_l(CODESET, locale);
  bool utf8 = codeset == "UTF-8" || codeset == "utf8" || codeset == "ANSI_X3.4-1968" ||
              codeset == "US-ASCII" || codeset == "ASCII";
  freelocale(locale);
  return utf8;
}

}  // namespace ravelin::platform
