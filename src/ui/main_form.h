// Unit Main: the main window TForm1, its controls and its two handlers.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QStatusBar>
#include <functional>
#include <string>

#include "ui/command_guard.h"
#include "ui/deferred_progress.h"
#include "ui/design.h"
#include "ui/folder_memory.h"
#include "ui/form_commands.h"
#include "ui/widgets.h"

namespace ravelin::ui {

// The program's one window. Its controls hold all the state of the two commands, which reach
// them through FormControls.
class TForm1 : public QMainWindow, public FormControls {
  Q_OBJECT
 public:
  // `memory`, when given, fills the folder fields at start and keeps them whenever a command
  // starts; it must outlive the window.
  explicit TForm1(QWidget* parent = nullptr, FolderMemory* memory = nullptr);

  // The controls of the design (design.h), and the status bar below them.
  TLabel* SourceLabel;
  TLabel* DestinationLabel;
  TLabel* FoundCaption;
  TLabel* ConvertedCaption;
  TLabel* FoundCounter;
  TLabel* ConvertedCounter;
  QListWidget* FileList;
  TButton* ConvertButton;
  TEdit* SourceField;
  TEdit* DestinationField;
  TButton* ListButton;
  TProgressBar* ProgressBar;
  TButton* SourcePicker;
  TButton* DestinationPicker;
  QStatusBar* StatusBar;
  QLabel* StatusPanel;  // the status bar's one panel: the design's text, then how a run ended

  // The widget of a control of the design.
  QWidget* WidgetOf(Control control) const;

  // The handlers of the two buttons: the conversion run and the listing. Both ignore the
  // sender.
  void ConvertClick(QObject* sender);
  void ListClick(QObject* sender);

  bool CommandRunning() const { return guard_.Running(); }

  // A picker button's handler: the folder dialog, starting in the field's folder when it
  // exists; the folder chosen fills the field. Nothing while a command runs.
  void PickFolder(Control picker);
  // The folder dialog: `title`, the folder to start in ("" for the dialog's own choice); the
  // folder chosen, "" when the dialog was cancelled. The system's dialog unless replaced.
  std::function<QString(const QString& title, const QString& start)> ChooseFolder;

  // FormControls: folder texts and names as bytes in the locale's file-name encoding.
  std::string SourceFolder() const override;
  void SetSourceFolder(const std::string& text) override;
  std::string DestinationFolder() const override;
  void SetDestinationFolder(const std::string& text) override;
  void ClearFileList() override;
  void AppendFile(const std::string& name) override;
  void AppendFiles(const std::vector<std::string>& names) override;
  int FileCount() const override;
  std::string FileAt(int index) const override;
  void SetFoundCount(int count) override;
  void SetConvertedCount(int count) override;
  void SetProgressMaximum(int maximum) override;
  void SetProgressPosition(int position) override;
  void ProcessPendingEvents() override;
  LossAnswer AskAboutLosses(const std::string& question) override;
  void SetStatusText(const std::string& text) override;
  bool CloseRequested() const override { return guard_.CloseRequested(); }
  void SetFoldersEditable(bool editable) override;
  bool AskToGoOn(const std::string& report) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls(QWidget* page);
  void BuildStatusBar();
  void PutInTabOrder();
  // Runs a button's command through the guard, and shows the counter and the bar it left.
  void RunCommand(void (TForm1::*handler)(QObject*), QObject* sender);

  CommandGuard guard_;
  FolderMemory* memory_;
  DeferredProgress progress_;
};

}  // namespace ravelin::ui
