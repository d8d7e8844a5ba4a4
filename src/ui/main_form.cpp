#include "ui/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QScrollArea>
#include <limits>
#include <map>

#include "common/errors.h"
#include "convert/display_name.h"
#include "ui/app_icon.h"
#include "ui/design.h"
#include "ui/failure_report.h"

namespace ravelin::ui {
namespace {

std::string ToBytes(const QString& text) {
  QByteArray bytes = QFile::encodeName(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromBytes(const std::string& bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRect Geometry(const ControlDesign& control) {
  return QRect(control.left, control.top, control.width, control.height);
}

QString Caption(std::string_view name) {
  return FromUtf8(DesignOf(name).caption);
}

TLabel* MakeLabel(std::string_view name, QWidget* page) {
  const ControlDesign& design = DesignOf(name);
  auto* label =
      new TLabel(FromUtf8(design.caption), Geometry(design),
                 design.alignment == TextAlignment::kRight ? Qt::AlignRight : Qt::AlignLeft, page);
  label->setFocusPolicy(Qt::NoFocus);
  return label;
}

template <typename Widget>
Widget* Placed(Widget* widget, std::string_view name) {
  widget->setGeometry(Geometry(DesignOf(name)));
  return widget;
}

QFont DesignFont() {
  const QString designed = FromUtf8(kMainWindow.font_name);
  QFont font = QFontDatabase::families().contains(designed)
                   ? QFont(designed)
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(kMainWindow.font_points);
  return font;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      guard_([](const std::string& text) { ShowFailureReport(text); },
             [] { QCoreApplication::quit(); }) {
  setWindowTitle(FromUtf8(kMainWindow.caption));
  setWindowIcon(ApplicationIcon());
  setFont(DesignFont());

  // The controls sit at fixed places on a page that scrolls when the client area is smaller
  // than they need; the status bar alone follows the window's bottom edge.
  auto* scroller = new QScrollArea(this);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* page = new QWidget;
  page->setFixedSize(kMainWindow.extent_width,
                     kMainWindow.extent_height - kMainWindow.status_bar_height);
  scroller->setWidget(page);
  scroller->widget()->setAutoFillBackground(false);
  scroller->viewport()->setBackgroundRole(QPalette::Window);
  setCentralWidget(scroller);

  BuildStatusBar();

  ListBox1 = Placed(new QListWidget(page), "ListBox1");
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setUniformItemSizes(true);
  ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox1->setTextElideMode(Qt::ElideNone);
  ListBox1->setWordWrap(false);

  Button1 = Placed(new TButton(Caption("Button1"), page), "Button1");
  Label1 = MakeLabel("Label1", page);
  Label2 = MakeLabel("Label2", page);
  Edit1 = Placed(new TEdit(Caption("Edit1"), page), "Edit1");
  Edit2 = Placed(new TEdit(Caption("Edit2"), page), "Edit2");
  for (TEdit* edit : {Edit1, Edit2}) {
    edit->setMaxLength(std::numeric_limits<int>::max());  // a folder field has no length limit
    edit->setCursorPosition(0);
  }
  Button2 = Placed(new TButton(Caption("Button2"), page), "Button2");
  Label3 = MakeLabel("Label3", page);
  Label4 = MakeLabel("Label4", page);
  Label5 = MakeLabel("Label5", page);
  Label6 = MakeLabel("Label6", page);
  ProgressBar1 = Placed(new TProgressBar(page), "ProgressBar1");
  ProgressBar1->SetMaximum(kMainWindow.progress_maximum);

  const std::map<std::string_view, QWidget*> focusable = {{"ListBox1", ListBox1},
                                                          {"Button1", Button1},
                                                          {"Edit1", Edit1},
                                                          {"Edit2", Edit2},
                                                          {"Button2", Button2}};
  QWidget* previous = nullptr;
  for (const ControlDesign* control : TabOrder()) {
    QWidget* widget = focusable.at(control->name);
    if (previous != nullptr) {
      setTabOrder(previous, widget);
    }
    previous = widget;
  }
  focusable.at(TabOrder().front()->name)->setFocus(Qt::OtherFocusReason);

  connect(Button1, &QPushButton::clicked, this,
          [this] { guard_.Run([this] { Button1Click(Button1); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { guard_.Run([this] { Button2Click(Button2); }); });

  resize(kMainWindow.client_width, kMainWindow.client_height);
  move(kMainWindow.left, kMainWindow.top);
}

void TForm1::BuildStatusBar() {
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setFont(QApplication::font(StatusBar1));
  StatusBar1->setFixedHeight(kMainWindow.status_bar_height);
  StatusBar1->setSizeGripEnabled(true);
  StatusBar1->setFocusPolicy(Qt::NoFocus);
  auto* panel = new QLabel(FromUtf8(kMainWindow.status_text), StatusBar1);
  panel->setObjectName(QStringLiteral("StatusPanel"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  panel->setMinimumWidth(kMainWindow.status_panel_width);
  panel->setFixedHeight(kMainWindow.status_bar_height - 2);  // a pixel above and below
  StatusBar1->addWidget(panel, 1);  // the last panel reaches the bar's right end
  setStatusBar(StatusBar1);
}

void TForm1::Button2Click(QObject* /*sender*/) {
  Listing(*this);
}

void TForm1::Button1Click(QObject* /*sender*/) {
  ConversionRun(*this);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing asks the program to end and leaves the window on the screen; a run in progress
  // finishes all its files first.
  event->ignore();
  guard_.RequestClose();
}

std::string TForm1::SourceFolder() const {
  return ToBytes(Edit1->text());
}

void TForm1::SetSourceFolder(const std::string& text) {
  Edit1->setText(FromBytes(text));
}

std::string TForm1::DestinationFolder() const {
  return ToBytes(Edit2->text());
}

void TForm1::SetDestinationFolder(const std::string& text) {
  Edit2->setText(FromBytes(text));
}

void TForm1::ClearFileList() {
  ListBox1->clear();
}

void TForm1::AppendFile(const std::string& name) {
  CheckListRoom(ListBox1->count());
  // Shown readably (a CP1251 name decoded, control characters escaped); the raw bytes are kept,
  // so that a name that is no valid text still converts.
  auto* item = new QListWidgetItem(QString::fromStdString(DisplayName(name, ShownEncoding::kUtf8)));
  item->setData(Qt::UserRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
  ListBox1->addItem(item);
}

int TForm1::FileCount() const {
  return ListBox1->count();
}

std::string TForm1::FileAt(int index) const {
  CheckListIndex(index, ListBox1->count());
  QByteArray raw = ListBox1->item(index)->data(Qt::UserRole).toByteArray();
  return std::string(raw.constData(), static_cast<std::size_t>(raw.size()));
}

void TForm1::SetFoundCount(int count) {
  Label5->SetCaption(QString::number(count));
}

void TForm1::SetConvertedCount(int count) {
  Label6->SetCaption(QString::number(count));
}

void TForm1::SetProgressMaximum(int maximum) {
  ProgressBar1->SetMaximum(maximum);
}

void TForm1::SetProgressPosition(int position) {
  ProgressBar1->SetPosition(position);
}

void TForm1::ProcessPendingEvents() {
  QCoreApplication::processEvents();
}

}  // namespace ravelin::ui
