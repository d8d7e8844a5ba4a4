// Fuzz target: the whole path, bytes of a history file in, converted file out.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "convert/engine.h"
#include "reference.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ravelin::fuzz::Require;
  // The folders are static, so one pair serves every input of the process and the last input's
  // output is there to be replaced.
  static ravelin::test::TempDir source;
  static ravelin::test::TempDir destination;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ravelin::test::WriteBytes(source / "D[i]Chat_hist_f.txt", std::string(bytes));

  // The output of the input before is replaced, whatever it holds.
  ravelin::ConvertHistory(source / "D[i]Chat_hist_f.txt", destination / "f.txt", nullptr,
                          {.replace = true});

  std::vector<std::string> lines = ravelin::fuzz::ReferenceLines(bytes);
  std::string out = ravelin::test::ReadBytes(destination / "f.txt");
  std::size_t at = 0;
  for (std::size_t i = 5; i < lines.size(); ++i) {
    std::size_t end = out.find("\r\n", at);
    Require(end != std::string::npos, "every output line ends with CR LF");
    std::optional<std::string_view> previous;
    if (i > 5) {
      previous = lines[i - 1];
    }
    ravelin::fuzz::CheckConvertedLine(lines[i], previous,
                                      std::string_view(out).substr(at, end - at));
    at = end + 2;
  }
  // Each pass moved past one line and its CR LF, so ending at the size of the output shows that it
  // holds no extra lines.
  Require(at == out.size(), "nothing after the last converted line");
  return 0;
}
