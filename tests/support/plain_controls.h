// The conversion's controls as plain values, recording what the run shows between files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "convert/controls.h"
#include "convert/file_list.h"
#include "textio/errors.h"

namespace ravelin::test {

class PlainControls final : public ConversionControls {
 public:
  std::string SourceFolder() const override { return source; }
  void SetSourceFolder(const std::string& text) override { source = text; }
  std::string DestinationFolder() const override { return destination; }
  void SetDestinationFolder(const std::string& text) override { destination = text; }

  void ClearFileList() override { files.Clear(); }
  void AppendFile(const std::string& name) override { files.Append(name); }
  int FileCount() const override { return files.Count(); }
  std::string FileAt(int index) const override { return files.At(index); }

  void SetFoundCount(int count) override { found = std::to_string(count); }
  void SetConvertedCount(int count) override {
    converted = std::to_string(count);
    converted_history.push_back(converted);
  }
  void SetProgressMaximum(int value) override { maximum = value; }
  void SetProgressPosition(int value) override { position = value; }

  void ProcessPendingEvents() override {
    events.push_back(converted + "/" + std::to_string(position) + "/" + std::to_string(maximum));
    if (between_files) {
      between_files();
    }
  }

  // Folder texts as the run is given them; the run appends the backslash.
  std::string source;
  std::string destination;
  FileList files;
  std::string found = "0";
  std::string converted = "0";
  std::vector<std::string> converted_history;
  int maximum = 100;
  int position = 0;
  // "converted/position/maximum" at each point where events are processed.
  std::vector<std::string> events;
  // Runs where events are processed, as a user acting between two files.
  std::function<void()> between_files;
  // "number:done/total" at each report of the work on a file.
  std::vector<std::string> progress;
  // Runs at each report of the work on a file.
  std::function<void(int number, std::uint64_t done)> on_progress;

  void FileProgress(int number, std::uint64_t done, std::uint64_t total) override {
    progress.push_back(std::to_string(number) + ":" + std::to_string(done) + "/" +
                       std::to_string(total));
    if (on_progress) {
      on_progress(number, done);
    }
  }

  // Whether the run goes on after a failed file; "number:text:path" of each failure offered.
  bool go_on_after_failure = false;
  std::vector<std::string> failures;

  bool GoOnAfterFailure(int number, const Exception& failure) override {
    const auto* in_out = dynamic_cast<const EInOutError*>(&failure);
    failures.push_back(std::to_string(number) + ":" + failure.Message() + ":" +
                       (in_out ? in_out->Path() : ""));
    return go_on_after_failure;
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (int i = 0; i < files.Count(); ++i) {
      names.push_back(files.At(i));
    }
    return names;
  }
};

}  // namespace ravelin::test
