// The names that outputs wait under where a file system has no files without names: a kill
// leaves them behind, so a later run must know them for what they are, and whose they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ravelin::platform {

// ".ravelin-<process>-<counter>-<attempt>.tmp": hidden, and no listing takes it for a history.
std::string TemporaryName(unsigned long process, unsigned counter, unsigned attempt);

// A new temporary name of this process: its number, a counter of the names it made, and
// `attempt`, which goes up while a name is taken.
std::string TemporaryName(unsigned attempt);

// This process's number, and whether the process of a number has ended (the platform's own).
unsigned long ThisProcess();
bool ProcessIsGone(unsigned long process);

// Whether a temporary file of that name was left by a process that no longer runs, and so
// will never be put in place or removed by it.
bool IsLeftBehind(std::string_view name);

}  // namespace ravelin::platform
