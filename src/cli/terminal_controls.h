// The controls of the conversion for the command line: plain values, a progress line on a
// terminal, failures reported as they happen when the run goes on after them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/progress_line.h"
#include "cli/terminal.h"
#include "convert/controls.h"
#include "convert/file_list.h"

namespace ravelin::cli {

struct RunSettings {
  std::string source;  // the folders as given on the command line
  std::string destination;
  bool keep_going = false;  // go on with the next file after a failure
};

class TerminalControls final : public ConversionControls {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `terminal` shows the progress line; null for none. `now` times its redraws.
  TerminalControls(const RunSettings& settings, Terminal* terminal,
                   ShownEncoding encoding = ShownEncoding::kUtf8,
                   Clock now = std::chrono::steady_clock::now);

  std::string SourceFolder() const override { return source_; }
  void SetSourceFolder(const std::string& text) override { source_ = text; }
  std::string DestinationFolder() const override { return destination_; }
  void SetDestinationFolder(const std::string& text) override { destination_ = text; }

  void ClearFileList() override { files_.Clear(); }
  void AppendFile(const std::string& name) override { files_.Append(name); }
  int FileCount() const override { return files_.Count(); }
  std::string FileAt(int index) const override { return files_.At(index); }

  void SetFoundCount(int count) override { found_ = count; }
  void SetConvertedCount(int count) override { finished_ = count; }
  void SetProgressMaximum(int maximum) override { maximum_ = maximum; }
  // The position is the number of files finished: the next one's name is shown at once.
  void SetProgressPosition(int position) override;
  void ProcessPendingEvents() override {}
  void FileProgress(int number, std::uint64_t done, std::uint64_t total) override;
  bool GoOnAfterFailure(int number, const Exception& failure) override;

  // Clears the progress line, if one is shown.
  void EndProgress();
  // The path of the file a failure happened on as the user would type it; empty when the
  // failure names no file.
  std::string ShownPathOf(const Exception& failure) const;

  int FoundCount() const { return found_; }
  int FailedCount() const { return failed_; }
  // Files converted: those finished less those that failed.
  int ConvertedCount() const { return finished_ - failed_; }

 private:
  void ShowFile(int number, std::optional<int> percent);

  RunSettings settings_;
  std::optional<ProgressLine> line_;
  ShownEncoding encoding_;
  Clock now_;
  std::chrono::steady_clock::time_point last_drawn_{};
  std::string source_;
  std::string destination_;
  FileList files_;
  int found_ = 0;
  int finished_ = 0;
  int failed_ = 0;
  int maximum_ = 0;
};

}  // namespace ravelin::cli
