// Fuzz target: arbitrary bytes read as lines must give exactly the lines of the plain rules.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "reference.h"
#include "support/log_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ravelin::fuzz::Require;
  // One file in memory, refilled for every input: no disk in the loop.
  static int fd = memfd_create("ravelin-fuzz", 0);
  static std::string path = "/proc/self/fd/" + std::to_string(fd);
  Require(fd >= 0 && ftruncate(fd, 0) == 0, "memfd");
  Require(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size), "memfd write");

  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> expected = ravelin::fuzz::ReferenceLines(bytes);
  ravelin::TLogFile file(path);
  file.OpenToRead();
  std::size_t count = 0;
  while (!file.AtEnd()) {
    std::string line = file.ReadNextLine();
    Require(line.find_first_of(std::string_view("\r\n\x1a", 3)) == std::string::npos,
            "a line holds no CR, LF or Ctrl-Z");
    Require(count < expected.size() && line == expected[count], "the lines of the plain rules");
    ++count;
  }
  Require(count == expected.size(), "as many lines as the plain rules give");
  Require(file.ReadNextLine().empty(), "reading at the end gives an empty line");
  file.CloseLog();

  // The same lines read as views, after a few read one by one.
  const std::size_t first = size > 0 ? data[0] % 4 : 0;
  file.OpenToRead();
  std::size_t at = 0;
  for (; at < first && !file.AtEnd(); ++at) {
    Require(file.ReadNextLine() == expected[at], "the lines of the plain rules, one by one");
  }
  std::string_view line;
  while (file.NextLine(line)) {
    Require(at < expected.size() && line == expected[at], "the lines of the plain rules, as views");
    ++at;
  }
  Require(file.AtEnd(), "nothing left after the last view");
  Require(at == expected.size(), "as many lines as views");
  file.CloseLog();
  return 0;
}
