// The controls the listing and the conversion run read and set. A window implements them with
// widgets, the command line tool with the terminal, tests with plain objects.
#pragma once

#include <cstdint>
#include <string>

namespace ravelin {

class Exception;

class ConversionControls {
 public:
  virtual ~ConversionControls() = default;

  // The folder fields: the source folder (Edit1) and the destination folder (Edit2), as bytes.
  virtual std::string SourceFolder() const = 0;
  virtual void SetSourceFolder(const std::string& text) = 0;
  virtual std::string DestinationFolder() const = 0;
  virtual void SetDestinationFolder(const std::string& text) = 0;

  // The file list (ListBox1): names as raw bytes. AppendFile raises EListError "Unable to insert
  // a line" when the list is full; FileAt raises "List index out of bounds (<index>)".
  virtual void ClearFileList() = 0;
  virtual void AppendFile(const std::string& name) = 0;
  virtual int FileCount() const = 0;
  virtual std::string FileAt(int index) const = 0;

  // The found (Label5) and converted (Label6) counters.
  virtual void SetFoundCount(int count) = 0;
  virtual void SetConvertedCount(int count) = 0;

  // The progress bar (ProgressBar1); its range starts at 0.
  virtual void SetProgressMaximum(int maximum) = 0;
  virtual void SetProgressPosition(int position) = 0;

  // Lets the front end catch up between files: repaint, take input, show progress.
  virtual void ProcessPendingEvents() = 0;

  // The work on file `number` of the list: called once before its first byte is read (`done`
  // 0) and then between blocks of a large file, with the bytes of the history read so far and
  // its size when it was opened. Counters and bar stay as they are; a window may take input
  // and repaint here so that it never freezes on a large history.
  virtual void FileProgress(int /*number*/, std::uint64_t /*done*/, std::uint64_t /*total*/) {}

  // File `number` failed with `failure`, which has not been reported yet. True lets the run go
  // on with the next file (the failed one still counts as finished); false, the default, ends
  // the run with that failure.
  virtual bool GoOnAfterFailure(int /*number*/, const Exception& /*failure*/) { return false; }
};

}  // namespace ravelin
