/*
 * Translates texts through a constant table compiled into the program and fills in their
 * arguments. Tr and TrPlural both search it through Find, and give back the caller's own English
 * when the language is English or the table has no entry. The views they return point into the
 * table or at what the caller passed, so nothing is copied until Fill builds a string. ReasonWords
 * turns a failure reason into a text by way of Tr.
 */
#include "common/texts.h"

#include <cstddef>

#include "platform/user_language.h"

namespace ravelin {
namespace {

struct Entry {
  std::string_view msgid;
  std::string_view plural;    // empty for a text without a number
  std::string_view forms[3];  // the one translation, or the three forms for a number
};

// Made from po/ru.po at build time.
constexpr Entry kRussian[] = {
#include "common/catalogue_ru.inc"
};

// Both fields must match, so one msgid may stand in the table with a plural and without; Tr passes
// an empty plural and finds only the latter.
const Entry* Find(std::string_view msgid, std::string_view plural) {
  for (const Entry& entry : kRussian) {
    if (entry.msgid == msgid && entry.plural == plural) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

// The Plural-Forms of po/ru.po (the generator refuses another): nplurals=3; plural=(n%10==1 &&
// n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2).
std::size_t RussianPluralForm(std::uint64_t n) {
  // 21 gives 0, but 11 and 111 fail the second test and, ending in 1, fall through to 2.
  if (n % 10 == 1 && n % 100 != 11) {
    return 0;
  }
  // 22 gives 1; 12 ends in 2 as well, but 12 % 100 lies between 10 and 19, so it gives 2.
  return n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 1 : 2;
}

Language UserLanguage() {
  return platform::UserLanguageIsRussian() ? Language::kRussian : Language::kEnglish;
}

std::string_view Tr(Language language, std::string_view msgid) {
  if (language == Language::kRussian) {
    if (const Entry* entry = Find(msgid, {})) {
      return entry->forms[0];
    }
  }
  return msgid;
}

std::string_view TrPlural(Language language, std::string_view msgid, std::string_view plural,
                          std::uint64_t n) {
  if (language == Language::kRussian) {
    if (const Entry* entry = Find(msgid, plural)) {
      return entry->forms[RussianPluralForm(n)];
    }
  }
  return n == 1 ? msgid : plural;
}

// One pass over the pattern: inserted arguments are not scanned again, so a "%1" inside a file
// name stays as it is. "%2: %1" with {"a", "b"} gives "b: a".
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string text;
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    const char c = pattern[at];
    if (c == '%' && at + 1 < pattern.size()) {
      const char next = pattern[at + 1];
      if (next == '%') {
        text.push_back('%');
        ++at;
        continue;
      }
      // A character below '1' wraps to a huge index here; the range test on the next line rejects
      // it before the index is used.
      const auto index = static_cast<std::size_t>(next - '1');
      if (next >= '1' && next <= '9' && index < args.size()) {
        text.append(args.begin()[index]);
        ++at;
        continue;
      }
    }
    // A '%' that ends the pattern or has no argument is kept: "%3" with two arguments stays "%3".
    text.push_back(c);
  }
  return text;
}

std::string_view ReasonWords(Language language, platform::Reason reason) {
  using namespace platform;
  switch (reason) {
    case kNoReason:
      return {};
    case kReadOnlyReason:
      return Tr(language, "read-only file");
    case kInUseReason:
      return Tr(language, "the file is in use by another program");
    case kReservedNameReason:
      return Tr(language, "a name Windows reserves");
    case kTooLongReason:
      return Tr(language, "the path is too long");
    case kDiskFullReason:
      return Tr(language, "the disk is full");
    case kNameTakenReason:
      return Tr(language, "a file of that name appeared meanwhile");
    case kChangedMeanwhileReason:
      return Tr(language, "another program changed the file meanwhile");
    case kNoNewFilesReason:
      return Tr(language, "no files may be made in the folder");
    case kShrunkReason:
      return Tr(language, "the file shrank while it was read");
    case kChangedWhileReadReason:
      return Tr(language, "the file changed while it was read");
    case kOtherOutputReason:
      return Tr(language, "another output of this run has that name");
    case kListedHistoryReason:
      return Tr(language, "a history being converted has that name");
    case kFolderNamedReason:
      return Tr(language, "a folder has that name");
    case kPathNamesFolderReason:
      return Tr(language, "the path names a folder");
    case kMayNotChangeReason:
      return Tr(language, "the file or its folder may not change");
  }
  return {};
}

}  // namespace ravelin
