// Names and lines of histories as a person reads them: the bytes stay as they are for reading
// and writing; only what is shown is decoded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ravelin {

// How shown text is encoded: UTF-8; UTF-8 whose names may also hold unpaired UTF-16 surrogates
// (WTF-8, as names are carried on Windows: platform/text_encoding.h); or the 8-bit code page
// whose bytes the system shows as they are (a Linux locale such as ru_RU.CP1251).
enum class ShownEncoding { kUtf8, kWtf8, kBytes };

// The encoding of the system this program runs on (platform::SystemTextIsUtf8).
ShownEncoding SystemShownEncoding();

// `bytes` as text for a person, in `encoding`. For UTF-8: valid UTF-8 stays as it is; anything
// else is taken as CP1251, as histories copied from Russian Windows are named and written, and
// decoded. For an 8-bit code page the bytes stay. Either way control characters, which could
// steer a terminal or break a line, are shown escaped: "\t", "\n", "\r", otherwise "\xNN" (and
// "\u0080" to "\u009f" for C1 controls in UTF-8 text); a byte CP1251 leaves undefined (0x98) is
// shown as "\x98". WTF-8 is shown as UTF-8 is, an unpaired surrogate as "\ud800" to "\udfff".
// A backslash stays as it is.
std::string DisplayName(std::string_view bytes, ShownEncoding encoding);

// The columns a terminal gives to shown text: a character each, two for East Asian wide ones
// (UTF-8, WTF-8); a byte each (8-bit).
std::size_t ShownWidth(std::string_view shown, ShownEncoding encoding);

// The longest beginning of `shown` that takes at most `columns`, never splitting a character.
std::string_view CutToWidth(std::string_view shown, std::size_t columns, ShownEncoding encoding);

}  // namespace ravelin
