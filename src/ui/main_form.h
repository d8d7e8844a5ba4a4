// Unit Main: the main window TForm1, its controls and its two handlers.
#pragma once

#include <QListWidget>
#include <QMainWindow>
#include <QStatusBar>
#include <string>

#include "ui/command_guard.h"
#include "ui/form_commands.h"
#include "ui/widgets.h"

namespace ravelin::ui {

// The program's one window. Its controls hold all the state of the two commands, which reach
// them through FormControls.
class TForm1 : public QMainWindow, public FormControls {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);

  // Controls, in declaration order of the design.
  QStatusBar* StatusBar1;
  QListWidget* ListBox1;
  TButton* Button1;
  TLabel* Label1;
  TLabel* Label2;
  TEdit* Edit1;
  TEdit* Edit2;
  TButton* Button2;
  TLabel* Label3;
  TLabel* Label4;
  TLabel* Label5;
  TLabel* Label6;
  TProgressBar* ProgressBar1;

  // The handlers: the conversion run and the listing. Both ignore the sender.
  void Button2Click(QObject* sender);
  void Button1Click(QObject* sender);

  bool CommandRunning() const { return guard_.Running(); }

  // FormControls: folder texts and names as bytes in the locale's file-name encoding.
  std::string SourceFolder() const override;
  void SetSourceFolder(const std::string& text) override;
  std::string DestinationFolder() const override;
  void SetDestinationFolder(const std::string& text) override;
  void ClearFileList() override;
  void AppendFile(const std::string& name) override;
  int FileCount() const override;
  std::string FileAt(int index) const override;
  void SetFoundCount(int count) override;
  void SetConvertedCount(int count) override;
  void SetProgressMaximum(int maximum) override;
  void SetProgressPosition(int position) override;
  void ProcessPendingEvents() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildStatusBar();

  CommandGuard guard_;
};

}  // namespace ravelin::ui
