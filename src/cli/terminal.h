// The terminal that shows the progress line: standard error when it is one.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

namespace ravelin::cli {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // The columns of a line; 80 when the system does not say.
  virtual int Width() const = 0;
  // Whether escape sequences work (erase to the end of the line); without them a line is
  // redrawn by a carriage return and spaces.
  virtual bool HasEscapes() const = 0;
  virtual void Write(std::string_view bytes) = 0;
};

// Writes text for a person to `stream`. On a Windows console the text, UTF-8 (WTF-8) as names
// are carried there, is handed to the console as UTF-16: the console shows its own code page
// (the OEM one, CP866 on a Russian system), in which many names have no letters at all.
// Elsewhere, a file or pipe on Windows too, the bytes are written as they are.
void WriteText(std::FILE* stream, std::string_view text);

// Whether standard output is a terminal (a console on Windows): text there is for a person, and
// elsewhere (a file, a pipe) for a script.
bool StandardOutputIsTerminal();

// Standard error as a terminal, or null when it is none (a file, a pipe): nothing is drawn
// there. On Windows a console, with escape sequences turned on where the console takes them
// (its mode is restored when the object goes).
std::unique_ptr<Terminal> StandardErrorTerminal();

}  // namespace ravelin::cli
