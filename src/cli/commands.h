// The modes of ravelin-convert, one file each, all run the same way: main reads the command
// line into an Invocation by the tables below and hands it to the mode's command, whose result
// is the exit status.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/texts.h"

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
  std::string language;          // any mode: "en" or "ru"; empty for the user's own
};

int ConvertCommand(const Invocation& invocation);  // SOURCE DESTINATION; --merge COPY... DEST
int ListCommand(const Invocation& invocation);     // --list SOURCE
int CheckCommand(const Invocation& invocation);    // --check SOURCE

// A mode: the option that chooses it, the folders it takes and what runs it.
struct Mode {
  std::string_view flag;            // empty for the conversion, which needs none
  std::string_view synopsis;        // its line of the usage, after the program's name
  std::size_t operands;             // 1: SOURCE; 2: SOURCE DESTINATION
  std::string_view wrong_operands;  // the usage error for another number of them (a msgid)
  int (*run)(const Invocation& invocation);
};

inline constexpr Mode kModes[] = {
    {"", "[-k] [-m | -r] [-n] SOURCE... DESTINATION", 2,
     N_("expected a source and a destination folder"), ConvertCommand},
    {"--list", "--list [-0] SOURCE", 1, N_("--list takes one folder"), ListCommand},
    {"--check", "--check SOURCE", 1, N_("--check takes one folder"), CheckCommand},
};

// The usage's last line: what asks for no mode at all.
inline constexpr std::string_view kInfoSynopsis = "--help | --version";

// An option, declared once: how it is written, what it goes with and sets, and its help, from
// which --help is made. One of three kinds: a mode's flag (`mode` is its own flag, it sets
// nothing), a switch (sets the bool `flag`) or an option with a value (`value` names it in the
// help; it sets the string `text`, one of `choices` when there are any), written "--name=VALUE"
// or "--name VALUE".
struct Option {
  std::string_view name;
  char letter;                       // its short form, '\0' for none
  std::string_view mode;             // the flag of the one mode it goes with; "*" for any
  std::string_view help;             // a msgid; one paragraph, wrapped to the screen
  bool Invocation::*flag = nullptr;  // a switch's
  std::string_view value = {};       // an option with a value: the value's name ("LANG")
  std::string Invocation::*text = nullptr;
  std::string_view choices[2] = {};  // the values allowed, all when the first is empty
};

inline constexpr std::string_view kAnyMode = "*";

// In the order --help shows them.
inline constexpr Option kOptions[] = {
    {"--keep-going", 'k', "", N_("go on after a failed file; each failure is reported"),
     &Invocation::keep_going},
    {"--merge", 'm', "",
     N_("combine with an existing <name>.txt instead of replacing it: its messages and each "
        "SOURCE's, in time order"),
     &Invocation::merge},
    {"--replace", 'r', "", N_("replace an existing <name>.txt whatever it holds"),
     &Invocation::replace},
    {"--dry-run", 'n', "",
     N_("write nothing; print per history \"new\", \"replace\" (\"replace -N\" with -r), "
        "\"unchanged\" or \"merge +N\", a tab, the output"),
     &Invocation::dry_run},
    {"--list", '\0', "--list", N_("print the names of the histories in SOURCE, as raw bytes")},
#ifdef _WIN32
    {"--null", '0', "--list", N_("with --list: end each name with a NUL byte, not a line end"),
     &Invocation::null_ends_names},
#else
    {"--null", '0', "--list", N_("with --list: end each name with a NUL byte, for xargs -0"),
     &Invocation::null_ends_names},
#endif
    {"--check", '\0', "--check",
     N_("print each header line the conversion would mangle, as PATH:LINE: header \"...\" "
        "becomes \"...\"; write nothing")},
    {"--lang",
     '\0',
     kAnyMode,
     N_("messages in English (en) or Russian (ru), not the locale's"),
     nullptr,
     "LANG",
     &Invocation::language,
     {"en", "ru"}},
    {"--", '\0', kAnyMode, N_("end of options, for a folder whose name begins with -")},
};

// "Usage: ravelin-convert ..." with each mode's synopsis, one a line.
std::string UsageText();
// The usage, what the command does, its options and how it ends: one screen of 80 columns and
// 24 lines in English.
std::string HelpText();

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
