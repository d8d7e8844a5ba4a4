#include "cli/terminal_controls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ravelin::cli {
namespace {

TEST(TerminalControls, ShowsProgressWithoutControlBytesOfNames) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  ASSERT_NE(out, nullptr);
  {
    TerminalControls controls(out);
    controls.AppendFile("D[i]Chat_hist_a.txt");
    controls.AppendFile("D[i]Chat_hist_\x1b]0;evil\x07.txt");
    controls.SetProgressMaximum(2);
    controls.SetProgressPosition(1);
    controls.ProcessPendingEvents();
    controls.EndProgress();
  }
  std::fclose(out);
  std::string shown(text, size);
  std::free(text);
  EXPECT_EQ(shown, "\r\033[K1 of 2: D[i]Chat_hist_?]0;evil?.txt\r\033[K");
}

}  // namespace
}  // namespace ravelin::cli
