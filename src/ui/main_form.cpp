#include "ui/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QScrollArea>
#include <exception>
#include <limits>

#include "convert/conversion_run.h"
#include "convert/display_name.h"
#include "convert/file_list.h"
#include "textio/errors.h"
#include "ui/app_icon.h"
#include "ui/failure_report.h"

namespace ravelin::ui {
namespace {

// The design, in pixels at 96 dpi relative to the client area.
constexpr QSize kClientSize(609, 304);
constexpr QPoint kWindowPlace(192, 111);
constexpr QSize kControlsExtent(601, 273);  // right and bottom edge of the furthest control
constexpr int kStatusBarHeight = 19;

const char kSourceDefault[] =
    "C:\\Documents and Settings\\Администратор\\Рабочий стол\\Тарвик\\Новая папка (9)\\Новая "
    "папка (2)";
const char kDestinationDefault[] =
    "C:\\Documents and Settings\\Администратор\\Рабочий стол\\Тарвик\\Новая папка (9)\\Новая "
    "папка (3)";

std::string ToBytes(const QString& text) {
  QByteArray bytes = QFile::encodeName(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString FromBytes(const std::string& bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QFont DesignFont() {
  const QString designed = QStringLiteral("MS Sans Serif");
  QFont font = QFontDatabase::families().contains(designed)
                   ? QFont(designed)
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(8);
  return font;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Ravelin"));
  setWindowIcon(ApplicationIcon());
  setFont(DesignFont());

  // The controls sit at fixed places on a page that scrolls when the client area is smaller
  // than they need; the status bar alone follows the window's bottom edge.
  auto* scroller = new QScrollArea(this);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* page = new QWidget;
  page->setFixedSize(kControlsExtent);
  scroller->setWidget(page);
  scroller->widget()->setAutoFillBackground(false);
  scroller->viewport()->setBackgroundRole(QPalette::Window);
  setCentralWidget(scroller);

  BuildStatusBar();

  ListBox1 = new QListWidget(page);
  ListBox1->setGeometry(8, 56, 177, 217);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setUniformItemSizes(true);
  ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBox1->setTextElideMode(Qt::ElideNone);
  ListBox1->setWordWrap(false);

  Button1 = new TButton(QStringLiteral("Преобразовать логи"), page);
  Button1->setGeometry(472, 224, 129, 25);

  Label1 = new TLabel(QStringLiteral("Откуда:"), QRect(8, 8, 39, 13), Qt::AlignRight, page);
  Label2 = new TLabel(QStringLiteral("Куда:"), QRect(22, 32, 27, 13), Qt::AlignRight, page);

  Edit1 = new TEdit(QString::fromUtf8(kSourceDefault), page);
  Edit1->setGeometry(48, 8, 553, 21);
  Edit2 = new TEdit(QString::fromUtf8(kDestinationDefault), page);
  Edit2->setGeometry(48, 32, 553, 21);
  for (TEdit* edit : {Edit1, Edit2}) {
    edit->setMaxLength(std::numeric_limits<int>::max());  // a folder field has no length limit
    edit->setCursorPosition(0);
  }

  Button2 = new TButton(QStringLiteral("Просмотртеть список"), page);
  Button2->setGeometry(336, 224, 129, 25);

  Label3 = new TLabel(QStringLiteral("Найдено: "), QRect(224, 56, 50, 13), Qt::AlignLeft, page);
  Label4 =
      new TLabel(QStringLiteral("Преобразовано: "), QRect(192, 80, 86, 13), Qt::AlignLeft, page);
  Label5 = new TLabel(QStringLiteral("0"), QRect(288, 56, 41, 13), Qt::AlignLeft, page);
  Label6 = new TLabel(QStringLiteral("0"), QRect(288, 80, 41, 13), Qt::AlignLeft, page);

  ProgressBar1 = new TProgressBar(page);
  ProgressBar1->setGeometry(192, 256, 409, 15);

  for (QWidget* label : {Label1, Label2, Label3, Label4, Label5, Label6}) {
    label->setFocusPolicy(Qt::NoFocus);
  }
  setTabOrder(ListBox1, Button1);
  setTabOrder(Button1, Edit1);
  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, Button2);
  ListBox1->setFocus(Qt::OtherFocusReason);

  connect(Button1, &QPushButton::clicked, this,
          [this] { RunCommand([this] { Button1Click(Button1); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { RunCommand([this] { Button2Click(Button2); }); });

  resize(kClientSize);
  move(kWindowPlace);
}

void TForm1::BuildStatusBar() {
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setFont(QApplication::font(StatusBar1));
  StatusBar1->setFixedHeight(kStatusBarHeight);
  StatusBar1->setSizeGripEnabled(true);
  StatusBar1->setFocusPolicy(Qt::NoFocus);
  auto* panel = new QLabel(QStringLiteral("ver 1.0 by Tamrisk"), StatusBar1);
  panel->setObjectName(QStringLiteral("StatusPanel"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  panel->setMinimumWidth(50);
  panel->setFixedHeight(kStatusBarHeight - 2);  // the bar keeps a pixel above and below
  StatusBar1->addWidget(panel, 1);              // the last panel reaches the bar's right end
  setStatusBar(StatusBar1);
}

void TForm1::Button2Click(QObject* /*sender*/) {
  Listing(*this);
}

void TForm1::Button1Click(QObject* /*sender*/) {
  ConversionRun(*this);
}

void TForm1::RunCommand(const std::function<void()>& command) {
  // Presses that arrive while a run processes events between files are ignored: no nested
  // runs, no list pulled from under the run.
  if (running_) {
    return;
  }
  running_ = true;
  events_.start();
  painted_.invalidate();
  std::exception_ptr failure;
  try {
    command();
  } catch (const EStopRequested&) {
    quit_requested_ = true;  // asked to stop from outside: the finished files are in place
  } catch (...) {
    failure = std::current_exception();
  }
  running_ = false;
  ShowRunProgress(true);
  if (failure) {
    ShowFailureReport(failure);
  }
  if (quit_requested_) {
    QCoreApplication::quit();
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing asks the program to end and leaves the window on the screen; a run in progress
  // finishes all its files first.
  event->ignore();
  if (running_) {
    quit_requested_ = true;
  } else {
    QCoreApplication::quit();
  }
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
  // Every file's end lets input, timers and closing through; the counter and the bar, which
  // change after every file, are painted at the screen's refresh rate: a person sees the same,
  // and many small files do not pay a repaint each.
  const bool paint = !painted_.isValid() || painted_.elapsed() >= kRefreshMs;
  ShowRunProgress(paint);
  QCoreApplication::processEvents();
  if (paint) {
    painted_.start();
  }
  events_.start();
}

void TForm1::ShowRunProgress(bool shown) {
  for (QWidget* changing : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(ProgressBar1)}) {
    if (changing->updatesEnabled() != shown) {
      changing->setUpdatesEnabled(shown);  // enabling again repaints what changed meanwhile
    }
  }
}

void TForm1::FileProgress(int /*number*/, std::uint64_t /*done*/, std::uint64_t /*total*/) {
  // During a large history the window still repaints and takes input; the counters and the
  // bar change only between files.
  if (events_.elapsed() >= kLongFileMs) {
    QCoreApplication::processEvents();
    events_.start();
  }
}

}  // namespace ravelin::ui
