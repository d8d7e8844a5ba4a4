// The modes of ravelin-convert, one file each, all run the same way: main reads the command
// line into an Invocation by the tables below and hands it to the mode's command, whose result
// is the exit status.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin::cli {

struct Invocation {
  std::string source;       // never empty
  std::string destination;  // the conversion's only; never empty there
  // A merge of several copies: the copy folders after `source`, in the order given.
  std::vector<std::string> more_sources;
  bool keep_going = false;       // the conversion: go on after a failed file
  bool merge = false;            // the conversion: combine with existing QIP histories
  bool replace = false;          // the conversion: replace existing outputs whatever they hold
  bool dry_run = false;          // the conversion: read everything, write nothing, tell the plan
  bool null_ends_names = false;  // the listing: a NUL after each name instead of a line end
};

int ConvertCommand(const Invocation& invocation);  // SOURCE DESTINATION; --merge COPY... DEST
int ListCommand(const Invocation& invocation);     // --list SOURCE
int CheckCommand(const Invocation& invocation);    // --check SOURCE

// A mode: the option that chooses it, the folders it takes and what runs it.
struct Mode {
  std::string_view flag;            // empty for the conversion, which needs none
  std::size_t operands;             // 1: SOURCE; 2: SOURCE DESTINATION
  std::string_view wrong_operands;  // the usage error for another number of them
  int (*run)(const Invocation& invocation);
};

inline constexpr Mode kModes[] = {
    {"", 2, "expected a source and a destination folder", ConvertCommand},
    {"--list", 1, "--list takes one folder", ListCommand},
    {"--check", 1, "--check takes one folder", CheckCommand},
};

// A switch: its long and short name, the one mode it goes with, and what it sets.
struct Switch {
  std::string_view name;
  char letter;
  std::string_view mode;  // the flag of the mode it goes with
  bool Invocation::*field;
  std::string_view misused;  // the usage error in another mode
};

inline constexpr Switch kSwitches[] = {
    {"--keep-going", 'k', "", &Invocation::keep_going, "--keep-going goes with a conversion only"},
    {"--merge", 'm', "", &Invocation::merge, "--merge goes with a conversion only"},
    {"--replace", 'r', "", &Invocation::replace, "--replace goes with a conversion only"},
    {"--dry-run", 'n', "", &Invocation::dry_run, "--dry-run goes with a conversion only"},
    {"--null", '0', "--list", &Invocation::null_ends_names, "--null goes with --list only"},
};

// The folder as given, ending with a separator so that names can be appended to it: a
// backslash is added unless it ends with one already (or with a slash).
std::string FolderForNames(const std::string& given);

// Whether the folder SOURCE can be searched for histories; reports why not
// ("ravelin-convert: SOURCE: no such folder") when it cannot.
bool SourceCanBeSearched(const std::string& source);
// Whether DESTINATION is a folder to put outputs in; reports why not ("ravelin-convert:
// DESTINATION: no such folder", "...: not a folder") when it is not. A folder that may be written
// but not read is one.
bool DestinationTakesFiles(const std::string& destination);
// The note for a folder without histories: "no history files found in SOURCE".
void NoteNoneFound(const std::string& source);

}  // namespace ravelin::cli
