// The names that outputs wait under where a file system has no files without names: a kill
// leaves them behind, so a later run must know them for what they are. Whether one is left
// behind is told by its writer's hold on the file (a lock; on Windows the file open), which
// the system lets go when the writer ends, wherever it ran: never by the process number in the
// name, which another PID namespace, another computer or Wine numbers apart.
#pragma once

#include <string>
#include <string_view>

namespace ravelin::platform {

// ".ravelin-<process>-<counter>-<attempt>.tmp": hidden, and no listing takes it for a history.
std::string TemporaryName(unsigned long process, unsigned counter, unsigned attempt);

// A new temporary name of this process: its number, a counter of the names it made, and
// `attempt`, which goes up while a name is taken.
std::string TemporaryName(unsigned attempt);

// This process's number (the platform's own).
unsigned long ThisProcess();

// Whether `name` is a temporary name of that form made by another process than this one (as
// far as the number tells: a process elsewhere may have this one's number, and its file is
// then left alone).
bool IsOthersTemporaryName(std::string_view name);

}  // namespace ravelin::platform
