// The controls of the conversion for the command line: plain values, progress on a terminal.
#pragma once

#include <cstdio>
#include <string>

#include "convert/controls.h"
#include "convert/file_list.h"

namespace ravelin::cli {

// The converted lines are written to their file only; nothing on the command line reads them.
class DiscardedLines final : public ConvertedLineList {
 public:
  void Clear() override {}
  void Append(std::string_view) override {}
  bool KeepsLines() const override { return false; }
};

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

  void SetFoundCaption(const std::string& caption) override { found_ = caption; }
  void SetConvertedCaption(const std::string& caption) override { converted_ = caption; }
  void SetProgressMaximum(int maximum) override { maximum_ = maximum; }
  void SetProgressPosition(int position) override { position_ = position; }

  LineList& SourceLines() override { return source_lines_; }
  ConvertedLineList& ConvertedLines() override { return converted_lines_; }

  void ProcessPendingEvents() override;
  // Clears the progress line, if one is shown.
  void EndProgress();

  const std::string& FoundCaption() const { return found_; }
  const std::string& ConvertedCaption() const { return converted_; }

 private:
  std::FILE* progress_;
  bool progress_shown_ = false;
  std::string source_;
  std::string destination_;
  FileList files_;
  std::string found_ = "0";
  std::string converted_ = "0";
  int maximum_ = 0;
  int position_ = 0;
  LineList source_lines_;
  DiscardedLines converted_lines_;
};

}  // namespace ravelin::cli
