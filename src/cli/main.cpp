// ravelin-convert: the command line parsed into one of its modes, and that mode run.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/version.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "common/errors.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#ifdef _WIN32
#include "platform/text_encoding.h"
#endif

namespace ravelin::cli {
namespace {

const char kUsage[] =
    "Usage: ravelin-convert [-k] [-m | -r] [-n] SOURCE DESTINATION\n"
    "       ravelin-convert --list [-0] SOURCE\n"
    "       ravelin-convert --check SOURCE\n"
    "       ravelin-convert --help | --version\n";

// One screen of a terminal of 80 columns and 24 lines, with the usage above it; the man page
// says the rest.
const char kHelp[] =
    "Converts the DiChat histories (D[i]Chat_hist_<name>.txt) in the folder SOURCE\n"
    "into QIP histories <name>.txt in DESTINATION. A <name>.txt there with messages\n"
    "the history lacks, or that is no QIP history, is left alone and fails.\n"
    "  -k, --keep-going  go on after a failed file; each failure is reported\n"
    "  -m, --merge       combine with an existing <name>.txt instead of replacing\n"
    "                    it: all its messages and the new ones, in time order\n"
    "  -r, --replace     replace an existing <name>.txt whatever it holds\n"
    "  -n, --dry-run     write nothing; print per history \"new\", \"replace\" (or\n"
    "                    \"replace -N\" with -r), \"unchanged\" or \"merge +N\", a tab\n"
    "                    and the output's path\n"
    "  --list            print the names of the histories in SOURCE, as raw bytes\n"
#ifdef _WIN32
    "  -0, --null        with --list: end each name with a NUL byte, not a line end\n"
#else
    "  -0, --null        with --list: end each name with a NUL byte, for xargs -0\n"
#endif
    "  --check           print each header line the conversion would mangle, as\n"
    "                    PATH:LINE: header \"...\" becomes \"...\"; write nothing\n"
    "  --                end of options, for a folder whose name begins with -\n"
    "A failure names its file: \"ravelin-convert: PATH: TEXT\". A backslash in a\n"
    "folder is a separator. Exit status: 0 success; 1 a folder or file failed or\n"
#ifdef _WIN32
    "was left alone, or --check found a header out of shape; 2 usage error;\n"
    "3221225786 (0xC000013A) stopped by Ctrl-C or Ctrl-Break. See README.txt.\n";
#else
    "was left alone, or --check found a header out of shape; 2 usage error;\n"
    "128+N stopped by signal N. See ravelin-convert(1).\n";
#endif

// "/?" asks for the help where commands take it so (Windows); elsewhere it is a folder.
#ifdef _WIN32
constexpr bool kSlashAsksForHelp = true;
#else
constexpr bool kSlashAsksForHelp = false;
#endif

int UsageError(const std::string& message) {
  PrintError({}, message);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// Text for standard output that must reach it: a failed write is an error.
int Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return FlushStandardOutput() ? kExitSuccess : kExitFailure;
}

const Mode* ModeOfFlag(std::string_view flag) {
  for (const Mode& mode : kModes) {
    if (mode.flag == flag) {
      return &mode;
    }
  }
  return nullptr;
}

const Switch* SwitchNamed(std::string_view arg) {
  for (const Switch& option : kSwitches) {
    if (option.name == arg) {
      return &option;
    }
  }
  return nullptr;
}

int Main(const std::vector<std::string>& args) {
  std::vector<std::string> operands;
  Invocation invocation;
  const Mode* mode = nullptr;  // the conversion unless a flag chooses another
  std::vector<const Switch*> given;
  bool options_over = false;
  for (const std::string& arg : args) {
    const bool asks_help = arg == "--help" || arg == "-h" || (kSlashAsksForHelp && arg == "/?");
    if (!options_over && asks_help) {
      return Print(std::string(kUsage) + "\n" + kHelp);
    }
    if (options_over || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_over = true;
    } else if (arg == "--version") {
      return Print(std::string("ravelin-convert ") + app::kVersion + "\n" + app::kCopyright + "\n" +
                   app::kLicence + "\n");
    } else if (const Mode* chosen = arg.size() > 2 ? ModeOfFlag(arg) : nullptr) {
      if (mode != nullptr && mode != chosen) {
        return UsageError(std::string(mode->flag) + " and " + arg + " cannot be combined");
      }
      mode = chosen;
    } else if (const Switch* option = SwitchNamed(arg)) {
      given.push_back(option);
    } else if (arg[1] != '-') {
      // Short switches, alone or together ("-k", "-0").
      for (char letter : std::string_view(arg).substr(1)) {
        const Switch* found = nullptr;
        for (const Switch& option : kSwitches) {
          found = option.letter == letter ? &option : found;
        }
        if (found == nullptr) {
          return UsageError("unknown option " + ShownName(arg));
        }
        given.push_back(found);
      }
    } else {
      return UsageError("unknown option " + ShownName(arg));
    }
  }
  if (mode == nullptr) {
    mode = ModeOfFlag("");
  }
  for (const Switch& option : kSwitches) {
    if (std::find(given.begin(), given.end(), &option) == given.end()) {
      continue;
    }
    if (option.mode != mode->flag) {
      return UsageError(std::string(option.misused));
    }
    invocation.*(option.field) = true;
  }
  if (invocation.merge && invocation.replace) {
    return UsageError("--merge and --replace cannot be combined");
  }
  // A merge takes several copies of one history folder before its destination.
  const bool several_copies = invocation.merge && operands.size() > mode->operands;
  if (operands.size() != mode->operands && !several_copies) {
    return UsageError(std::string(mode->wrong_operands));
  }
  // An unset shell variable must not turn into the root folder or the current one.
  if (operands[0].empty()) {
    return UsageError("the SOURCE argument is empty");
  }
  invocation.source = operands[0];
  if (mode->operands == 2) {
    if (operands[1].empty()) {
      return UsageError("the DESTINATION argument is empty");
    }
    invocation.destination = operands.back();
  }
  for (std::size_t copy = 1; copy + 1 < operands.size(); ++copy) {
    if (operands[copy].empty()) {
      return UsageError("the SOURCE argument is empty");
    }
    invocation.more_sources.push_back(operands[copy]);
  }
  return mode->run(invocation);
}

}  // namespace
}  // namespace ravelin::cli

namespace {

int Start(const std::vector<std::string>& args) {
  // Before any file is opened: none may take the number of a closed standard stream.
  if (ravelin::platform::OpenClosedStandardStreams() & 2u) {
    ravelin::cli::StandardOutputWasClosed();
  }
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // names end with LF or NUL, as on Linux
#endif
  // Ctrl-C, a closed terminal or a kill ends a run between two blocks, with the file being
  // written dropped and the ones finished before it in place; then the program ends as the
  // signal asks, so that the shell sees it.
  ravelin::platform::InstallStopHandlers();
  try {
    return ravelin::cli::Main(args);
  } catch (const ravelin::StopRequested& stop) {
    std::fflush(stdout);
    ravelin::platform::EndBySignal(stop.signal);
  } catch (...) {
    ravelin::cli::PrintError({}, ravelin::cli::CurrentFailureText());
    return ravelin::cli::kExitFailure;
  }
}

}  // namespace

#ifdef _WIN32
// The arguments are taken as UTF-16 and carried as WTF-8, as the platform layer takes paths: a
// folder named in any script reaches the files, whatever the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.push_back(ravelin::platform::Wtf8Text(argv[i]));
  }
  return Start(args);
}
#else
int main(int argc, char** argv) {
  return Start(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
