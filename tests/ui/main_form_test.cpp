#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <limits>

#include "app/application.h"
#include "common/errors.h"
#include "report_catcher.h"
#include "support/temp_dir.h"
#include "ui/main_form.h"

using ravelin::test::NamesIn;
using ravelin::test::ReadBytes;
using ravelin::test::TempDir;
using ravelin::test::WriteBytes;
using ravelin::ui::TForm1;
using ravelin::ui::test::ReportCatcher;

namespace {

std::string History(const std::string& name) {
  return "1\r\n2\r\n3\r\n4\r\n5\r\n--->>>---\r\n#" + name + "%%24.12.2007 18:05:33%%\r\nHi\r\n";
}

QString Text(const std::string& path) {
  return QString::fromStdString(path);
}

QStringList ListedNames(const TForm1& form) {
  QStringList names;
  for (int i = 0; i < form.ListBox1->count(); ++i) {
    names << form.ListBox1->item(i)->text();
  }
  return names;
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private slots:
  void startsInTheDesignedState();
  void tabCyclesThroughTheFiveControls();
  void enterAndSpacePressOnlyTheFocusedButton();
  void listingAndRunFollowTheFolders();
  void aFailedRunIsReportedAndLeavesItsState();
  void theWindowStaysAliveDuringALargeHistory();
  void pressesDuringARunAreIgnored();
  void namesThatAreNoValidTextStillConvert();
  void scrollsInsteadOfMovingControls();
  void aDroppedFolderFillsTheField();
  void errorsEscapingAnEventAreReported();
};

void MainFormTest::startsInTheDesignedState() {
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QCOMPARE(form.windowTitle(), QStringLiteral("Ravelin"));
  QCOMPARE(form.pos(), QPoint(192, 111));
  QCOMPARE(form.size(), QSize(609, 304));
  QCOMPARE(form.Edit1->text(),
           QStringLiteral("C:\\Documents and Settings\\Администратор\\Рабочий стол\\Тарвик\\Новая "
                          "папка (9)\\Новая папка (2)"));
  QCOMPARE(form.Edit2->text(),
           QStringLiteral("C:\\Documents and Settings\\Администратор\\Рабочий стол\\Тарвик\\Новая "
                          "папка (9)\\Новая папка (3)"));
  QCOMPARE(form.Edit1->maxLength(), std::numeric_limits<int>::max());
  QCOMPARE(form.Button1->text(), QStringLiteral("Преобразовать логи"));
  QCOMPARE(form.Button2->text(), QStringLiteral("Просмотртеть список"));
  QCOMPARE(form.Label1->text(), QStringLiteral("Откуда:"));
  QCOMPARE(form.Label2->text(), QStringLiteral("Куда:"));
  QCOMPARE(form.Label3->text(), QStringLiteral("Найдено: "));
  QCOMPARE(form.Label4->text(), QStringLiteral("Преобразовано: "));
  QCOMPARE(form.Label5->text(), QStringLiteral("0"));
  QCOMPARE(form.Label6->text(), QStringLiteral("0"));
  QCOMPARE(form.ListBox1->count(), 0);
  QCOMPARE(form.ProgressBar1->Maximum(), 100);
  QCOMPARE(form.ProgressBar1->Position(), 0);
  QCOMPARE(form.ProgressBar1->value(), 0);
  auto* panel = form.StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel"));
  QVERIFY(panel != nullptr);
  QCOMPARE(panel->text(), QStringLiteral("ver 1.0 by Tamrisk"));
  QVERIFY(form.StatusBar1->isSizeGripEnabled());
  QCOMPARE(QApplication::focusWidget(), form.ListBox1);

  // Placed as designed; labels keep their right edge (Label1, Label2) or their left edge.
  QCOMPARE(form.ListBox1->geometry(), QRect(8, 56, 177, 217));
  QCOMPARE(form.Button1->geometry(), QRect(472, 224, 129, 25));
  QCOMPARE(form.Button2->geometry(), QRect(336, 224, 129, 25));
  QCOMPARE(form.Edit1->geometry(), QRect(48, 8, 553, 21));
  QCOMPARE(form.Edit2->geometry(), QRect(48, 32, 553, 21));
  QCOMPARE(form.ProgressBar1->geometry(), QRect(192, 256, 409, 15));
  QCOMPARE(form.Label1->x() + form.Label1->width(), 47);
  QCOMPARE(form.Label2->x() + form.Label2->width(), 49);
  QCOMPARE(form.Label5->pos(), QPoint(288, 56));
  QCOMPARE(form.StatusBar1->height(), 19);
  QCOMPARE(form.StatusBar1->width(), 609);
  QCOMPARE(form.font().pointSize(), 8);
  QVERIFY(!form.windowIcon().isNull());
}

void MainFormTest::tabCyclesThroughTheFiveControls() {
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  const QList<QWidget*> order = {form.ListBox1, form.Button1, form.Edit1,
                                 form.Edit2,    form.Button2, form.ListBox1};
  for (int i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), order[i]);
  }
  for (int i = order.size() - 2; i >= 0; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), order[i]);
  }
  // A field entered by keyboard selects its whole text.
  form.ListBox1->setFocus();
  QTest::keyClick(form.ListBox1, Qt::Key_Tab);
  QTest::keyClick(form.Button1, Qt::Key_Tab);
  QCOMPARE(form.Edit1->selectedText(), form.Edit1->text());
}

void MainFormTest::enterAndSpacePressOnlyTheFocusedButton() {
  TempDir source;
  WriteBytes(source / "D[i]Chat_hist_a.txt", History("a"));
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  form.Edit1->setText(Text(source.Path()));

  // Enter in the list or a field and Escape anywhere run nothing: the fields stay unnormalised.
  for (QWidget* widget : QList<QWidget*>{form.ListBox1, form.Edit1, form.Edit2}) {
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClick(widget, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(widget, Qt::Key_Escape);
  }
  QTest::keyClick(form.Button2, Qt::Key_Escape);
  QCOMPARE(form.Edit1->text(), Text(source.Path()));
  QCOMPARE(form.ListBox1->count(), 0);

  QSignalSpy button2(form.Button2, &QPushButton::clicked);
  form.Button2->setFocus();
  QTest::keyClick(form.Button2, Qt::Key_Return);
  QCOMPARE(button2.count(), 1);
  QCOMPARE(form.Edit1->text(), Text(source.Path() + "\\"));
  QCOMPARE(form.Label5->text(), QStringLiteral("1"));

  QTest::keyClick(form.Button2, Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(button2.count(), 2);

  form.ListBox1->clear();
  QTest::keyClick(form.Button2, Qt::Key_Space);
  QCOMPARE(button2.count(), 3);
  QCOMPARE(form.ListBox1->count(), 1);
  QVERIFY(!form.Button1->isDefault() && !form.Button2->isDefault());
}

void MainFormTest::listingAndRunFollowTheFolders() {
  TempDir source;
  TempDir destination;
  for (const char* name : {"c.txt", "a.txt", "b.txt"}) {
    WriteBytes(source / (std::string("D[i]Chat_hist_") + name), History(name));
  }
  TForm1 form;
  form.Edit1->setText(Text(source.Path()));
  form.Edit2->setText(Text(destination.Path()));
  QStringList seen;  // what the counters and bar show each time events are processed
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    seen << QStringLiteral("%1/%2/%3")
                .arg(form.Label6->text())
                .arg(form.ProgressBar1->value())
                .arg(form.ProgressBar1->maximum());
  });
  watcher.start(0);
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  watcher.stop();

  QCOMPARE(ListedNames(form),
           QStringList({"D[i]Chat_hist_a.txt", "D[i]Chat_hist_b.txt", "D[i]Chat_hist_c.txt"}));
  QCOMPARE(form.Label5->text(), QStringLiteral("3"));
  QCOMPARE(form.Label6->text(), QStringLiteral("3"));
  QCOMPARE(form.ProgressBar1->Maximum(), 3);
  QCOMPARE(form.ProgressBar1->Position(), 3);
  // Events are handled after the first file and the last, and in between at the screen's
  // refresh rate: what was seen follows the files in order.
  QVERIFY(seen.contains(QStringLiteral("1/1/3")));
  QStringList in_order = seen;
  std::sort(in_order.begin(), in_order.end());
  QCOMPARE(seen, in_order);
  QCOMPARE(seen.last(), QStringLiteral("3/3/3"));
  QCOMPARE(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  QCOMPARE(ReadBytes(destination / "b.txt"),
           std::string("-------------------------------------->-\r\nb.txt (18:05:33 "
                       "24/12/2007)\r\nHi\r\n"));

  // A later listing of an empty folder empties the list; the counter grows to the right.
  TempDir empty;
  form.Edit1->setText(Text(empty.Path()));
  QTest::mouseClick(form.Button2, Qt::LeftButton);
  QCOMPARE(form.ListBox1->count(), 0);
  QCOMPARE(form.Label5->text(), QStringLiteral("0"));
  QCOMPARE(form.Label6->text(), QStringLiteral("3"));
  form.SetFoundCount(123456);
  QCOMPARE(form.Label5->x(), 288);
  QVERIFY(form.Label5->width() > form.fontMetrics().horizontalAdvance(QStringLiteral("0")));
}

void MainFormTest::aFailedRunIsReportedAndLeavesItsState() {
  TempDir source;
  TempDir destination;
  for (const char* name : {"a.txt", "b.txt", "d.txt"}) {
    WriteBytes(source / (std::string("D[i]Chat_hist_") + name), History(name));
  }
  ravelin::test::MakeFolder(source / "D[i]Chat_hist_c.txt");
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  form.Edit1->setText(Text(source.Path()));
  form.Edit2->setText(Text(destination.Path()));
  form.Button1->setFocus();
  {
    ReportCatcher catcher;
    QTest::keyClick(form.Button1, Qt::Key_Space);
    QCOMPARE(catcher.reports.size(), 1);
    const auto& report = catcher.reports.front();
    QCOMPARE(report.text, QStringLiteral("File access denied."));
    QCOMPARE(report.title, QStringLiteral("Ravelin"));
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(report.button_count, 1);
    QVERIFY(report.application_modal);
  }
  QCOMPARE(form.Label5->text(), QStringLiteral("4"));
  QCOMPARE(form.Label6->text(), QStringLiteral("2"));
  QCOMPARE(form.ProgressBar1->Position(), 2);
  QCOMPARE(form.ProgressBar1->Maximum(), 4);
  QCOMPARE(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
  QTRY_COMPARE(QApplication::focusWidget(), form.Button1);

  // The window is usable again: a listing runs as usual.
  ravelin::test::Remove(source / "D[i]Chat_hist_c.txt");
  QTest::keyClick(form.Button1, Qt::Key_Tab);
  QTest::mouseClick(form.Button2, Qt::LeftButton);
  QCOMPARE(form.Label5->text(), QStringLiteral("3"));
}

// During a large history the window still handles its events (repaint, input), while the
// counters stay as they were until the file is finished.
void MainFormTest::theWindowStaysAliveDuringALargeHistory() {
  TempDir source;
  TempDir destination;
  std::string large = History("big.txt");
  const std::string line = "A line of a long conversation, repeated many times over.\r\n";
  large.reserve(64 << 20);
  while (large.size() < (64u << 20)) {
    large += line;
  }
  WriteBytes(source / "D[i]Chat_hist_big.txt", large);
  TForm1 form;
  form.Edit1->setText(Text(source.Path()));
  form.Edit2->setText(Text(destination.Path()));
  int during_the_file = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (form.CommandRunning() && form.Label6->text() == QStringLiteral("0")) {
      ++during_the_file;
    }
  });
  watcher.start(0);
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  watcher.stop();
  QVERIFY(during_the_file > 0);
  QCOMPARE(form.Label6->text(), QStringLiteral("1"));
  QVERIFY(ReadBytes(destination / "big.txt").size() > large.size() - 100);
}

void MainFormTest::pressesDuringARunAreIgnored() {
  TempDir source;
  TempDir destination;
  for (const char* name : {"a.txt", "b.txt"}) {
    WriteBytes(source / (std::string("D[i]Chat_hist_") + name), History(name));
  }
  TForm1 form;
  form.Edit1->setText(Text(source.Path()));
  form.Edit2->setText(Text(destination.Path()));
  bool pressed_during_run = false;
  QTimer::singleShot(0, [&] {
    pressed_during_run = form.CommandRunning();
    WriteBytes(source / "D[i]Chat_hist_new.txt", History("new"));
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
  });
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QVERIFY(pressed_during_run);
  QCOMPARE(form.ListBox1->count(), 2);
  QCOMPARE(form.Label5->text(), QStringLiteral("2"));
  QCOMPARE(form.Label6->text(), QStringLiteral("2"));
  QCOMPARE(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
  QVERIFY(!form.CommandRunning());
}

void MainFormTest::namesThatAreNoValidTextStillConvert() {
  TempDir source;
  TempDir destination;
  const std::string cp1251 = "\xC8\xE2\xE0\xED.txt";  // not UTF-8
  WriteBytes(source / ("D[i]Chat_hist_" + cp1251), History("ivan"));
  TForm1 form;
  form.Edit1->setText(Text(source.Path()));
  form.Edit2->setText(Text(destination.Path()));
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QCOMPARE(form.ListBox1->count(), 1);
  QCOMPARE(form.FileAt(0), "D[i]Chat_hist_" + cp1251);
  QCOMPARE(ListedNames(form), QStringList{QStringLiteral("D[i]Chat_hist_Иван.txt")});
  QCOMPARE(NamesIn(destination.Path()), (std::vector<std::string>{cp1251}));
}

void MainFormTest::scrollsInsteadOfMovingControls() {
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto* scroller = qobject_cast<QScrollArea*>(form.centralWidget());
  QVERIFY(scroller != nullptr);
  struct Case {
    QSize client;
    bool horizontal;
    bool vertical;
  };
  const Case cases[] = {{{609, 304}, false, false},
                        {{600, 400}, true, false},
                        {{700, 291}, false, true},
                        {{500, 200}, true, true},
                        {{1000, 700}, false, false}};
  for (const Case& c : cases) {
    form.resize(c.client);
    QTRY_COMPARE(form.size(), c.client);
    QTRY_COMPARE(scroller->horizontalScrollBar()->isVisible(), c.horizontal);
    QTRY_COMPARE(scroller->verticalScrollBar()->isVisible(), c.vertical);
    QCOMPARE(form.Edit1->geometry(), QRect(48, 8, 553, 21));
    QCOMPARE(form.ListBox1->geometry(), QRect(8, 56, 177, 217));
    QCOMPARE(form.StatusBar1->width(), c.client.width());
    QCOMPARE(form.StatusBar1->y() + form.StatusBar1->height(), c.client.height());
  }
}

void MainFormTest::aDroppedFolderFillsTheField() {
  TempDir folder;
  TForm1 form;
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Text(folder.Path()))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.Edit2, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.Edit2, &drop);
  QVERIFY(drop.isAccepted());
  QCOMPARE(form.Edit2->text(), Text(folder.Path()));

  WriteBytes(folder / "file.txt", "");
  QMimeData file_mime;
  file_mime.setUrls({QUrl::fromLocalFile(Text(folder / "file.txt"))});
  QDropEvent file_drop(QPointF(10, 10), Qt::CopyAction, &file_mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.Edit1, &file_drop);
  QVERIFY(!form.Edit1->text().contains(QStringLiteral("file.txt")));
}

namespace {
class Thrower : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) {
      throw ravelin::EInOutError({ravelin::platform::FailureKind::kOther, 32});
    }
    return QObject::event(event);
  }
};
}  // namespace

void MainFormTest::errorsEscapingAnEventAreReported() {
  Thrower thrower;
  ReportCatcher catcher;
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QTRY_COMPARE(catcher.reports.size(), 1);
  QCOMPARE(catcher.reports.front().text, QStringLiteral("I/O error 32."));
}

int main(int argc, char** argv) {
  ravelin::app::TApplication app(argc, argv);
  MainFormTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_form_test.moc"
