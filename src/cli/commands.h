// The modes of ravelin-convert, one file each, all run the same way: main parses the command
// line into an Invocation and hands it to the mode's command, whose result is the exit status.
#pragma once

#include <string>

namespace ravelin::cli {

struct Invocation {
  std::string source;            // never empty
  std::string destination;       // the conversion's only; never empty there
  bool keep_going = false;       // the conversion: go on after a failed file
  bool null_ends_names = false;  // the listing: a NUL after each name instead of a line end
};

using Command = int (*)(const Invocation& invocation);

int ConvertCommand(const Invocation& invocation);  // SOURCE DESTINATION
int ListCommand(const Invocation& invocation);     // --list SOURCE
int CheckCommand(const Invocation& invocation);    // --check SOURCE

// Whether the folder SOURCE can be searched for histories; reports why not
// ("ravelin-convert: SOURCE: no such folder") when it cannot.
bool SourceCanBeSearched(const std::string& source);
// The note for a folder without histories: "no history files found in SOURCE".
void NoteNoneFound(const std::string& source);

}  // namespace ravelin::cli
