/*
 * Drives the real window with Qt Test: tests fill temporary folders, set the fields, press buttons
 * with synthetic mouse and key events, then compare widgets, output files and reports. A command
 * runs inside the click or key press that starts it, which returns only when the command is over.
 * Whatever must act during a run therefore hangs on a timer set up beforehand: a zero-interval
 * watcher, or QuestionAnswerer for a modal box. ReportCatcher likewise has to exist before the
 * press whose failure report it collects. Slots ending in `_data` supply the rows that the slot of
 * the same name fetches.
 */
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <limits>
#include <utility>

#include "app/application.h"
#include "common/errors.h"
#include "design_places.h"
#include "history_folder.h"
#include "report_catcher.h"
#include "support/temp_dir.h"
#include "ui/design.h"
#include "ui/form_commands.h"
#include "ui/main_form.h"

using ravelin::test::AddHistories;
using ravelin::test::Converted;
using ravelin::test::History;
using ravelin::test::kHistoryPrefix;
using ravelin::test::NamesIn;
using ravelin::test::ReadBytes;
using ravelin::test::TempDir;
using ravelin::test::WriteBytes;
using ravelin::ui::Control;
using ravelin::ui::ControlDesign;
using ravelin::ui::DesignOf;
using ravelin::ui::kControls;
using ravelin::ui::kMainWindow;
using ravelin::ui::TabOrder;
using ravelin::ui::TEdit;
using ravelin::ui::TForm1;
using ravelin::ui::TLabel;
using ravelin::ui::test::ReportCatcher;

namespace {

// fromStdString decodes UTF-8, so this suits only paths that are valid UTF-8; a name in other
// bytes is compared through FileAt() instead.
QString Text(const std::string& path) {
  return QString::fromStdString(path);
}

// The length is passed along because a string_view need not end in a null character.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Gives the rows as shown, in list order. The shown text can differ from the bytes of the file's
// name, which namesThatAreNoValidTextStillConvert checks apart.
QStringList ListedNames(const TForm1& form) {
  QStringList names;
  for (int i = 0; i < form.FileList->count(); ++i) {
    names << form.FileList->item(i)->text();
  }
  return names;
}

// What a control shows: the caption of a label or a button, the text of a field, nothing for
// the others.
QString CaptionOf(const QWidget* widget) {
  // qobject_cast gives null for a widget of another kind, so the first match decides. The two
  // casts below go to base classes and so accept classes derived from them as well.
  if (const auto* label = qobject_cast<const TLabel*>(widget)) {
    return label->text();
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    return button->text();
  }
  if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
    return field->text();
  }
  // A null QString compares equal to an empty one, so a control without a caption still matches a
  // design whose start text is empty.
  return {};
}

// The controls that are not where the design puts them, by their original names.
QString Misplaced(const TForm1& form) {
  // The shared helper asks the lambda for each control's actual place and compares it with the
  // design. An empty result means that nothing is misplaced, which is how the tests use it.
  return QString::fromStdString(ravelin::test::Misplaced([&form](const ControlDesign& design) {
    const QWidget* widget = form.WidgetOf(design.control);
    // x() and y() are relative to the parent widget, so scrolling the parent does not change them.
    // The text width is measured in the widget's own font, which need not be the window's.
    return ravelin::test::ShownControl{widget->x(), widget->y(), widget->width(), widget->height(),
                                       widget->fontMetrics().horizontalAdvance(CaptionOf(widget))};
  }));
}

// Messages of a DiChat history, and what QIP holds of them: the history's two, converted, and
// one written in QIP itself between them, which no history holds.
const std::string kHistoryOfTwo = ravelin::test::kLeadingLines +
                                  "--->>>---\r\n#Fox%%24.12.2007 18:05:33%%\r\nHello!\r\n"
                                  "---<<<---\r\n#Me%%24.12.2007 18:06:10%%\r\nHi\r\n";
// This has to be the exact conversion of the first message in kHistoryOfTwo, because the tests
// expect kQipHello + kQipHi for the whole history.
const std::string kQipHello = Converted("Fox");
// The second message converted: `#Me%%24.12.2007 18:06:10%%` becomes the heading `Me (18:06:10
// 24/12/2007)`.
const std::string kQipHi =
    "--------------------------------------<-\r\nMe (18:06:10 24/12/2007)\r\nHi\r\n";
// 18:05:40 falls between the history's 18:05:33 and 18:06:10, so a merge by time must put this
// message in the middle, neither first nor last.
const std::string kQipOwn =
    "--------------------------------------<-\r\nMe (18:05:40 24/12/2007)\r\nwritten in QIP\r\n";

// What a question showed, read off the box while it was open.
struct ShownQuestion {
  // The fields are copies, not pointers into the box, because the tests read them after the run
  // has returned and the box has closed.
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;  // their captions, sorted
  QString default_button;
  QString escape_button;
  bool application_modal = false;
};

// While it lives, every question of the kind `box_name` ("LossQuestion" before a run,
// "GoOnQuestion" after a failed file) that opens is read and answered as a user would: a click
// on the button captioned `answer`, or "Enter", "Escape" pressed where the focus is, or
// "close" from the box's title bar.
class QuestionAnswerer {
 public:
  // `answer` must be one of the three words or the exact caption of a button. Anything else leaves
  // the box open, and the run waits in it.
  explicit QuestionAnswerer(QString answer, QString box_name = QStringLiteral("LossQuestion"))
      : answer_(std::move(answer)), box_name_(std::move(box_name)) {
    // The press that starts a run is blocked while the box is open, so the answer has to come from
    // a timer, which the box's own event loop keeps serving. The lambda holds `this`; the
    // connection ends with timer_, which is a member.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    // The timer repeats, so it also finds a box that opens late in a run, or a second one.
    timer_.start(5);
  }

  // One entry for each time a matching box was found open. A box that survived its answer would be
  // found again 5 ms later, so a size of 1 also shows that the first answer closed it.
  QList<ShownQuestion> questions;

 private:
  void Answer() {
    // With no modal window, or one that is not a message box, the cast gives null and this tick
    // does nothing.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The object name tells the two kinds of question apart, so one that the test did not mean to
    // answer is neither recorded nor clicked.
    if (box == nullptr || !box->isVisible() || box->objectName() != box_name_) {
      return;
    }
    ShownQuestion question;
    question.title = box->windowTitle();
    question.text = box->text();
    question.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) {
      question.buttons << button->text();
    }
    question.buttons.sort();  // the platform decides where each stands
    // A box may lack a default or an escape button; the empty string then makes the test's
    // comparison fail where a null pointer would crash.
    question.default_button = box->defaultButton() ? box->defaultButton()->text() : QString();
    question.escape_button = box->escapeButton() ? box->escapeButton()->text() : QString();
    question.application_modal = box->windowModality() == Qt::ApplicationModal;
    // Recorded before answering, since the answer closes the box and lets the run go on.
    questions << question;

    // Keys go to the focused widget inside the box, as from a keyboard. Without focus there
    // (isAncestorOf is false for null too), the box itself gets them.
    QWidget* focus =
        box->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : box;
    if (answer_ == QStringLiteral("Enter")) {
      QTest::keyClick(focus, Qt::Key_Return);
    } else if (answer_ == QStringLiteral("Escape")) {
      QTest::keyClick(focus, Qt::Key_Escape);
    } else if (answer_ == QStringLiteral("close")) {
      // Closing from the title bar takes another path than the Escape key, but a QMessageBox
      // resolves both to its escape button, so the tests expect the same outcome for the two.
      box->close();
    } else if (QAbstractButton* button = ButtonNamed(box, answer_)) {
      QTest::mouseClick(button, Qt::LeftButton);
    }
  }
  // Compares the whole caption, so a mnemonic `&` added to a button's text would keep it from
  // being found.
  static QAbstractButton* ButtonNamed(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == caption) {
        return button;
      }
    }
    return nullptr;
  }

  QString answer_;
  QString box_name_;
  // Declared last and so destroyed first: no timeout can come once the strings that Answer() reads
  // are gone.
  QTimer timer_;
};

}  // namespace

// Qt Test runs the private slots in the order declared and takes the `_data` ones as row sources,
// not as tests. The class has no fields, so the tests share no state through it and can be
// reordered. Q_OBJECT in a .cpp file is why the generated .moc is included at the end.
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
  void eachAnswerToTheQuestion_data();
  void eachAnswerToTheQuestion();
  void nothingToLoseAsksNothing();
  void foldersAreReadOnlyDuringARun();
  void wrongFoldersAreReported_data();
  void wrongFoldersAreReported();
  void quotedFoldersWithSpacesWork();
  void eachAnswerToAFailureBeforeTheLast_data();
  void eachAnswerToAFailureBeforeTheLast();
};

// Compares a fresh window, before any command, with the tables in ui/design.h: caption, place,
// size, font, focus and the start values of list, bar and status bar.
void MainFormTest::startsInTheDesignedState() {
  TForm1 form;
  form.show();
  // QApplication::focusWidget() is null while no window of the program is active, so the focus
  // check below needs this wait.
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QCOMPARE(form.windowTitle(), QStringLiteral("Ravelin"));
  QCOMPARE(form.pos(), QPoint(kMainWindow.left, kMainWindow.top));
  QCOMPARE(form.size(), QSize(kMainWindow.client_width, kMainWindow.client_height));
  QCOMPARE(form.font().pointSize(), kMainWindow.font_points);
  QVERIFY(!form.windowIcon().isNull());

  // Every control says what the design says and sits where it puts it.
  for (const ControlDesign& design : kControls) {
    // StartText() is UTF-8, hence the conversion before comparing with what the widget shows.
    QCOMPARE(CaptionOf(form.WidgetOf(design.control)), FromUtf8(StartText(design)));
  }
  // The original's Windows folders cannot exist here: the fields start empty.
  QVERIFY(form.SourceField->text().isEmpty() && form.DestinationField->text().isEmpty());
  // The loop above would not notice a wrong caption in the table itself; this literal does.
  QCOMPARE(form.ConvertButton->text(), QStringLiteral("Преобразовать логи"));
  // Checked while the window is shown at its designed size; scrollsInsteadOfMovingControls repeats
  // it at other sizes.
  QCOMPARE(Misplaced(form), QString());
  QCOMPARE(QApplication::focusWidget(), form.WidgetOf(TabOrder().front()->control));

  // QLineEdit cuts its text at 32767 characters unless told otherwise, which would silently
  // shorten a very long path.
  QCOMPARE(form.SourceField->maxLength(), std::numeric_limits<int>::max());
  QCOMPARE(form.FileList->count(), 0);
  QCOMPARE(form.ProgressBar->Maximum(), kMainWindow.progress_maximum);
  // Position() and Qt's value() are both checked because the tests below read the bar through
  // either.
  QCOMPARE(form.ProgressBar->Position(), 0);
  QCOMPARE(form.ProgressBar->value(), 0);

  // Looked up by object name, so the label has to keep the name StatusPanel. QVERIFY leaves the
  // test on null, before the pointer is used.
  auto* panel = form.StatusBar->findChild<QLabel*>(QStringLiteral("StatusPanel"));
  QVERIFY(panel != nullptr);
  QCOMPARE(panel->text(), QStringLiteral("ver 1.0 by Tamrisk"));
  QVERIFY(form.StatusBar->isSizeGripEnabled());
  QCOMPARE(form.StatusBar->height(), kMainWindow.status_bar_height);
  QCOMPARE(form.StatusBar->width(), kMainWindow.client_width);
}

// Walks the focus ring forwards and backwards and expects TabOrder() both ways, with no other
// widget taking focus in between.
void MainFormTest::tabCyclesThroughTheFiveControls() {
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QList<QWidget*> order;  // around once, back to the first
  for (const ControlDesign* design : TabOrder()) {
    order << form.WidgetOf(design->control);
  }
  // Repeating the first control at the end makes the wrap-around part of the walk: five controls
  // give six entries.
  order << order.front();
  // Starts at 1 because the window opens with the focus on order[0]. Five presses of Tab then
  // visit entries 1 to 5, the last being the first control again.
  for (int i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), order[i]);
  }
  // The focus is now on entry 5, the first control, so the first Backtab must reach entry 4, the
  // last control. The walk ends at entry 0.
  for (int i = order.size() - 2; i >= 0; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), order[i]);
  }
  // A field entered by keyboard selects its whole text.
  form.FileList->setFocus();
  QTest::keyClick(form.FileList, Qt::Key_Tab);
  QTest::keyClick(form.ConvertButton, Qt::Key_Tab);
  QCOMPARE(form.SourceField->selectedText(), form.SourceField->text());
}

// Uses the normalised field as the sign that a command ran: a listing adds the final "/" to the
// path, so a field still without it shows that a key started nothing.
void MainFormTest::enterAndSpacePressOnlyTheFocusedButton() {
  TempDir source;
  AddHistories(source, {"a.txt"});
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  form.SourceField->setText(Text(source.Path()));

  // Enter in the list or a field and Escape anywhere run nothing: the fields stay unnormalised.
  for (QWidget* widget : QList<QWidget*>{form.FileList, form.SourceField, form.DestinationField}) {
    widget->setFocus();
    // Qt has separate codes for the main Enter key (Key_Return) and the one on the keypad
    // (Key_Enter), so a handler for one does not cover the other.
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClick(widget, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(widget, Qt::Key_Escape);
  }
  QTest::keyClick(form.ListButton, Qt::Key_Escape);
  QCOMPARE(form.SourceField->text(), Text(source.Path()));
  QCOMPARE(form.FileList->count(), 0);

  // Counts actual clicks, so a key that pressed the button twice would show up as well.
  QSignalSpy list_button(form.ListButton, &QPushButton::clicked);
  form.ListButton->setFocus();
  QTest::keyClick(form.ListButton, Qt::Key_Return);
  QCOMPARE(list_button.count(), 1);
  // The added "/" shows that the press reached the listing command and not just the button.
  QCOMPARE(form.SourceField->text(), Text(source.Path() + "/"));
  QCOMPARE(form.FoundCounter->text(), QStringLiteral("1"));

  QTest::keyClick(form.ListButton, Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(list_button.count(), 2);

  // Emptied first, so the single row found afterwards can only come from the listing that Space
  // starts.
  form.FileList->clear();
  QTest::keyClick(form.ListButton, Qt::Key_Space);
  QCOMPARE(list_button.count(), 3);
  QCOMPARE(form.FileList->count(), 1);
  // A default button takes Enter even when the focus is elsewhere in a dialog, which the loop
  // above rules out for this window.
  QVERIFY(!form.ConvertButton->isDefault() && !form.ListButton->isDefault());
}

// Follows one run from the fields to the files while a watcher samples the window, then lists an
// empty folder to see what a later command resets and what it leaves.
void MainFormTest::listingAndRunFollowTheFolders() {
  TempDir source;
  TempDir destination;
  // Made out of order, so the sorted list checked below cannot be mere creation order.
  AddHistories(source, {"c.txt", "a.txt", "b.txt"});
  TForm1 form;
  form.SourceField->setText(Text(source.Path()));
  form.DestinationField->setText(Text(destination.Path()));
  QStringList seen;  // what the counters and bar show each time events are processed
  QTimer watcher;
  // Each sample reads "converted/bar value/bar maximum", for example "1/1/3" after the first of
  // three files.
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    seen << QStringLiteral("%1/%2/%3")
                .arg(form.ConvertedCounter->text())
                .arg(form.ProgressBar->value())
                .arg(form.ProgressBar->maximum());
  });
  // A zero-interval timer fires whenever events are processed. During the click that happens only
  // where the run lets the window take input, so these are the moments a user could see.
  watcher.start(0);
  QTest::mouseClick(form.ConvertButton, Qt::LeftButton);
  watcher.stop();

  QCOMPARE(ListedNames(form),
           QStringList({"D[i]Chat_hist_a.txt", "D[i]Chat_hist_b.txt", "D[i]Chat_hist_c.txt"}));
  QCOMPARE(form.FoundCounter->text(), QStringLiteral("3"));
  QCOMPARE(form.ConvertedCounter->text(), QStringLiteral("3"));
  QCOMPARE(form.ProgressBar->Maximum(), 3);
  QCOMPARE(form.ProgressBar->Position(), 3);
  // Events are handled after the first file and the last, and in between at the screen's
  // refresh rate (also while the outputs are looked at, the counter at 0): what was seen
  // follows the files in order once the first is converted.
  QVERIFY(seen.contains(QStringLiteral("1/1/3")));
  // From the first "1/1/3" on, the samples must already be in sorted order. Comparing them as text
  // works because every number here has one digit; ten or more files would break it.
  QStringList in_order = seen.mid(seen.indexOf(QStringLiteral("1/1/3")));
  std::sort(in_order.begin(), in_order.end());
  QCOMPARE(seen.mid(seen.indexOf(QStringLiteral("1/1/3"))), in_order);
  // Over the whole run only the first character, the counter, is compared. While the outputs are
  // looked at the bar may climb to "0/3/3" and then return to "0/0/3", which is out of order as
  // text although the counter never goes back.
  QVERIFY(std::is_sorted(seen.begin(), seen.end(),
                         [](const QString& a, const QString& b) { return a[0] < b[0]; }));
  QCOMPARE(seen.last(), QStringLiteral("3/3/3"));
  QCOMPARE(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  // AddHistories names the contact after the file, so this also shows that b.txt got its own
  // history and not a neighbour's.
  QCOMPARE(ReadBytes(destination / "b.txt"), Converted("b.txt"));
  QCOMPARE(form.StatusPanel->text(), QStringLiteral("Готово: 3 из 3; новых 3"));

  // A later listing of a folder without histories empties the list and says so; the counter
  // grows to the right.
  TempDir empty;
  form.SourceField->setText(Text(empty.Path()));
  {
    ReportCatcher catcher;
    QTest::mouseClick(form.ListButton, Qt::LeftButton);
    QCOMPARE(catcher.reports.size(), 1);
    QCOMPARE(catcher.reports.front().text,
             QStringLiteral("Откуда: в папке нет историй DiChat (D[i]Chat_hist_*.txt).\n") +
                 Text(empty.Path() + "/"));
  }
  QCOMPARE(form.FileList->count(), 0);
  QCOMPARE(form.FoundCounter->text(), QStringLiteral("0"));
  // A listing resets only the found counter; the converted one keeps the result of the last run.
  QCOMPARE(form.ConvertedCounter->text(), QStringLiteral("3"));
  form.SetFoundCount(123456);
  QCOMPARE(form.FoundCounter->x(), DesignOf(Control::kFoundCounter).left);
  QVERIFY(form.FoundCounter->width() > form.fontMetrics().horizontalAdvance(QStringLiteral("0")));
}

// A failure at the last file ends the run with the failure report.
void MainFormTest::aFailedRunIsReportedAndLeavesItsState() {
  // Expects the state a failed run leaves behind: outputs already written stay, counter and bar
  // stop at the files done, and the fields and the focus are given back.
  TempDir source;
  TempDir destination;
  AddHistories(source, {"a.txt", "b.txt"});
  // A folder with a history's name is listed like a file but cannot be read as one. Its name sorts
  // last of the three, so its failure is reported; earlier in the list it would open the
  // GoOnQuestion box.
  ravelin::test::MakeFolder(source / "D[i]Chat_hist_c.txt");
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  form.SourceField->setText(Text(source.Path()));
  form.DestinationField->setText(Text(destination.Path()));
  form.ConvertButton->setFocus();
  {
    ReportCatcher catcher;
    // Pressed by keyboard so that the button has the focus when the run starts; the focus check
    // further down depends on it.
    QTest::keyClick(form.ConvertButton, Qt::Key_Space);
    QCOMPARE(catcher.reports.size(), 1);
    const auto& report = catcher.reports.front();
    // The text, and on the next line the file it concerns.
    QCOMPARE(report.text, "File access denied.\n" + Text(source.Path() + "/D[i]Chat_hist_c.txt"));
    QCOMPARE(report.title, QStringLiteral("Ravelin"));
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(report.button_count, 1);
    QVERIFY(report.application_modal);
  }
  // The found counter includes the entry that failed, so it stays at 3 while the converted one
  // stops at 2.
  QCOMPARE(form.FoundCounter->text(), QStringLiteral("3"));
  QCOMPARE(form.ConvertedCounter->text(), QStringLiteral("2"));
  QCOMPARE(form.ProgressBar->Position(), 2);
  QCOMPARE(form.ProgressBar->Maximum(), 3);
  QCOMPARE(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
  QCOMPARE(form.StatusPanel->text(), QStringLiteral("Остановлено на файле 3 из 3; готово 2"));
  // The focus may return only once later events are handled, so this is polled and not checked at
  // once.
  QTRY_COMPARE(QApplication::focusWidget(), form.ConvertButton);
  QVERIFY(!form.SourceField->isReadOnly() && !form.DestinationField->isReadOnly());

  // The window is usable again: a listing runs as usual.
  ravelin::test::Remove(source / "D[i]Chat_hist_c.txt");
  // With the folder removed and d.txt added there are three matches again: a, b and d.
  AddHistories(source, {"d.txt"});
  QTest::keyClick(form.ConvertButton, Qt::Key_Tab);
  QTest::mouseClick(form.ListButton, Qt::LeftButton);
  QCOMPARE(form.FoundCounter->text(), QStringLiteral("3"));
}

// During a large history the window still handles its events (repaint, input), while the
// counters stay as they were until the file is finished.
void MainFormTest::theWindowStaysAliveDuringALargeHistory() {
  // Converts a single large history, so the converted counter stays at "0" until the whole of it
  // is done, and events seen before that show the window was not blocked.
  TempDir source;
  TempDir destination;
  // 64 << 20 is 67,108,864 bytes, enough work for the window to become due for input before the
  // file is finished.
  const std::string large = ravelin::test::LongHistory(64 << 20);
  WriteBytes(source / "D[i]Chat_hist_big.txt", large);
  TForm1 form;
  form.SourceField->setText(Text(source.Path()));
  form.DestinationField->setText(Text(destination.Path()));
  int during_the_file = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    // Counts the turns of the event loop that come while the command is running and no file has
    // been finished.
    if (form.CommandRunning() && form.ConvertedCounter->text() == QStringLiteral("0")) {
      ++during_the_file;
    }
  });
  watcher.start(0);
  QTest::mouseClick(form.ConvertButton, Qt::LeftButton);
  watcher.stop();
  QVERIFY(during_the_file > 0);
  QCOMPARE(form.ConvertedCounter->text(), QStringLiteral("1"));
  // The output may be at most 99 bytes shorter than the history, so a conversion that lost its
  // tail between two turns of the event loop would fail here.
  QVERIFY(ReadBytes(destination / "big.txt").size() > large.size() - 100);
}

// Presses both buttons from inside a run. Had either press taken effect, the list, the counters or
// the outputs would include new.txt, which is added just before.
void MainFormTest::pressesDuringARunAreIgnored() {
  TempDir source;
  TempDir destination;
  AddHistories(source, {"a.txt", "b.txt"});
  TForm1 form;
  form.SourceField->setText(Text(source.Path()));
  form.DestinationField->setText(Text(destination.Path()));
  bool pressed_during_run = false;
  // Queued before the click, so it fires the first time the run handles events, not before the run
  // starts.
  QTimer::singleShot(0, [&] {
    // Kept in a variable and checked after the click: without it the test could pass with the
    // presses made while no command was running.
    pressed_during_run = form.CommandRunning();
    AddHistories(source, {"new.txt"});
    QTest::mouseClick(form.ListButton, Qt::LeftButton);
    QTest::mouseClick(form.ConvertButton, Qt::LeftButton);
  });
  QTest::mouseClick(form.ConvertButton, Qt::LeftButton);
  QVERIFY(pressed_during_run);
  // Two, not three: the run keeps the list it made at its start.
  QCOMPARE(form.FileList->count(), 2);
  QCOMPARE(form.FoundCounter->text(), QStringLiteral("2"));
  QCOMPARE(form.ConvertedCounter->text(), QStringLiteral("2"));
  QCOMPARE(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
  QVERIFY(!form.CommandRunning());
}

// A file name is bytes that need not be valid text. The window shows a readable form, while
// opening the history and naming the output must use the bytes unchanged.
void MainFormTest::namesThatAreNoValidTextStillConvert() {
  TempDir source;
  TempDir destination;
  // In UTF-8, C8 would start a two-byte character, but E2 cannot be its second byte, so the name
  // does not decode.
  const std::string cp1251 = "\xC8\xE2\xE0\xED.txt";  // not UTF-8
  WriteBytes(source / (kHistoryPrefix + cp1251), History("ivan"));
  TForm1 form;
  form.SourceField->setText(Text(source.Path()));
  form.DestinationField->setText(Text(destination.Path()));
  QTest::mouseClick(form.ConvertButton, Qt::LeftButton);
  QCOMPARE(form.FileList->count(), 1);
  // The row's text is decoded for display; FileAt() must still give the original bytes, or the run
  // would look for a file that does not exist.
  QCOMPARE(form.FileAt(0), kHistoryPrefix + cp1251);
  QCOMPARE(ListedNames(form), QStringList{QStringLiteral("D[i]Chat_hist_Иван.txt")});
  // The output keeps the name bytes too; encoding the shown text again would give a different
  // name.
  QCOMPARE(NamesIn(destination.Path()), (std::vector<std::string>{cp1251}));
}

// Resizes the window around the extent of its controls. Scroll bars must appear exactly when a
// dimension is too small, and the controls must keep their places at every size.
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
  const int client_width = kMainWindow.client_width;
  const int client_height = kMainWindow.client_height;
  // One pixel less than the extent is the largest width that must bring up a scroll bar; `lower`
  // is the same for the height.
  const int narrower = kMainWindow.extent_width - 1;
  const int lower = kMainWindow.extent_height - 1;
  // Each case is the client size, then whether the horizontal and the vertical bar show. The
  // narrow and the low case expect one bar only: the room that it takes must not call up the
  // other.
  const Case cases[] = {{{client_width, client_height}, false, false},
                        {{narrower, 400}, true, false},
                        {{700, lower}, false, true},
                        {{500, 200}, true, true},
                        {{1000, 700}, false, false}};
  for (const Case& c : cases) {
    form.resize(c.client);
    // Resizing and the layout that follows take effect through events, so the size and both bars
    // are polled; the plain checks below rely on them having settled.
    QTRY_COMPARE(form.size(), c.client);
    QTRY_COMPARE(scroller->horizontalScrollBar()->isVisible(), c.horizontal);
    QTRY_COMPARE(scroller->verticalScrollBar()->isVisible(), c.vertical);
    QCOMPARE(Misplaced(form), QString());
    // The status bar belongs to the window and not to the scrolled area: it spans the client width
    // and touches the bottom edge at every size.
    QCOMPARE(form.StatusBar->width(), c.client.width());
    QCOMPARE(form.StatusBar->y() + form.StatusBar->height(), c.client.height());
  }
}

// Drag and drop is imitated by sending the events straight to the field. An event only points to
// its mime data, so the data has to outlive it.
void MainFormTest::aDroppedFolderFillsTheField() {
  TempDir folder;
  TForm1 form;
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Text(folder.Path()))});
  // In a real drag a widget that refuses the enter event gets no drop, so acceptance is checked at
  // this step too.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.DestinationField, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.DestinationField, &drop);
  QVERIFY(drop.isAccepted());
  // The path goes in as dropped, without a final "/"; that is added when a command reads the
  // field.
  QCOMPARE(form.DestinationField->text(), Text(folder.Path()));

  WriteBytes(folder / "file.txt", "");
  QMimeData file_mime;
  // A file is no folder. Only the absence of its name in the field is checked, not whether the
  // event was accepted.
  file_mime.setUrls({QUrl::fromLocalFile(Text(folder / "file.txt"))});
  QDropEvent file_drop(QPointF(10, 10), Qt::CopyAction, &file_mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.SourceField, &file_drop);
  QVERIFY(!form.SourceField->text().contains(QStringLiteral("file.txt")));

  // A read-only field, as during a run, takes no folder.
  form.SourceField->setText(QStringLiteral("typed"));
  form.SourceField->setReadOnly(true);
  QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.SourceField, &refused);
  QVERIFY(!refused.isAccepted());
  // Sent although the enter event was refused, so the drop handler has to check for a read-only
  // field by itself.
  QDropEvent read_only_drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.SourceField, &read_only_drop);
  QCOMPARE(form.SourceField->text(), QStringLiteral("typed"));
}

namespace {
// An event handler that throws. Only QEvent::User triggers it, so the other events a QObject
// receives pass through to the base class as usual.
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

// An exception that leaves an event handler must end as a failure report and not end the program.
// The handler runs from the event loop, so no code in this test is in a position to catch it.
void MainFormTest::errorsEscapingAnEventAreReported() {
  Thrower thrower;
  ReportCatcher catcher;
  // Posted, not sent, so that it is delivered by the event loop inside QTRY_COMPARE. The queue
  // takes ownership of the event and deletes it, so it must come from `new`.
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QTRY_COMPARE(catcher.reports.size(), 1);
  QCOMPARE(catcher.reports.front().text, QStringLiteral("I/O error 32."));
}

// Six ways to answer, three outcomes: Enter must equal the merge button, and Escape and closing
// the box must equal cancelling. Each row lists its values in the order of the columns.
void MainFormTest::eachAnswerToTheQuestion_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QByteArray>("own");  // own.txt after the run
  QTest::addColumn<bool>("new_written");
  QTest::addColumn<QString>("status");
  // The expected contents of own.txt: the merge adds only the second message, since the first is
  // already there; replacing drops QIP's own message; cancelling leaves the bytes as they were.
  const QByteArray merged = QByteArray::fromStdString(kQipHello + kQipOwn + kQipHi);
  const QByteArray replaced = QByteArray::fromStdString(kQipHello + kQipHi);
  const QByteArray untouched = QByteArray::fromStdString(kQipHello + kQipOwn);
  // "+1" counts messages added, not messages held: own.txt goes from two to three. new.txt is
  // counted apart, as new.
  const QString merged_status =
      QStringLiteral("Готово: 2 из 2; новых 1, объединено 1 (+1 сообщение)");
  const QString cancelled = QStringLiteral("Отменено: ничего не записано");
  QTest::newRow("Объединить") << QStringLiteral("Объединить") << merged << true << merged_status;
  QTest::newRow("Enter") << QStringLiteral("Enter") << merged << true << merged_status;
  QTest::newRow("Заменить") << QStringLiteral("Заменить") << replaced << true
                            << QStringLiteral("Готово: 2 из 2; новых 1, заменено 1");
  QTest::newRow("Отмена") << QStringLiteral("Отмена") << untouched << false << cancelled;
  QTest::newRow("Escape") << QStringLiteral("Escape") << untouched << false << cancelled;
  QTest::newRow("close") << QStringLiteral("close") << untouched << false << cancelled;
}

// An output holding a message that QIP wrote itself: the question before the run, and what
// each way of answering it does to the files and the status bar.
void MainFormTest::eachAnswerToTheQuestion() {
  // The names fetched must match the columns added in the `_data` slot, types included.
  QFETCH(QString, answer);
  QFETCH(QByteArray, own);
  QFETCH(bool, new_written);
  QFETCH(QString, status);
  TempDir source;
  TempDir destination;
  WriteBytes(source / "D[i]Chat_hist_own.txt", kHistoryOfTwo);
  WriteBytes(source / "D[i]Chat_hist_new.txt", kHistoryOfTwo);
  WriteBytes(destination / "own.txt", kQipHello + kQipOwn);
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  form.SourceField->setText(Text(source.Path()));
  form.DestinationField->setText(Text(destination.Path()));
  form.ConvertButton->setFocus();
  // Must exist before the key press: the box opens within that call, which would not return
  // without an answer.
  QuestionAnswerer answerer(answer);
  QTest::keyClick(form.ConvertButton, Qt::Key_Space);

  QCOMPARE(answerer.questions.size(), 1);
  const ShownQuestion& question = answerer.questions.front();
  QCOMPARE(question.title, QStringLiteral("Ravelin"));
  // The arguments are one file at stake, one message that would be lost and no file that is not a
  // QIP history.
  QCOMPARE(question.text, FromUtf8(ravelin::ui::LossQuestion(1, 1, 0)));
  QCOMPARE(question.icon, QMessageBox::Warning);
  // The captions were sorted when read, so this is alphabetical order and not the order on screen.
  QCOMPARE(question.buttons, QStringList({QStringLiteral("Заменить"), QStringLiteral("Объединить"),
                                          QStringLiteral("Отмена")}));
  QCOMPARE(question.default_button, QStringLiteral("Объединить"));
  QCOMPARE(question.escape_button, QStringLiteral("Отмена"));
  QVERIFY(question.application_modal);

  // The file may hold only what the chosen answer allows, which for cancelling means its old bytes
  // exactly.
  QCOMPARE(QByteArray::fromStdString(ReadBytes(destination / "own.txt")), own);
  if (new_written) {
    QCOMPARE(NamesIn(destination.Path()), (std::vector<std::string>{"new.txt", "own.txt"}));
    QCOMPARE(ReadBytes(destination / "new.txt"), kQipHello + kQipHi);
  } else {
    QCOMPARE(NamesIn(destination.Path()), (std::vector<std::string>{"own.txt"}));
  }
  QCOMPARE(form.StatusPanel->text(), status);
  QCOMPARE(form.ConvertedCounter->text(), new_written ? QStringLiteral("2") : QStringLiteral("0"));
  // Cancelling leaves the bar and the counter at 0, even though the outputs were looked at before
  // the question.
  QCOMPARE(form.ProgressBar->Position(), new_written ? 2 : 0);
  QVERIFY(!form.CommandRunning());
  QTRY_COMPARE(QApplication::focusWidget(), form.ConvertButton);
}

// An earlier conversion of a shorter copy of the history loses nothing when replaced: it is
// replaced without a question, as the original did.
void MainFormTest::nothingToLoseAsksNothing() {
  // The old output holds the first message only, and the history holds that one too, so nothing is
  // at stake and the run goes straight on.
  TempDir source;
  TempDir destination;
  WriteBytes(source / "D[i]Chat_hist_fox.txt", kHistoryOfTwo);
  WriteBytes(destination / "fox.txt", kQipHello);
  TForm1 form;
  form.SourceField->setText(Text(source.Path()));
  form.DestinationField->setText(Text(destination.Path()));
  // Should a question appear after all, cancelling it lets the click return, and the checks then
  // fail; with no answerer the test would hang.
  QuestionAnswerer answerer(QStringLiteral("Отмена"));
  QTest::mouseClick(form.ConvertButton, Qt::LeftButton);
  QCOMPARE(answerer.questions.size(), 0);
  QCOMPARE(ReadBytes(destination / "fox.txt"), kQipHello + kQipHi);
  QCOMPARE(form.StatusPanel->text(), QStringLiteral("Готово: 1 из 1; заменено 1"));
}

// While a run goes on the folder fields take neither typing nor a dropped folder, and the run
// writes where the fields pointed when it began, whatever they show meanwhile; afterwards they
// take typing again.
void MainFormTest::foldersAreReadOnlyDuringARun() {
  // Tries typing, Backspace, a drop and setText() on both fields or one of them in the middle of a
  // run, with a third folder to show whether any output strays.
  TempDir source;
  TempDir destination;
  TempDir elsewhere;
  AddHistories(source, {"a.txt", "b.txt"});
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  form.SourceField->setText(Text(source.Path()));
  form.DestinationField->setText(Text(destination.Path()));
  // The command normalises the fields before the window next takes input, so the final "/" is
  // already there when the watcher looks.
  const QString source_shown = Text(source.Path() + "/");
  const QString destination_shown = Text(destination.Path() + "/");
  bool looked = false;
  QTimer watcher;  // fires where the run lets the window take input
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    // The watcher fires many times; only the first turn inside a run does the work.
    if (looked || !form.CommandRunning()) {
      return;
    }
    // Set before the checks, because a failing QVERIFY leaves the lambda at once and the next turn
    // would otherwise start over.
    looked = true;
    for (TEdit* field : {form.SourceField, form.DestinationField}) {
      QVERIFY(field->isReadOnly());
      field->setFocus();
      QTest::keyClicks(field, QStringLiteral("x"));
      QTest::keyClick(field, Qt::Key_Backspace);
      QMimeData mime;
      mime.setUrls({QUrl::fromLocalFile(Text(elsewhere.Path()))});
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(field, &enter);
      QVERIFY(!enter.isAccepted());
      // The drop follows even though the enter event was refused, to show that the field stays
      // closed at this step as well.
      QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(field, &drop);
    }
    // Neither the typed "x", nor the Backspace, nor the dropped folder may have left a trace.
    QCOMPARE(form.SourceField->text(), source_shown);
    QCOMPARE(form.DestinationField->text(), destination_shown);
    // Set by a program, the field changes; the run does not follow it.
    form.DestinationField->setText(Text(elsewhere.Path() + "/"));
  });
  watcher.start(0);
  QTest::mouseClick(form.ConvertButton, Qt::LeftButton);
  watcher.stop();
  // A check inside the lambda leaves only the lambda, so without this the test could pass with the
  // watcher never having looked.
  QVERIFY(looked);
  QCOMPARE(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
  QCOMPARE(NamesIn(elsewhere.Path()), std::vector<std::string>{});
  QCOMPARE(form.ConvertedCounter->text(), QStringLiteral("2"));

  for (TEdit* field : {form.SourceField, form.DestinationField}) {
    QVERIFY(!field->isReadOnly());
    field->setFocus();
    // Moves the cursor to the end and clears any selection, so the "x" lands after the final "/"
    // and does not replace text.
    field->end(false);
    QTest::keyClicks(field, QStringLiteral("x"));
    QVERIFY(field->text().endsWith(QStringLiteral("/x")));
  }
}

void MainFormTest::wrongFoldersAreReported_data() {
  // Folders by name in a folder of the test: "histories" holds one, "empty" none, "file" is a
  // file and "missing" is not there. `shown` is the folder the report names.
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("source");
  QTest::addColumn<QString>("destination");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  const QString missing_source = QStringLiteral("Откуда: нет такой папки.");
  const QString file_source = QStringLiteral("Откуда: это файл, а не папка.");
  const QString none = QStringLiteral("Откуда: в папке нет историй DiChat (D[i]Chat_hist_*.txt).");
  // Rows about the source name "out", a good folder, as the destination, so the source alone can
  // cause the report.
  QTest::newRow("list, missing source") << "list"
                                        << "missing"
                                        << "out" << missing_source << "missing";
  QTest::newRow("list, source is a file") << "list"
                                          << "file"
                                          << "out" << file_source << "file";
  QTest::newRow("list, no histories") << "list"
                                      << "empty"
                                      << "out" << none << "empty";
  QTest::newRow("convert, missing source") << "convert"
                                           << "missing"
                                           << "out" << missing_source << "missing";
  QTest::newRow("convert, source is a file") << "convert"
                                             << "file"
                                             << "out" << file_source << "file";
  QTest::newRow("convert, no histories") << "convert"
                                         << "empty"
                                         << "out" << none << "empty";
  // Rows about the destination need a source that holds a history, or the source could be what is
  // reported.
  QTest::newRow("convert, missing destination")
      << "convert"
      << "histories"
      << "missing" << QStringLiteral("Куда: нет такой папки.") << "missing";
  QTest::newRow("convert, destination is a file")
      << "convert"
      << "histories"
      << "file" << QStringLiteral("Куда: это файл, а не папка.") << "file";
}

// A wrong folder is told in the failure report, naming it on the next line, before any work:
// the list is left alone (a folder without histories is listed, as empty), nothing is written.
void MainFormTest::wrongFoldersAreReported() {
  QFETCH(QString, button);
  QFETCH(QString, source);
  QFETCH(QString, destination);
  QFETCH(QString, message);
  QFETCH(QString, shown);
  // Everything lies in one base folder, so a single look at its names at the end shows whether the
  // command created anything, the "missing" folder included.
  TempDir base;
  ravelin::test::MakeFolder(base / "histories");
  WriteBytes(base / "histories/D[i]Chat_hist_a.txt", History("a.txt"));
  ravelin::test::MakeFolder(base / "empty");
  ravelin::test::MakeFolder(base / "out");
  WriteBytes(base / "file", "not a folder");
  TForm1 form;
  form.SourceField->setText(Text(base / source.toStdString()));
  form.DestinationField->setText(Text(base / destination.toStdString()));
  // A marker row: it is still there if the command stopped before listing, and gone if the list
  // was rebuilt.
  form.FileList->addItem(QStringLiteral("from before"));
  {
    ReportCatcher catcher;
    QTest::mouseClick(button == QStringLiteral("list") ? form.ListButton : form.ConvertButton,
                      Qt::LeftButton);
    QCOMPARE(catcher.reports.size(), 1);
    // The report names the folder in its normalised form, so even a path to a file ends in "/", as
    // in ".../file/".
    QCOMPARE(
        catcher.reports.front().text,
        message + QStringLiteral("\n") + Text(base / shown.toStdString()) + QStringLiteral("/"));
    QCOMPARE(catcher.reports.front().icon, QMessageBox::Critical);
  }
  // A folder without histories is listed (as empty); any other problem leaves the list alone.
  const bool listed = source == QStringLiteral("empty");
  QCOMPARE(ListedNames(form), listed ? QStringList() : QStringList{QStringLiteral("from before")});
  QCOMPARE(form.FoundCounter->text(), QStringLiteral("0"));
  QCOMPARE(form.ConvertedCounter->text(), QStringLiteral("0"));
  QCOMPARE(NamesIn(base / "out"), std::vector<std::string>{});
  QCOMPARE(NamesIn(base / "empty"), std::vector<std::string>{});
  // "missing" is not among the names: a run must not create a folder that is not there.
  QCOMPARE(NamesIn(base.Path()), (std::vector<std::string>{"empty", "file", "histories", "out"}));
  QCOMPARE(ReadBytes(base / "file"), std::string("not a folder"));
  QVERIFY(!form.CommandRunning());
  QVERIFY(!form.SourceField->isReadOnly() && !form.DestinationField->isReadOnly());
}

// A folder pasted with the quotes a file manager puts around a path, and spaces around it, is
// the folder: the fields show it plain.
void MainFormTest::quotedFoldersWithSpacesWork() {
  // The space inside "with spaces" must survive while the spaces, the tab and the quotes around
  // the path go: `  ".../with spaces" ` becomes `.../with spaces/`.
  TempDir base;
  const std::string source = base / "with spaces";
  const std::string destination = base / "out";
  ravelin::test::MakeFolder(source);
  ravelin::test::MakeFolder(destination);
  WriteBytes(source + "/D[i]Chat_hist_a.txt", History("a.txt"));
  TForm1 form;
  form.SourceField->setText(QStringLiteral("  \"") + Text(source) + QStringLiteral("\" "));
  form.DestinationField->setText(QStringLiteral("\"") + Text(destination) + QStringLiteral("\"\t"));
  ReportCatcher catcher;
  QTest::mouseClick(form.ConvertButton, Qt::LeftButton);
  QCOMPARE(catcher.reports.size(), 0);
  QCOMPARE(form.SourceField->text(), Text(source + "/"));
  QCOMPARE(form.DestinationField->text(), Text(destination + "/"));
  QCOMPARE(NamesIn(destination), std::vector<std::string>{"a.txt"});
  // Reading the output through the plain path shows that the run used the trimmed folder and did
  // not merely display it.
  QCOMPARE(ReadBytes(destination + "/a.txt"), Converted("a.txt"));
}

// Only the button that goes on gives true. Enter here means stopping, unlike in the question
// before a run, where it takes the merge.
void MainFormTest::eachAnswerToAFailureBeforeTheLast_data() {
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("go_on");
  QTest::newRow("Продолжить") << QStringLiteral("Продолжить") << true;
  QTest::newRow("Остановить") << QStringLiteral("Остановить") << false;
  QTest::newRow("Enter") << QStringLiteral("Enter") << false;
  QTest::newRow("Escape") << QStringLiteral("Escape") << false;
  QTest::newRow("close") << QStringLiteral("close") << false;
}

// A file that fails before the last (a folder named like a history cannot be read) is shown in
// a box that offers to go on with the next history or to stop; stopping is the default, and
// shows no failure report after it.
void MainFormTest::eachAnswerToAFailureBeforeTheLast() {
  QFETCH(QString, answer);
  QFETCH(bool, go_on);
  TempDir source;
  TempDir destination;
  // The folder b sorts between a and c, so one history is converted before the failure and one is
  // left to go on to.
  AddHistories(source, {"a.txt", "c.txt"});
  ravelin::test::MakeFolder(source / "D[i]Chat_hist_b.txt");
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  form.SourceField->setText(Text(source.Path()));
  form.DestinationField->setText(Text(destination.Path()));
  form.ConvertButton->setFocus();
  // Waits for the other kind of box. The destination is empty, so no question about existing
  // outputs comes first.
  QuestionAnswerer answerer(answer, QStringLiteral("GoOnQuestion"));
  ReportCatcher catcher;
  QTest::keyClick(form.ConvertButton, Qt::Key_Space);

  QCOMPARE(answerer.questions.size(), 1);
  const ShownQuestion& question = answerer.questions.front();
  QCOMPARE(question.title, QStringLiteral("Ravelin"));
  QCOMPARE(question.text, "File access denied.\n" + Text(source.Path() + "/D[i]Chat_hist_b.txt") +
                              QStringLiteral("\n\nПродолжить со следующей истории или "
                                             "остановить преобразование?"));
  QCOMPARE(question.icon, QMessageBox::Critical);
  QCOMPARE(question.buttons,
           QStringList({QStringLiteral("Остановить"), QStringLiteral("Продолжить")}));
  QCOMPARE(question.default_button, QStringLiteral("Остановить"));
  QCOMPARE(question.escape_button, QStringLiteral("Остановить"));
  QVERIFY(question.application_modal);
  // The failure was already shown in the question, so stopping must not report it a second time.
  QCOMPARE(catcher.reports.size(), 0);

  QCOMPARE(form.FoundCounter->text(), QStringLiteral("3"));
  QCOMPARE(form.ProgressBar->Maximum(), 3);
  if (go_on) {
    QCOMPARE(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "c.txt"}));
    QCOMPARE(ReadBytes(destination / "c.txt"), Converted("c.txt"));
    QCOMPARE(form.ConvertedCounter->text(), QStringLiteral("2"));
    // The bar counts files dealt with, the failed one included, and so reaches 3; the converted
    // counter counts successes and stays at 2.
    QCOMPARE(form.ProgressBar->Position(), 3);
    QCOMPARE(form.StatusPanel->text(), QStringLiteral("Готово: 2 из 3, ошибок: 1; новых 2"));
  } else {
    QCOMPARE(NamesIn(destination.Path()), std::vector<std::string>{"a.txt"});
    QCOMPARE(form.ConvertedCounter->text(), QStringLiteral("1"));
    QCOMPARE(form.ProgressBar->Position(), 1);
    // The file named is the one that failed, the second, while the counter and the bar both stay
    // at the one file done.
    QCOMPARE(form.StatusPanel->text(), QStringLiteral("Остановлено на файле 2 из 3; готово 1"));
  }
  QVERIFY(!form.CommandRunning());
  QVERIFY(!form.SourceField->isReadOnly() && !form.DestinationField->isReadOnly());
  QTRY_COMPARE(QApplication::focusWidget(), form.ConvertButton);
}

// The application object comes first, because widgets and timers need one. qExec returns the
// number of failed tests, so the process ends with 0 only when all pass.
int main(int argc, char** argv) {
  ravelin::app::TApplication app(argc, argv);
  MainFormTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_form_test.moc"
