/*
 * Writes temporary names from three numbers and reads them back with the same format; a name
 * counts as one only if writing its numbers again gives exactly the same text.
 */
#include "platform/temporary_names.h"

#include <atomic>
#include <cstdio>
#include <optional>

namespace ravelin::platform {

std::string TemporaryName(unsigned long process, unsigned counter, unsigned attempt) {
  char name[64];
  std::snprintf(name, sizeof name, ".ravelin-%lu-%u-%u.tmp", process, counter, attempt);
  return name;
}

namespace {

// The process that made a temporary name of that form; nothing for any other name.
std::optional<unsigned long> ProcessOfTemporaryName(std::string_view name) {
  unsigned long process = 0;
  unsigned counter = 0;
  unsigned attempt = 0;
  int length = 0;
  const std::string text(name);
  // %n is reached only once ".tmp" has matched, so `length` stays 0 for a name cut short.
  // Rebuilding the name refuses what sscanf lets through, such as "007" for 7.
  if (std::sscanf(text.c_str(), ".ravelin-%lu-%u-%u.tmp%n", &process, &counter, &attempt,
                  &length) != 3 ||
      static_cast<std::size_t>(length) != text.size() ||
      TemporaryName(process, counter, attempt) != text) {
    return std::nullopt;
  }
  return process;
}

}  // namespace

std::string TemporaryName(unsigned attempt) {
  // Atomic, so that threads asking at once get different numbers.
  static std::atomic<unsigned> counter{0};
  return TemporaryName(ThisProcess(), counter.fetch_add(1), attempt);
}

bool IsOthersTemporaryName(std::string_view name) {
  const std::optional<unsigned long> process = ProcessOfTemporaryName(name);
  return process && *process != ThisProcess();
}

}  // namespace ravelin::platform
