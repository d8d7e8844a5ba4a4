/*
 * Builds the Qt main window from the design table and lends its widgets to the two commands
 * through FormControls. A click goes through RunCommand, which runs a handler under guard_; the
 * handler calls Listing or ConversionRun, and these call back into the setters and questions here.
 * The converted count and the bar's position pass through progress_, whose Show comes before
 * events are handled, a question is asked or a failure is reported. Folder texts cross between
 * QString and bytes in ToBytes and FromBytes, while design texts and messages are UTF-8.
 */
#include "ui/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <limits>

#include "common/errors.h"
#include "convert/display_name.h"
#include "ui/app_icon.h"
#include "ui/design.h"
#include "ui/failure_report.h"

namespace ravelin::ui {
namespace {

// Field texts are paths, so they take Qt's file-name encoding; FromBytes is the way back.
std::string ToBytes(const QString& text) {
  QByteArray bytes = QFile::encodeName(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromBytes(const std::string& bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The length is passed on because a string_view need not end in a zero byte.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect Geometry(const ControlDesign& control) {
  return QRect(control.left, control.top, control.width, control.height);
}

TLabel* MakeLabel(Control control, QWidget* page) {
  const ControlDesign& design = DesignOf(control);
  auto* label =
      new TLabel(FromUtf8(design.caption), Geometry(design),
                 design.alignment == TextAlignment::kRight ? Qt::AlignRight : Qt::AlignLeft, page);
  label->setFocusPolicy(Qt::NoFocus);
  return label;
}

template <typename Widget>
Widget* Placed(Widget* widget, Control control) {
  widget->setGeometry(Geometry(DesignOf(control)));
  return widget;
}

// A button or a field, with the caption and the place of the design.
template <typename Widget>
Widget* MakeCaptioned(Control control, QWidget* page) {
  // StartText leaves a folder field empty, so the path in the design table never shows in it; a
  // button gets its caption.
  return Placed(new Widget(FromUtf8(StartText(DesignOf(control))), page), control);
}

// Qt quietly substitutes another font for a family it does not know, so the name is looked up
// first and the system's general font is the explicit fallback. The point size is the design's
// either way.
QFont DesignFont() {
  const QString designed = FromUtf8(kMainWindow.font_name);
  QFont font = QFontDatabase::families().contains(designed)
                   ? QFont(designed)
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(kMainWindow.font_points);
  return font;
}

}  // namespace

// The order of the steps matters: the tab order, the connections and the recalled folders all use
// widgets that BuildControls makes. `memory` may be null, and then folders are neither recalled
// nor remembered.
TForm1::TForm1(QWidget* parent, FolderMemory* memory)
    : QMainWindow(parent),
      guard_(
          [this](const std::string& text) {
            progress_.Show();  // the state the run reached shows behind the report
            ShowFailureReport(text);
          },
          [] { QCoreApplication::quit(); }),
      memory_(memory),
      progress_([this](int converted, int position) {
        // Uses widgets that BuildControls makes later, so it must not be called while the members
        // are still being initialised.
        ConvertedCounter->SetCaption(QString::number(converted));
        ProgressBar->SetPosition(position);
      }) {
  setWindowTitle(FromUtf8(kMainWindow.caption));
  setWindowIcon(ApplicationIcon());
  setFont(DesignFont());

  // The controls sit at fixed places on a page that scrolls when the client area is smaller
  // than they need; the status bar alone follows the window's bottom edge.
  auto* scroller = new QScrollArea(this);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Made without a parent: setWidget hands it to the scroll area, which owns it from then on.
  auto* page = new QWidget;
  // 601 by 292 - 19 = 273 pixels, since the extent counts the status bar, which is docked outside
  // the page. The file list ends at 56 + 217 = 273, exactly on the page's lower edge.
  page->setFixedSize(kMainWindow.extent_width,
                     kMainWindow.extent_height - kMainWindow.status_bar_height);
  scroller->setWidget(page);
  // setWidget turns the page's background filling on, so this has to follow that call. The
  // viewport's window colour then shows behind the controls.
  scroller->widget()->setAutoFillBackground(false);
  scroller->viewport()->setBackgroundRole(QPalette::Window);
  setCentralWidget(scroller);

  BuildStatusBar();
  BuildControls(page);
  PutInTabOrder();

  connect(ConvertButton, &QPushButton::clicked, this,
          [this] { RunCommand(&TForm1::ConvertClick, ConvertButton); });
  connect(ListButton, &QPushButton::clicked, this,
          [this] { RunCommand(&TForm1::ListClick, ListButton); });
  for (Control picker : {Control::kSourcePicker, Control::kDestinationPicker}) {
    // `picker` is captured by value, since the loop variable is gone by the time of a click.
    connect(static_cast<TButton*>(WidgetOf(picker)), &QPushButton::clicked, this,
            [this, picker] { PickFolder(picker); });
  }
  ChooseFolder = [this](const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(this, title, start);
  };
  // Recalling writes into both fields, so they must exist by now. Without a memory they stay
  // empty.
  if (memory_ != nullptr) {
    RecallFolders(*this, *memory_);
  }

  // resize leaves the window's frame out, hence the client size of 609 by 304 and not the outer
  // 617 by 335.
  resize(kMainWindow.client_width, kMainWindow.client_height);
  move(kMainWindow.left, kMainWindow.top);
}

void TForm1::BuildControls(QWidget* page) {
  // In the order the original form declared them: a later one is drawn over an earlier one.
  FileList = Placed(new QListWidget(page), Control::kFileList);
  FileList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Lets the view measure one row for all of them, which counts with thousands of names.
  FileList->setUniformItemSizes(true);
  // With the two settings below, a name too long for the list is cut at its edge: no scroll bar,
  // no ellipsis, no second line.
  FileList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FileList->setTextElideMode(Qt::ElideNone);
  FileList->setWordWrap(false);

  ConvertButton = MakeCaptioned<TButton>(Control::kConvertButton, page);
  SourceLabel = MakeLabel(Control::kSourceLabel, page);
  DestinationLabel = MakeLabel(Control::kDestinationLabel, page);
  SourceField = MakeCaptioned<TEdit>(Control::kSourceField, page);
  DestinationField = MakeCaptioned<TEdit>(Control::kDestinationField, page);
  for (TEdit* field : {SourceField, DestinationField}) {
    field->setMaxLength(std::numeric_limits<int>::max());  // a folder field has no length limit
    field->setCursorPosition(0);
  }
  ListButton = MakeCaptioned<TButton>(Control::kListButton, page);
  FoundCaption = MakeLabel(Control::kFoundCaption, page);
  ConvertedCaption = MakeLabel(Control::kConvertedCaption, page);
  FoundCounter = MakeLabel(Control::kFoundCounter, page);
  ConvertedCounter = MakeLabel(Control::kConvertedCounter, page);
  ProgressBar = Placed(new TProgressBar(page), Control::kProgressBar);
  // Holds until the first conversion, which sets the maximum to its number of files.
  ProgressBar->SetMaximum(kMainWindow.progress_maximum);
  SourcePicker = MakeCaptioned<TButton>(Control::kSourcePicker, page);
  DestinationPicker = MakeCaptioned<TButton>(Control::kDestinationPicker, page);
}

// setTabOrder links two widgets at a time, so the chain is made pair by pair: list to convert
// button, convert button to source field, and on to the destination picker. The first control then
// takes the focus, which requires at least one control in the table with a tab order above 0.
void TForm1::PutInTabOrder() {
  QWidget* previous = nullptr;
  for (const ControlDesign* design : TabOrder()) {
    QWidget* widget = WidgetOf(design->control);
    if (previous != nullptr) {
      setTabOrder(previous, widget);
    }
    previous = widget;
  }
  WidgetOf(TabOrder().front()->control)->setFocus(Qt::OtherFocusReason);
}

// Gives a usable widget only after BuildControls. Callers cast the result to TEdit or TButton, so
// each case must return the widget made for that control. The switch has no default, so that a
// compiler can warn when a new Control is left out.
QWidget* TForm1::WidgetOf(Control control) const {
  switch (control) {
    case Control::kSourceLabel:
      return SourceLabel;
    case Control::kDestinationLabel:
      return DestinationLabel;
    case Control::kFoundCaption:
      return FoundCaption;
    case Control::kConvertedCaption:
      return ConvertedCaption;
    case Control::kFoundCounter:
      return FoundCounter;
    case Control::kConvertedCounter:
      return ConvertedCounter;
    case Control::kFileList:
      return FileList;
    case Control::kConvertButton:
      return ConvertButton;
    case Control::kSourceField:
      return SourceField;
    case Control::kDestinationField:
      return DestinationField;
    case Control::kListButton:
      return ListButton;
    case Control::kProgressBar:
      return ProgressBar;
    case Control::kSourcePicker:
      return SourcePicker;
    case Control::kDestinationPicker:
      return DestinationPicker;
  }
  return nullptr;
}

void TForm1::BuildStatusBar() {
  StatusBar = new QStatusBar(this);
  // The window's design font would otherwise pass down to the bar; this gives it the application's
  // font for status bars.
  StatusBar->setFont(QApplication::font(StatusBar));
  StatusBar->setFixedHeight(kMainWindow.status_bar_height);
  StatusBar->setSizeGripEnabled(true);
  StatusBar->setFocusPolicy(Qt::NoFocus);
  // Kept in StatusPanel because SetStatusText replaces the text later; the design's text shows
  // until then.
  auto* panel = StatusPanel = new QLabel(FromUtf8(kMainWindow.status_text), StatusBar);
  panel->setObjectName(QStringLiteral("StatusPanel"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  panel->setMinimumWidth(kMainWindow.status_panel_width);
  panel->setFixedHeight(kMainWindow.status_bar_height - 2);  // a pixel above and below
  StatusBar->addWidget(panel, 1);  // the last panel reaches the bar's right end
  setStatusBar(StatusBar);
}

// Shares its signature with ConvertClick, so that RunCommand can take either as one kind of member
// pointer.
void TForm1::ListClick(QObject* /*sender*/) {
  Listing(*this);
}

void TForm1::ConvertClick(QObject* /*sender*/) {
  ConversionRun(*this);
}

// Fills a field from the folder dialog. This is no command, so the choice is not remembered until
// a command next starts.
void TForm1::PickFolder(Control picker) {
  auto* field = static_cast<TEdit*>(WidgetOf(FieldOfPicker(picker)));
  // A conversion makes the fields read-only but a listing does not, so both conditions are asked.
  if (CommandRunning() || field->isReadOnly()) {
    return;
  }
  // Trimmed and unquoted as a command would do it, so a path pasted with quotes still opens the
  // dialog at its folder. The field's own text stays as it is.
  QString start = FromBytes(TrimFolderText(ToBytes(field->text())));
  // For a folder that does not exist, the starting place is left to the dialog.
  if (start.isEmpty() || !QFileInfo(start).isDir()) {
    start.clear();
  }
  const QString chosen = ChooseFolder(FromUtf8(PickerTitle(picker)), start);
  // Asked again because the dialog runs its own event loop, during which the state checked above
  // may have changed. An empty result is a cancelled dialog, and the field keeps its text.
  if (!chosen.isEmpty() && !CommandRunning() && !field->isReadOnly()) {
    // Qt returns forward slashes; on Windows the field gets backslashes.
    field->setText(QDir::toNativeSeparators(chosen));
    field->setCursorPosition(0);
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing asks the program to end and leaves the window on the screen; a run in progress
  // finishes all its files first.
  event->ignore();
  // A true answer is taken to mean that the close has to wait, and the status bar says so. The
  // quit itself is the function given to guard_ in the constructor.
  if (guard_.RequestClose()) {
    SetStatusText(std::string(kClosingAfterRun));
  }
}

// Read from the widget at each call and returned as typed; trimming is left to the commands.
std::string TForm1::SourceFolder() const {
  return ToBytes(SourceField->text());
}

void TForm1::SetSourceFolder(const std::string& text) {
  SourceField->setText(FromBytes(text));
}

std::string TForm1::DestinationFolder() const {
  return ToBytes(DestinationField->text());
}

void TForm1::SetDestinationFolder(const std::string& text) {
  DestinationField->setText(FromBytes(text));
}

void TForm1::ClearFileList() {
  FileList->clear();
}

void TForm1::AppendFile(const std::string& name) {
  // Raises before an item is made, so a full list stays as it was.
  CheckListRoom(FileList->count());
  // Shown readably (a CP1251 name decoded, control characters escaped); the raw bytes are kept,
  // so that a name that is no valid text still converts.
  auto* item = new QListWidgetItem(QString::fromStdString(DisplayName(name, ShownEncoding::kUtf8)));
  item->setData(Qt::UserRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
  // The list owns the item from here, and clear() deletes it.
  FileList->addItem(item);
}

void TForm1::AppendFiles(const std::vector<std::string>& names) {
  // Drawing is off while the names go in, so a long listing does not repaint for each one.
  FileList->setUpdatesEnabled(false);
  // Turns drawing on again in its destructor, so that an exception from AppendFile does not leave
  // the list frozen.
  struct Redraw {
    QListWidget* list;
    ~Redraw() { list->setUpdatesEnabled(true); }
  } redraw{FileList};
  for (const std::string& name : names) {
    AppendFile(name);
  }
}

int TForm1::FileCount() const {
  return FileList->count();
}

std::string TForm1::FileAt(int index) const {
  // item() gives null for a number out of range, so the check has to come before it is used.
  CheckListIndex(index, FileList->count());
  // The bytes AppendFile stored, not the shown text: a decoded or escaped name might match no
  // file.
  QByteArray raw = FileList->item(index)->data(Qt::UserRole).toByteArray();
  return std::string(raw.constData(), static_cast<std::size_t>(raw.size()));
}

// Set directly, unlike the converted counter: it changes once in a listing, not with every file.
void TForm1::SetFoundCount(int count) {
  FoundCounter->SetCaption(QString::number(count));
}

void TForm1::SetConvertedCount(int count) {
  // The label itself is changed by the function given to progress_ in the constructor.
  progress_.SetConverted(count, CommandRunning());
}

void TForm1::SetProgressMaximum(int maximum) {
  ProgressBar->SetMaximum(maximum);
}

void TForm1::SetProgressPosition(int position) {
  progress_.SetPosition(position, CommandRunning());
}

// The whole body runs inside guard_, so a failure while remembering the folders is handled like
// one in the handler. Remembering comes first: the folders are kept even if the command then
// fails, and as the user typed them, before the command normalises the fields.
void TForm1::RunCommand(void (TForm1::*handler)(QObject*), QObject* sender) {
  guard_.Run([this, handler, sender] {
    if (memory_ != nullptr) {
      RememberFolders(*this, *memory_);
    }
    (this->*handler)(sender);
  });
  // Brings the last count and position to the screen once the command is over.
  progress_.Show();
}

// Runs in the middle of a command, so a click or a close request handled here arrives while the
// run is still on the stack. Show comes first so that the repaint has the latest numbers.
void TForm1::ProcessPendingEvents() {
  progress_.Show();
  QCoreApplication::processEvents();
}

FormControls::LossAnswer TForm1::AskAboutLosses(const std::string& question) {
  progress_.Show();
  // Once the box is answered the window that was active is active again, focus where it was,
  // as after a failure report.
  QPointer<QWidget> active = QApplication::activeWindow();
  // A QPointer turns null when its widget is destroyed, so the checks after exec hold even if that
  // happened while the box was open.
  QPointer<QWidget> focus = QApplication::focusWidget();
  QMessageBox box(QMessageBox::Warning, FromUtf8(kApplicationTitle), FromUtf8(question),
                  QMessageBox::NoButton, this);
  box.setObjectName(QStringLiteral("LossQuestion"));
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  QPushButton* merge = box.addButton(FromUtf8(kMergeChoice), QMessageBox::AcceptRole);
  QPushButton* replace = box.addButton(FromUtf8(kReplaceChoice), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(FromUtf8(kCancelChoice), QMessageBox::RejectRole);
  box.setDefaultButton(merge);
  // Escape and the box's close button count as a click on cancel, so dismissing the question
  // writes nothing.
  box.setEscapeButton(cancel);
  box.exec();
  if (active) {
    active->activateWindow();
  }
  if (focus) {
    focus->setFocus(Qt::OtherFocusReason);
  }
  if (box.clickedButton() == merge) {
    return LossAnswer::kMerge;
  }
  // Whatever is neither merge nor replace counts as cancel, even no clicked button at all.
  return box.clickedButton() == replace ? LossAnswer::kReplace : LossAnswer::kCancel;
}

void TForm1::SetStatusText(const std::string& text) {
  StatusPanel->setText(FromUtf8(text));
}

// A conversion calls this with false at its start and with true from a destructor, so the fields
// open again even after an exception.
void TForm1::SetFoldersEditable(bool editable) {
  // Read-only fields take no typing, pasting or dropping, and still let their text be copied.
  // Their picker buttons are off meanwhile.
  SourceField->setReadOnly(!editable);
  DestinationField->setReadOnly(!editable);
  SourcePicker->setEnabled(editable);
  DestinationPicker->setEnabled(editable);
}

bool TForm1::AskToGoOn(const std::string& report) {
  progress_.Show();
  // Once the box is answered the window that was active is active again, focus where it was.
  QPointer<QWidget> active = QApplication::activeWindow();
  QPointer<QWidget> focus = QApplication::focusWidget();
  QMessageBox box(QMessageBox::Critical, FromUtf8(kApplicationTitle), FromUtf8(report),
                  QMessageBox::NoButton, this);
  box.setObjectName(QStringLiteral("GoOnQuestion"));
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  QPushButton* go_on = box.addButton(FromUtf8(kGoOnChoice), QMessageBox::AcceptRole);
  QPushButton* stop = box.addButton(FromUtf8(kStopChoice), QMessageBox::RejectRole);
  // Stop is the default as well as the Escape choice, so Enter pressed by habit ends the run
  // instead of passing over a failure.
  box.setDefaultButton(stop);
  box.setEscapeButton(stop);
  box.exec();
  if (active) {
    active->activateWindow();
  }
  if (focus) {
    focus->setFocus(Qt::OtherFocusReason);
  }
  return box.clickedButton() == go_on;
}

}  // namespace ravelin::ui
