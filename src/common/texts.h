// The words the programs show a person, in English or Russian: one catalogue for both front
// ends. The English is in the code, as the message identifier (msgid); the Russian comes from
// po/ru.po, made into a table of the program at build time (cmake/catalogue.cmake), so that no
// program needs gettext at run time. The failure texts of the original ("File access denied")
// are not in it: they stay as they are in every language.
//
// Every msgid is a string literal at the call of Tr, TrPlural, N_ or NP_, where xgettext finds it
// (scripts/update-po.sh); a test fails when po/ravelin.pot or po/ru.po lag behind the code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace ravelin {

enum class Language { kEnglish, kRussian };

// The language of the user: Russian where the locale says so (LC_ALL, then LC_MESSAGES, then
// LANG, beginning with "ru"; on Windows the user's UI language), English elsewhere.
Language UserLanguage();

// `msgid` in `language`: the msgid itself in English, and wherever the catalogue lacks it.
std::string_view Tr(Language language, std::string_view msgid);

// The form of a text for the number `n`: in English `msgid` for 1 and `plural` otherwise; in
// Russian one of the catalogue's three forms, as Russian counts (1, 21: the first; 2-4, 22-24:
// the second; 0, 5-20, 25-30: the third).
std::string_view TrPlural(Language language, std::string_view msgid, std::string_view plural,
                          std::uint64_t n);

// Which of Russian's three forms goes with `n`: 0, 1 or 2, by the catalogue's Plural-Forms.
std::size_t RussianPluralForm(std::uint64_t n);

// Marks a msgid kept in a table, looked up later with Tr.
constexpr std::string_view N_(std::string_view msgid) {
  return msgid;
}

// A msgid and its plural, kept to be looked up later with TrPlural.
struct PluralText {
  std::string_view msgid;
  std::string_view plural;
};
constexpr PluralText NP_(std::string_view msgid, std::string_view plural) {
  return {msgid, plural};
}
inline std::string_view TrPlural(Language language, PluralText text, std::uint64_t n) {
  return TrPlural(language, text.msgid, text.plural, n);
}

// `pattern` with %1 to %9 replaced by `args` in their order; "%%" is one "%". A translation may
// put the arguments in another order.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args);

// A reason the program knows of a failure in `language`'s words ("read-only file"); empty for
// kNoReason.
std::string_view ReasonWords(Language language, platform::Reason reason);

}  // namespace ravelin
