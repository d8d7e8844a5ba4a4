/*
 * Turns names, sizes and failures into readable text in one process-wide language and writes it to
 * the standard streams. Start sets that language from the user's own and Main may set it again for
 * --lang, so texts are looked up when used, not kept. Errors and summaries go to stderr through
 * PrintLine; output on stdout counts as delivered only once FlushStandardOutput returns true.
 */
#include "cli/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "cli/terminal.h"
#include "common/errors.h"
#include "convert/engine.h"

namespace ravelin::cli {

namespace {

Language spoken = Language::kEnglish;

}  // namespace

Language Spoken() {
  return spoken;
}

void Speak(Language language) {
  spoken = language;
}

// English where names can be shown only as kBytes; a later Speak for --lang still overrides this.
Language UsersLanguage() {
  return Shown() == ShownEncoding::kBytes ? Language::kEnglish : UserLanguage();
}

ShownEncoding Shown() {
  static const ShownEncoding encoding = SystemShownEncoding();
  return encoding;
}

std::string ShownName(std::string_view name) {
  return DisplayName(name, Shown());
}

std::string ShownPath(std::string_view given_folder, std::string_view name) {
  return ShownName(FolderForNames(given_folder)).append(ShownName(name));
}

std::string GivenPath(std::string_view given_folder, std::string_view name) {
  return FolderForNames(given_folder).append(name);
}

// Asked once and kept for the run: a terminal gets `shown`, a pipe or file the exact `bytes`.
std::string ForStandardOutput(std::string_view bytes, std::string_view shown) {
  static const bool terminal = StandardOutputIsTerminal();
  return std::string(terminal ? shown : bytes);
}

void PrintError(std::string_view shown_path, std::string_view text) {
  std::string line = "ravelin-convert: ";
  if (!shown_path.empty()) {
    line.append(shown_path).append(": ");
  }
  PrintLine(line.append(text));
}

void PrintLine(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  WriteText(stderr, line);
  std::fflush(stderr);
}

// Call only inside a catch block: the rethrow finds the type of the exception being handled, and
// with none in flight it would end the program.
std::string CurrentFailureText() {
  try {
    throw;
  } catch (const Exception& failure) {
    return ReportedText(failure);
  } catch (...) {
    return FailureText(std::current_exception());
  }
}

std::string ReportedText(const Exception& failure) {
  if (const auto* refused = dynamic_cast<const EReplaceRefused*>(&failure)) {
    if (refused->NotQip()) {
      return std::string(Tr(Spoken(), "not replaced: not a QIP history (--replace replaces)"));
    }
    return Fill(TrPlural(Spoken(),
                         "not replaced: it holds %1 message that the history lacks (--merge "
                         "combines them, --replace replaces)",
                         "not replaced: it holds %1 messages that the history lacks (--merge "
                         "combines them, --replace replaces)",
                         refused->Dropped()),
                {std::to_string(refused->Dropped())});
  }
  if (dynamic_cast<const ENotQipHistory*>(&failure) != nullptr) {
    return WithFullStop(std::string(Tr(Spoken(), "not a QIP history, not merged")));
  }
  std::string text = WithFullStop(failure.Message());
  const auto* in_out = dynamic_cast<const EInOutError*>(&failure);
  if (in_out != nullptr && in_out->Failure().reason != platform::kNoReason) {
    text.append(" (").append(ReasonWords(Spoken(), in_out->Failure().reason)).append(")");
  }
  return text;
}

namespace {

// Kept apart from the stream's own state, since a flush may succeed once the closed descriptor's
// number has been taken again.
bool standard_output_closed = false;

}  // namespace

void StandardOutputWasClosed() {
  standard_output_closed = true;
}

bool FlushStandardOutput() {
  // ferror also catches a write that failed earlier, which the last fflush alone may not report.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout) && !standard_output_closed) {
    return true;
  }
  // A reader that went away asked the program to stop, by SIGPIPE: it ends by that, quietly.
  StopIfAsked();
  const int err = standard_output_closed ? EBADF : errno;
  PrintError(Tr(Spoken(), "write error"),
             err != 0 ? std::strerror(err) : Tr(Spoken(), "standard output failed"));
  return false;
}

std::string ShownSize(std::uint64_t bytes) {
  if (bytes < 1024) {
    return Fill(TrPlural(Spoken(), "%1 byte", "%1 bytes", bytes), {std::to_string(bytes)});
  }
  // In tenths, "%1.%2": a full stop in English, whatever the locale's numbers use.
  const std::string_view units[] = {Tr(Spoken(), "%1.%2 KiB"), Tr(Spoken(), "%1.%2 MiB"),
                                    Tr(Spoken(), "%1.%2 GiB"), Tr(Spoken(), "%1.%2 TiB")};
  std::uint64_t unit_size = 1024;
  int unit = 0;
  // Stops at TiB, the last unit, so larger sizes just get a longer number.
  for (; bytes / unit_size >= 1024 && unit < 3; ++unit) {
    unit_size *= 1024;
  }
  // Only the remainder is rounded, half up, and may carry: 2047 bytes give 1 * 10 + (10230 + 512)
  // / 1024 = 20 tenths, "2.0 KiB".
  const std::uint64_t tenths =
      (bytes / unit_size) * 10 + (bytes % unit_size * 10 + unit_size / 2) / unit_size;
  return Fill(units[unit], {std::to_string(tenths / 10), std::to_string(tenths % 10)});
}

std::string Summary(PluralText head, int done, int found, std::string_view after) {
  const auto total = static_cast<std::uint64_t>(found);
  // The plural follows `found`, not `done`: "Converted 1 of 7 history files". `after` must bring
  // its own leading space or punctuation but no full stop.
  std::string text =
      Fill(TrPlural(Spoken(), head, total), {std::to_string(done), std::to_string(found)});
  return text.append(after).append(".");
}

}  // namespace ravelin::cli
