// The two commands of the window, the listing and the conversion run, as the original window
// did them: its folder fields are normalised and written back, read anew for every file, its
// list box is the run's work list, its counters and bar follow the files, and the window takes
// input between them. Every window toolkit implements FormControls with its widgets; the
// commands themselves live here once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "ui/run_texts.h"

namespace ravelin::ui {

// The window's controls as the two commands use them. Texts are bytes as the platform layer
// takes paths: the system's own on POSIX, WTF-8 on Windows.
class FormControls {
 public:
  virtual ~FormControls() = default;

  // The folder fields: the source folder and the destination folder.
  virtual std::string SourceFolder() const = 0;
  virtual void SetSourceFolder(const std::string& text) = 0;
  virtual std::string DestinationFolder() const = 0;
  virtual void SetDestinationFolder(const std::string& text) = 0;

  // The file list: names as raw bytes. AppendFile raises EListError "Unable to insert a line"
  // when the list is full (CheckListRoom); FileAt raises "List index out of bounds (<index>)"
  // for a number that is no entry (CheckListIndex).
  virtual void ClearFileList() = 0;
  virtual void AppendFile(const std::string& name) = 0;
  // The names in order, as AppendFile would append them: a window draws its list once, not
  // after each of thousands of names.
  virtual void AppendFiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      AppendFile(name);
    }
  }
  virtual int FileCount() const = 0;
  virtual std::string FileAt(int index) const = 0;

  // The found and converted counters.
  virtual void SetFoundCount(int count) = 0;
  virtual void SetConvertedCount(int count) = 0;

  // The progress bar; its range starts at 0.
  virtual void SetProgressMaximum(int maximum) = 0;
  virtual void SetProgressPosition(int position) = 0;

  // Handles every pending window message (repaint, input, a close request) and returns when
  // none is left.
  virtual void ProcessPendingEvents() = 0;

  // What the user chose to do with existing outputs whose replacement would lose messages.
  enum class LossAnswer { kMerge, kReplace, kCancel };
  // Asks `question` (UTF-8) in a box with the three choices kMergeChoice (the default, Enter),
  // kReplaceChoice and kCancelChoice (also Escape and the box's close button), and returns
  // the answer.
  virtual LossAnswer AskAboutLosses(const std::string& question) = 0;

  // The line that tells how the last run ended (UTF-8), in the status bar.
  virtual void SetStatusText(const std::string& text) = 0;

  // Whether the window was asked to close during the command in progress.
  virtual bool CloseRequested() const = 0;

  // Whether the folder fields take typing, pasting and dropping: not while a run goes on.
  virtual void SetFoldersEditable(bool editable) = 0;

  // Shows the failure box: `report` (UTF-8: a failure's text, its path, and the question
  // GoOnQuestion adds) with the choices kGoOnChoice and kStopChoice (the default, also Escape
  // and the box's close button). True to go on with the next history.
  virtual bool AskToGoOn(const std::string& report) = 0;
};

// A failed operation on the file list.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// Raise "Unable to insert a line" when a list of `count` entries cannot take another, and
// "List index out of bounds (<index>)" when `index` is not an entry of a list of `count`.
void CheckListRoom(int count);
void CheckListIndex(int index, int count);

// A folder field's text as a folder: surrounding spaces dropped, and the quotes around a path
// copied as Explorer copies it ("C:\Users\Иван\История").
std::string TrimFolderText(std::string_view text);

// The listing (the list button): both folder fields trimmed and normalised, the source folder
// checked, then the file list rebuilt from it and the found counter set. A source folder that is
// missing, is a file or cannot be searched raises EFileError naming it ("Откуда: нет такой
// папки"), before the list is touched; one without histories raises once the list is empty
// and the counter shows 0.
void Listing(FormControls& controls);

// How often the window takes input during a run: after the first file and the last, and
// otherwise whenever this long has passed since it last did, between files and between the
// blocks of a large one. So the window never freezes, and a run of many small files does not
// pay for a round of events (and a repaint) after every file; a person sees the same.
inline constexpr std::chrono::milliseconds kEventInterval{16};
using Clock = std::function<std::chrono::steady_clock::time_point()>;

// The conversion run (the convert button): the destination folder checked as the source is
// (the list untouched when it fails), the listing, then every listed file converted into the
// destination folder in list order, the converted counter and the bar following. The folder
// fields may not be edited meanwhile, and the folders are those they showed when the run began.
// A failed file is shown in the failure box, which offers to go on with the next history (not
// after the last) or to stop; stopping ends the run with the counters at the files done, and
// so does a failure raised outside the files' work.
//
// Before anything is written, the outputs that exist already are looked at (the window takes
// input and the bar moves meanwhile; a close request ends the command there, with nothing
// written). When replacing some of them would lose messages they hold, or some are no QIP
// histories, the user is asked (AskAboutLosses): to merge the histories into them, to replace
// them as the original did, or to write nothing. Otherwise the run goes as the original's, and
// a replacement that would lose what appeared in an output meanwhile fails that file. The
// status bar tells how the run ended.
void ConversionRun(FormControls& controls, const Clock& now = std::chrono::steady_clock::now);

}  // namespace ravelin::ui
