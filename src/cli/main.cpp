// ravelin-convert: the command line parsed into one of its modes, and that mode run.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/version.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/terminal.h"
#include "common/errors.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#ifdef _WIN32
#include "platform/text_encoding.h"
#endif

namespace ravelin::cli {
namespace {

// "/?" asks for the help where commands take it so (Windows); elsewhere it is a folder.
#ifdef _WIN32
constexpr bool kSlashAsksForHelp = true;
#else
constexpr bool kSlashAsksForHelp = false;
#endif

int UsageError(const std::string& message) {
  PrintError({}, message);
  WriteText(stderr, UsageText());
  return kExitUsage;
}

// Text for standard output that must reach it: a failed write is an error.
int Print(const std::string& text) {
  WriteText(stdout, text);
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

const Option* OptionNamed(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) {
      return &option;
    }
  }
  return nullptr;
}

const Option* OptionOfLetter(char letter) {
  for (const Option& option : kOptions) {
    if (option.letter == letter) {
      return &option;
    }
  }
  return nullptr;
}

// What the command line asks for first: a usage error (a msgid and what fills it), the help or
// the version. Told only once the whole line is read, in the language it may choose.
struct FirstRequest {
  enum Kind { kUsageError, kHelp, kVersion } kind;
  std::string_view text = {};
  std::vector<std::string> args = {};
};

// The command line read into `invocation` by the tables; the first problem or request, if any.
std::optional<FirstRequest> Read(const std::vector<std::string>& args, Invocation& invocation,
                                 const Mode*& mode) {
  std::optional<FirstRequest> first;
  auto ask = [&first](FirstRequest request) {
    if (!first) {
      first = std::move(request);
    }
  };
  std::vector<std::string> operands;
  std::vector<const Option*> given;
  bool options_over = false;
  for (std::size_t at = 0; at < args.size(); ++at) {
    const std::string& arg = args[at];
    const bool asks_help = arg == "--help" || arg == "-h" || (kSlashAsksForHelp && arg == "/?");
    if (!options_over && asks_help) {
      ask({FirstRequest::kHelp});
    } else if (options_over || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_over = true;
    } else if (arg == "--version") {
      ask({FirstRequest::kVersion});
    } else if (arg[1] != '-') {
      // Short switches, alone or together ("-k", "-0").
      for (char letter : std::string_view(arg).substr(1)) {
        const Option* option = OptionOfLetter(letter);
        if (option == nullptr) {
          ask({FirstRequest::kUsageError, N_("unknown option %1"), {ShownName(arg)}});
          break;
        }
        given.push_back(option);
      }
    } else {
      const std::size_t equals = arg.find('=');
      const Option* option = OptionNamed(std::string_view(arg).substr(0, equals));
      if (option == nullptr || option->name == "--") {
        ask({FirstRequest::kUsageError,
             N_("unknown option %1"),
             {ShownName(arg.substr(0, equals))}});
        continue;
      }
      if (option->text == nullptr && equals != std::string::npos) {
        ask({FirstRequest::kUsageError, N_("%1 takes no value"), {std::string(option->name)}});
        continue;
      }
      if (option->text != nullptr) {
        std::optional<std::string> value;
        if (equals != std::string::npos) {
          value = arg.substr(equals + 1);
        } else if (at + 1 < args.size()) {
          value = args[++at];
        }
        const auto& choices = option->choices;
        if (!value || value->empty()) {
          ask({FirstRequest::kUsageError, N_("%1 needs a value"), {std::string(option->name)}});
        } else if (!choices[0].empty() &&
                   std::find(std::begin(choices), std::end(choices), *value) == std::end(choices)) {
          std::string allowed;
          for (std::string_view choice : choices) {
            if (!choice.empty()) {
              allowed.append(allowed.empty() ? "" : ", ").append(choice);
            }
          }
          ask({FirstRequest::kUsageError,
               N_("%1 takes one of %2, not %3"),
               {std::string(option->name), allowed, ShownName(*value)}});
        } else {
          invocation.*(option->text) = *value;
        }
      }
      given.push_back(option);
    }
  }
  // The mode: the conversion unless a flag chooses another.
  for (const Option* option : given) {
    if (option->name != option->mode) {
      continue;
    }
    const Mode* chosen = ModeOfFlag(option->name);
    if (mode != nullptr && mode != chosen) {
      ask({FirstRequest::kUsageError,
           N_("%1 and %2 cannot be combined"),
           {std::string(mode->flag), std::string(chosen->flag)}});
    }
    mode = chosen;
  }
  if (mode == nullptr) {
    mode = ModeOfFlag("");
  }
  for (const Option& option : kOptions) {
    if (std::find(given.begin(), given.end(), &option) == given.end() ||
        option.name == option.mode) {
      continue;
    }
    if (option.mode != kAnyMode && option.mode != mode->flag) {
      if (option.mode.empty()) {
        ask({FirstRequest::kUsageError,
             N_("%1 goes with a conversion only"),
             {std::string(option.name)}});
      } else {
        ask({FirstRequest::kUsageError,
             N_("%1 goes with %2 only"),
             {std::string(option.name), std::string(option.mode)}});
      }
    }
    if (option.flag != nullptr) {
      invocation.*(option.flag) = true;
    }
  }
  if (invocation.merge && invocation.replace) {
    ask({FirstRequest::kUsageError, N_("%1 and %2 cannot be combined"), {"--merge", "--replace"}});
  }
  // A merge takes several copies of one history folder before its destination.
  const bool several_copies = invocation.merge && operands.size() > mode->operands;
  if (operands.size() > mode->operands && mode->operands == 2 && !invocation.merge) {
    ask({FirstRequest::kUsageError, N_("several SOURCE folders go with --merge only")});
    return first;
  }
  if (operands.size() != mode->operands && !several_copies) {
    ask({FirstRequest::kUsageError, mode->wrong_operands});
    return first;
  }
  // The folders before the destination (the conversion's last operand) are sources.
  const auto sources_end = operands.end() - (mode->operands == 2 ? 1 : 0);
  if (std::find(operands.begin(), sources_end, "") != sources_end) {
    // An unset shell variable must not turn into the root folder or the current one.
    ask({FirstRequest::kUsageError, N_("the SOURCE argument is empty")});
  } else if (mode->operands == 2 && operands.back().empty()) {
    ask({FirstRequest::kUsageError, N_("the DESTINATION argument is empty")});
  } else {
    invocation.source = operands[0];
    invocation.more_sources.assign(operands.begin() + 1, sources_end);
    invocation.destination = mode->operands == 2 ? operands.back() : std::string();
  }
  return first;
}

int Main(const std::vector<std::string>& args) {
  Invocation invocation;
  const Mode* mode = nullptr;
  const std::optional<FirstRequest> first = Read(args, invocation, mode);
  if (invocation.language == "en" || invocation.language == "ru") {
    Speak(invocation.language == "ru" ? Language::kRussian : Language::kEnglish);
  }
  if (first && first->kind == FirstRequest::kHelp) {
    return Print(HelpText());
  }
  if (first && first->kind == FirstRequest::kVersion) {
    return Print(std::string("ravelin-convert ") + app::kVersion + "\n" + app::kCopyright + "\n" +
                 app::kLicence + "\n");
  }
  if (first) {
    std::string_view args[3];
    std::copy(first->args.begin(), first->args.end(), args);
    return UsageError(Fill(Tr(Spoken(), first->text), {args[0], args[1], args[2]}));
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
  ravelin::cli::Speak(ravelin::cli::UsersLanguage());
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
