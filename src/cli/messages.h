// What ravelin-convert tells its user on standard error, and names and paths as shown there.
#pragma once

#include <string>
#include <string_view>

#include "convert/display_name.h"

namespace ravelin::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The encoding of the system's text, looked up once.
ShownEncoding Shown();

// A name as a person reads it (DisplayName in the system's encoding).
std::string ShownName(std::string_view name);

// The path of `name` in a folder as the user gave it on the command line: the folder, a
// separator unless it ends with one, and the name, both shown readably. The separator is "/";
// on Windows the one the folder uses last, "\" when it has none.
std::string ShownPath(std::string_view given_folder, std::string_view name);

// "ravelin-convert: PATH: TEXT", or "ravelin-convert: TEXT" when `shown_path` is empty.
void PrintError(std::string_view shown_path, std::string_view text);

// A line on standard error as it is: a summary.
void PrintLine(std::string_view text);

// The text of the exception being handled, with its full stop, as a failure is reported
// (inside a catch block only).
std::string CurrentFailureText();

// Flushes standard output; false after reporting "write error" when it could not be written
// (a full disk, no standard output at all). A reader that went away (SIGPIPE) raises
// StopRequested instead.
bool FlushStandardOutput();

// Standard output was closed when the program started: what is written there is lost, and
// the mode that writes it fails.
void StandardOutputWasClosed();

// The summary of a run: "<verb> N of M history files" and, when given, ", <extra>", ".".
std::string Summary(std::string_view verb, int done, int found, std::string_view extra = {});

}  // namespace ravelin::cli
