// The controls the listing and the conversion run read and set. A window implements them with
// widgets, the command line tool with the terminal, tests with plain objects.
#pragma once

#include <string>

#include "textio/line_list.h"

namespace ravelin {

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
  virtual void SetFoundCaption(const std::string& caption) = 0;
  virtual void SetConvertedCaption(const std::string& caption) = 0;

  // The progress bar (ProgressBar1); its range starts at 0.
  virtual void SetProgressMaximum(int maximum) = 0;
  virtual void SetProgressPosition(int position) = 0;

  // The line lists of the file being converted (Memo1, Memo2).
  virtual LineList& SourceLines() = 0;
  virtual ConvertedLineList& ConvertedLines() = 0;

  // Lets the front end catch up between files: repaint, take input, show progress.
  virtual void ProcessPendingEvents() = 0;
};

}  // namespace ravelin
