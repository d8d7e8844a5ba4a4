// The standard input, output and error of a program that was started with some of them closed.
#pragma once

namespace ravelin::platform {

// Opens the null device on each of the standard descriptors (0, 1, 2) that is closed, first
// thing, so that no file the program opens later takes one of those numbers and receives what
// is meant for a terminal. Returns which were closed: bit 0 for standard input, 1 for output,
// 2 for error. Nothing to do on Windows, where a closed one is no number another file takes.
unsigned OpenClosedStandardStreams();

}  // namespace ravelin::platform
