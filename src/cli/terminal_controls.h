// The controls of the conversion for the command line: plain values, progress on a terminal.
#pragma once

#include <cstdio>
#include <string>

#include "convert/controls.h"
#include "convert/file_list.h"

namespace ravelin::cli {

class TerminalControls final : public ConversionControls {
 public:
  // `progress` receives a progress line between files; null for none.
  explicit TerminalControls(std::FILE* progress) : progress_(progress) {}

  std::string SourceFolder() const override { return source_; }
  void SetSourceFolder(const std::string& text) override { source_ = text; }
  std::string DestinationFolder() const override { return destination_; }
  void SetDestinationFolder(const std::string& text) override { destination_ = text; }

  void ClearFileList() override { files_.Clear(); }
  void AppendFile(const std::string& name) override { files_.Append(name); }
  int FileCount() const override { return files_.Count(); }
  std::string FileAt(int index) const override { return files_.At(index); }

  void SetFoundCount(int count) override { found_ = count; }
  void SetConvertedCount(int count) override { converted_ = count; }
  void SetProgressMaximum(int maximum) override { maximum_ = maximum; }
  void SetProgressPosition(int position) override { position_ = position; }

  void ProcessPendingEvents() override;
  // Clears the progress line, if one is shown.
  void EndProgress();

  int FoundCount() const { return found_; }
  int ConvertedCount() const { return converted_; }

 private:
  std::FILE* progress_;
  bool progress_shown_ = false;
  std::string source_;
  std::string destination_;
  FileList files_;
  int found_ = 0;
  int converted_ = 0;
  int maximum_ = 0;
  int position_ = 0;
};

}  // namespace ravelin::cli
