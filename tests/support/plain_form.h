// The window's controls as plain values, recording what the commands show between files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/form_commands.h"

namespace ravelin::test {

class PlainForm final : public ui::FormControls {
 public:
  std::string SourceFolder() const override { return source; }
  void SetSourceFolder(const std::string& text) override { source = text; }
  std::string DestinationFolder() const override { return destination; }
  void SetDestinationFolder(const std::string& text) override { destination = text; }

  void ClearFileList() override { files.clear(); }
  void AppendFile(const std::string& name) override {
    ui::CheckListRoom(FileCount());
    files.push_back(name);
  }
  int FileCount() const override { return static_cast<int>(files.size()); }
  std::string FileAt(int index) const override {
    ui::CheckListIndex(index, FileCount());
    return files[static_cast<std::size_t>(index)];
  }

  void SetFoundCount(int count) override { found = std::to_string(count); }
  void SetConvertedCount(int count) override { converted = std::to_string(count); }
  void SetProgressMaximum(int value) override { maximum = value; }
  void SetProgressPosition(int value) override { position = value; }

  void ProcessPendingEvents() override {
    events.push_back(converted + "/" + std::to_string(position) + "/" + std::to_string(maximum));
    if (on_events) {
      on_events();
    }
  }

  LossAnswer AskAboutLosses(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
  void SetStatusText(const std::string& text) override { status = text; }
  bool CloseRequested() const override { return close_requested; }
  void SetFoldersEditable(bool editable) override { folders_editable = editable; }
  bool AskToGoOn(const std::string& report) override {
    failure_boxes.push_back(report);
    return go_on;
  }

  // The folder fields as typed; the commands append the backslash.
  std::string source;
  std::string destination;
  std::vector<std::string> files;
  std::string found = "0";
  std::string converted = "0";
  int maximum = 100;
  int position = 0;
  // "converted/position/maximum" each time events are handled.
  std::vector<std::string> events;
  // Runs where events are handled, as a user acting then.
  std::function<void()> on_events;
  // The questions asked before runs, and the answer each gets.
  std::vector<std::string> questions;
  LossAnswer answer = LossAnswer::kCancel;
  std::string status;
  bool close_requested = false;
  bool folders_editable = true;
  // The failure boxes that offered to go on, and the answer each gets.
  std::vector<std::string> failure_boxes;
  bool go_on = false;
};

}  // namespace ravelin::test
