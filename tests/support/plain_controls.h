// The conversion's controls as plain values, recording what the run shows between files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "convert/controls.h"
#include "convert/file_list.h"

namespace ravelin::test {

class KeptLines final : public ConvertedLineList {
 public:
  void Clear() override { lines.clear(); }
  void Append(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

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

  void SetFoundCaption(const std::string& caption) override { found = caption; }
  void SetConvertedCaption(const std::string& caption) override {
    converted = caption;
    converted_history.push_back(caption);
  }
  void SetProgressMaximum(int value) override { maximum = value; }
  void SetProgressPosition(int value) override { position = value; }

  LineList& SourceLines() override { return source_lines; }
  ConvertedLineList& ConvertedLines() override { return converted_lines; }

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
  LineList source_lines;
  KeptLines converted_lines;
  // "converted/position/maximum" at each point where events are processed.
  std::vector<std::string> events;
  // Runs where events are processed, as a user acting between two files.
  std::function<void()> between_files;

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (int i = 0; i < files.Count(); ++i) {
      names.push_back(files.At(i));
    }
    return names;
  }
};

}  // namespace ravelin::test
