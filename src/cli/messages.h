// What ravelin-convert tells its user on standard error, and names and paths as shown there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/texts.h"
#include "convert/display_name.h"

namespace ravelin::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The language the command speaks, chosen once at its start (English until then).
Language Spoken();
void Speak(Language language);
// The user's language (UserLanguage) where the command can write it: English where the system's
// text is not UTF-8 (a Linux locale of another encoding), in which Russian would be unreadable.
Language UsersLanguage();

// The encoding of the system's text, looked up once.
ShownEncoding Shown();

// A name as a person reads it (DisplayName in the system's encoding).
std::string ShownName(std::string_view name);

// The path of `name` in a folder as the user gave it on the command line, joined as FolderForNames
// joins them (convert/engine.h), shown readably.
std::string ShownPath(std::string_view given_folder, std::string_view name);
// The same path as bytes, for a script to open.
std::string GivenPath(std::string_view given_folder, std::string_view name);

// A name or path on standard output: shown readably on a terminal, else its bytes as they are,
// so that a script can open the file by it.
std::string ForStandardOutput(std::string_view bytes, std::string_view shown);

// "ravelin-convert: PATH: TEXT", or "ravelin-convert: TEXT" when `shown_path` is empty.
void PrintError(std::string_view shown_path, std::string_view text);

// A line on standard error as it is: a summary.
void PrintLine(std::string_view text);

// The text of the exception being handled, with its full stop, as a failure is reported
// (inside a catch block only).
std::string CurrentFailureText();

// The text a failure is reported with: its own, with its full stop, and the reason the program
// knows of it, if any, after it in the command's language: "File access denied. (read-only
// file)". The original's failure texts stay as they are in every language, as the window shows
// them; the program's own (an output not replaced, a file not merged) are translated.
std::string ReportedText(const Exception& failure);

// Flushes standard output; false after reporting "write error" when it could not be written
// (a full disk, no standard output at all). A reader that went away (SIGPIPE) raises
// StopRequested instead.
bool FlushStandardOutput();

// Standard output was closed when the program started: what is written there is lost, and
// the mode that writes it fails.
void StandardOutputWasClosed();

// A size as a person reads it: "812 bytes", "1.5 KiB", "12.3 MiB", "1.2 GiB" (in Russian
// "812 байт", "1,5 КиБ").
std::string ShownSize(std::uint64_t bytes);

// The summary of a run: `head` ("Converted %1 of %2 history files") for `done` of `found`,
// then `after` as it is, then ".".
inline constexpr PluralText kStoppedSummary =
    NP_("Stopped after %1 of %2 history file", "Stopped after %1 of %2 history files");
std::string Summary(PluralText head, int done, int found, std::string_view after = {});

}  // namespace ravelin::cli
