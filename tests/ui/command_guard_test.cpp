#include "ui/command_guard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/errors.h"
#include "ui/form_commands.h"

namespace ravelin::ui {
namespace {

// A window's side of the guard: what it reported and when it was asked to quit.
struct Window {
  std::vector<std::string> events;
  CommandGuard guard{[this](const std::string& text) { events.push_back("report " + text); },
                     [this] { events.push_back("quit"); }};
};

TEST(CommandGuardTest, FailuresAreReportedWithTheFullStopRule) {
  struct Case {
    std::exception_ptr failure;
    std::string shown;
  };
  const Case cases[] = {
      {std::make_exception_ptr(EInOutError({platform::FailureKind::kAccessDenied, 5})),
       "File access denied."},
      {std::make_exception_ptr(EInOutError({platform::FailureKind::kOther, 32})), "I/O error 32."},
      // The file a failure concerns on the next line, as the list shows names.
      {std::make_exception_ptr(
           EInOutError({platform::FailureKind::kInvalidFilename, 3}, "C:\\nowhere\\a.txt")),
       "Invalid filename.\nC:\\nowhere\\a.txt"},
      // The reason the program knows, in the window's words, after the text.
      {std::make_exception_ptr(
           EInOutError(platform::AccessDeniedFailure(platform::kReadOnlyReason), "out\\b.txt")),
       "File access denied. (файл только для чтения)\nout\\b.txt"},
      {std::make_exception_ptr(
           EInOutError({platform::FailureKind::kOther, 32, platform::kInUseReason})),
       "I/O error 32. (файл открыт другой программой)"},
      {std::make_exception_ptr(EInOutError(platform::ChangedMeanwhileFailure(), "out\\c.txt")),
       "File access denied. (файл тем временем изменила другая программа)\nout\\c.txt"},
      // The program's own texts in the window's words, the file on the next line.
      {std::make_exception_ptr(EReplaceRefused(3, false, "out\\d.txt")),
       "не заменено: в нём 3 сообщения, которых нет в истории.\nout\\d.txt"},
      {std::make_exception_ptr(EReplaceRefused(21, false, "out\\d.txt")),
       "не заменено: в нём 21 сообщение, которого нет в истории.\nout\\d.txt"},
      {std::make_exception_ptr(EReplaceRefused(0, true, "out\\e.txt")),
       "не заменено: это не история QIP.\nout\\e.txt"},
      {std::make_exception_ptr(ENotQipHistory("out\\e.txt")),
       "это не история QIP, не объединено.\nout\\e.txt"},
      {std::make_exception_ptr(EFileError("Out of memory", "in\\D[i]Chat_hist_b.txt")),
       "Out of memory.\nin\\D[i]Chat_hist_b.txt"},
      {std::make_exception_ptr(EListError("List index out of bounds (3)")),
       "List index out of bounds (3)"},
      {std::make_exception_ptr(Exception("Done.")), "Done."},
      {std::make_exception_ptr(Exception("\xcf\xf0\xe8\xe2\xe5\xf2")),
       "\xcf\xf0\xe8\xe2\xe5\xf2."},  // a CP1251 letter lies above the full stop
      {std::make_exception_ptr(Exception("")), ""},
      {std::make_exception_ptr(std::bad_alloc()), "Out of memory."},
      {std::make_exception_ptr(std::runtime_error("odd")), "odd."},
      {std::make_exception_ptr(42), "Unknown error."},
  };
  for (const Case& c : cases) {
    Window window;
    EXPECT_TRUE(window.guard.Run([&] { std::rethrow_exception(c.failure); }));
    EXPECT_EQ(window.events, std::vector<std::string>{"report " + c.shown});
    EXPECT_FALSE(window.guard.Running());
  }
}

TEST(CommandGuardTest, APressDuringACommandIsIgnored) {
  Window window;
  int outer = 0;
  int inner = 0;
  bool nested_ran = true;
  EXPECT_TRUE(window.guard.Run([&] {
    ++outer;
    EXPECT_TRUE(window.guard.Running());
    nested_ran = window.guard.Run([&] { ++inner; });
  }));
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 0);
  EXPECT_FALSE(nested_ran);
  // The guard is free again: the next press runs.
  EXPECT_TRUE(window.guard.Run([&] { ++inner; }));
  EXPECT_EQ(inner, 1);
  EXPECT_TRUE(window.events.empty());
}

TEST(CommandGuardTest, ACloseDuringACommandQuitsOnceItHasEnded) {
  Window window;
  window.guard.Run([&] {
    window.guard.RequestClose();
    window.events.push_back("still running");
    throw EInOutError({platform::FailureKind::kFileNotFound, 2});
  });
  EXPECT_EQ(window.events,
            (std::vector<std::string>{"still running", "report File not found.", "quit"}));

  window.events.clear();
  window.guard.Run([] {});  // the request was used up
  EXPECT_TRUE(window.events.empty());
  window.guard.RequestClose();  // with nothing running the program ends at once
  EXPECT_EQ(window.events, std::vector<std::string>{"quit"});
}

TEST(CommandGuardTest, AStopAskedForByTheSystemEndsQuietly) {
  Window window;
  window.guard.Run([] { throw StopRequested{15}; });
  EXPECT_EQ(window.events, std::vector<std::string>{"quit"});
}

}  // namespace
}  // namespace ravelin::ui
