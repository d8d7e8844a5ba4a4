// The window's folder pickers, folders dropped during a run, and the folders kept between two
// starts (Qt).
#include <QFileDialog>
#include <QMimeData>
#include <QtTest>
#include <memory>
#include <utility>

#include "app/application.h"
#include "history_folder.h"
#include "support/temp_dir.h"
#include "ui/design.h"
#include "ui/folder_memory.h"
#include "ui/main_form.h"

using ravelin::test::AddHistories;
using ravelin::test::ReadBytes;
using ravelin::test::TempDir;
using ravelin::test::WriteBytes;
using ravelin::ui::Control;
using ravelin::ui::ControlDesign;
using ravelin::ui::DesignOf;
using ravelin::ui::kMainWindow;
using ravelin::ui::TabOrder;
using ravelin::ui::TForm1;

namespace {

QString Text(const std::string& path) {
  return QString::fromStdString(path);
}

// Pass only a picker. FieldOfPicker gives a control such as the list button back unchanged, and
// the unchecked cast would then treat that widget as a QLineEdit.
QLineEdit* FieldOf(const TForm1& form, Control picker) {
  return static_cast<QLineEdit*>(form.WidgetOf(ravelin::ui::FieldOfPicker(picker)));
}

// A folder dropped on a widget as a file manager drops it; whether the drop was taken.
bool Drop(QWidget* target, const QString& path) {
  // The events keep only a pointer to this data, so it has to outlive both of them. sendEvent
  // delivers at once, without an event loop, so the accepted flags are final when it returns.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // Sent even when the enter event was refused, which a real drag would not do, so the drop
  // handler has to refuse by itself. The result is true only when both events were accepted.
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return enter.isAccepted() && drop.isAccepted();
}

// A folder dialog that records what it was asked and answers `answer`.
struct DialogStandIn {
  // An empty answer stands for a cancelled dialog. The answer is read at each call, so a test may
  // change it between two presses.
  explicit DialogStandIn(QString given) : answer(std::move(given)) {}
  QString answer;
  QStringList titles;
  QStringList starts;

  void Serve(TForm1& form) {
    form.ChooseFolder = [this](const QString& title, const QString& start) {
      titles << title;
      starts << start;
      return answer;
    };
  }
};

}  // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared; a
// slot ending in _data fills the table of its namesake instead of running as a test. Q_OBJECT in a
// source file needs the .moc include at the end.
class FolderPickerTest : public QObject {
  Q_OBJECT

 private slots:
  void pickersSitAtTheFieldsEndsAndComeLastInTabOrder();
  void aPickerStartsInTheFieldsFolderAndFillsIt_data();
  void aPickerStartsInTheFieldsFolderAndFillsIt();
  void thePickerOpensTheSystemsFolderDialog();
  void aDroppedFileGivesItsFolder();
  void nothingChangesTheFoldersDuringARun();
  void theFoldersLastUsedFillTheFieldsAtTheNextStart();
};

void FolderPickerTest::pickersSitAtTheFieldsEndsAndComeLastInTabOrder() {
  TForm1 form;
  form.show();
  // Keyboard focus exists only in an active window; without this wait focusWidget() could be null
  // in the Tab steps below.
  QVERIFY(QTest::qWaitForWindowActive(&form));
  const std::vector<const ControlDesign*> order = TabOrder();
  // A failed QCOMPARE returns from the test, so this size check guards the two index accesses
  // after it.
  QCOMPARE(order.size(), std::size_t{7});
  QCOMPARE(order[5]->control, Control::kSourcePicker);
  QCOMPARE(order[6]->control, Control::kDestinationPicker);
  for (Control picker : {Control::kSourcePicker, Control::kDestinationPicker}) {
    QWidget* button = form.WidgetOf(picker);
    const QLineEdit* field = FieldOf(form, picker);
    QCOMPARE(qobject_cast<QPushButton*>(button)->text(), QStringLiteral("…"));
    QVERIFY(button->isVisible() && button->isEnabled());
    // At the field's right end, as high as the field, inside the window.
    QCOMPARE(button->x(), field->x() + field->width());
    QCOMPARE(button->y(), field->y());
    QCOMPARE(button->height(), field->height());
    QCOMPARE(button->x() + button->width(), kMainWindow.extent_width);
    // The button's own position is relative to its parent widget, so it is mapped to the form
    // before being compared with the form's rectangle.
    const QRect shown(button->mapTo(&form, QPoint(0, 0)), button->size());
    QVERIFY(form.rect().contains(shown));
  }
  // The original's controls keep their places: the fields only lost their right ends.
  QCOMPARE(form.SourceField->x(), DesignOf(Control::kSourceField).left);
  // Field and picker together must still reach the old right edge: any width the picker takes has
  // to come off the field.
  QCOMPARE(form.SourceField->x() + form.SourceField->width() +
               form.WidgetOf(Control::kSourcePicker)->width(),
           kMainWindow.extent_width);

  // Tab reaches them after the list button, and wraps round to the list.
  form.ListButton->setFocus();
  QTest::keyClick(form.ListButton, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form.WidgetOf(Control::kSourcePicker));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form.WidgetOf(Control::kDestinationPicker));
  // The destination picker is last in the order of seven, so the next Tab goes back to its first
  // entry, the file list.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), form.FileList);
}

void FolderPickerTest::aPickerStartsInTheFieldsFolderAndFillsIt_data() {
  QTest::addColumn<int>("picker");
  QTest::addColumn<QString>("field");  // its text; "<folder>" stands for an existing folder
  QTest::addColumn<bool>("starts_there");
  QTest::addColumn<bool>("cancelled");
  // The enum travels through the table as an int, a type Qt's meta-type system already knows, and
  // is cast back in the test.
  const int source = static_cast<int>(Control::kSourcePicker);
  const int destination = static_cast<int>(Control::kDestinationPicker);
  QTest::newRow("source, existing folder") << source << "<folder>" << true << false;
  QTest::newRow("destination, existing folder") << destination << "<folder>" << true << false;
  // Spaces and quotes around the path must not keep the dialog from starting in that folder,
  // although the field holds them as typed.
  QTest::newRow("quoted, with spaces") << source << "  \"<folder>\" " << true << false;
  // A folder that does not exist gives the dialog an empty start, just as an empty field does.
  QTest::newRow("missing folder") << destination << "<folder>/missing" << false << false;
  QTest::newRow("empty field") << source << "" << false << false;
  QTest::newRow("cancelled") << destination << "<folder>" << true << true;
}

void FolderPickerTest::aPickerStartsInTheFieldsFolderAndFillsIt() {
  QFETCH(int, picker);
  QFETCH(QString, field);
  QFETCH(bool, starts_there);
  QFETCH(bool, cancelled);
  TempDir folder;
  TempDir chosen;
  TForm1 form;
  const auto control = static_cast<Control>(picker);
  QLineEdit* edit = FieldOf(form, control);
  QLineEdit* other = edit == form.SourceField ? form.DestinationField : form.SourceField;
  // replace() changes the string in place, so it works on a copy of the fetched value. The row
  // with quotes becomes two spaces, the quoted real path and one space.
  const QString typed = QString(field).replace(QStringLiteral("<folder>"), Text(folder.Path()));
  edit->setText(typed);
  other->setText(QStringLiteral("untouched"));
  // The chosen folder is never created on disk, so the field must take the dialog's answer as it
  // is. Its name has a space and Cyrillic letters to show that both come through.
  DialogStandIn dialog{cancelled ? QString() : Text(chosen.Path() + "/Новая папка")};
  dialog.Serve(form);

  QTest::mouseClick(form.WidgetOf(control), Qt::LeftButton);
  // Comparing the whole list also shows that one click asked exactly once.
  QCOMPARE(dialog.starts, QStringList{starts_there ? Text(folder.Path()) : QString()});
  // Only the pointer is passed on, so the title has to end with a NUL.
  QCOMPARE(dialog.titles, QStringList{QString::fromUtf8(ravelin::ui::PickerTitle(control).data())});
  // After a cancel the field keeps what was typed, including quotes and spaces, not the cleaned
  // path that the dialog started from.
  QCOMPARE(edit->text(), cancelled ? typed : dialog.answer);
  QCOMPARE(other->text(), QStringLiteral("untouched"));

  // From the keyboard too: Space and Enter on the focused picker.
  dialog.answer = Text(folder.Path());
  form.WidgetOf(control)->setFocus();
  QTest::keyClick(form.WidgetOf(control), Qt::Key_Return);
  QCOMPARE(edit->text(), Text(folder.Path()));
  // One request came from the click and one from the key. The second is answered with a real
  // folder even in the cancelled row, so the field is filled there too.
  QCOMPARE(dialog.starts.size(), 2);
}

void FolderPickerTest::thePickerOpensTheSystemsFolderDialog() {
  TempDir folder;
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  form.DestinationField->setText(Text(folder.Path()));
  // Read off the dialog once it is open, then cancelled.
  bool seen = false;
  // Starts as a mode other than the expected one, so that the comparison below cannot pass unless
  // the dialog was really read.
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QString directory;
  QTimer watcher;
  // The click below does not return while the modal dialog is open. The timer keeps firing in the
  // dialog's own event loop, reads the dialog there and rejects it, which lets the click return.
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) {
      return;
    }
    seen = true;
    mode = dialog->fileMode();
    directory = dialog->directory().absolutePath();
    dialog->reject();
  });
  watcher.start(5);
  QTest::mouseClick(form.DestinationPicker, Qt::LeftButton);
  watcher.stop();
  QVERIFY(seen);
  QCOMPARE(mode, QFileDialog::Directory);
  // Both sides go through QDir, so a difference in how the same path is written does not count.
  QCOMPARE(directory, QDir(Text(folder.Path())).absolutePath());
  QCOMPARE(form.DestinationField->text(), Text(folder.Path()));  // cancelled: as it was
}

void FolderPickerTest::aDroppedFileGivesItsFolder() {
  TempDir folder;
  WriteBytes(folder / "D[i]Chat_hist_a.txt", "");
  TForm1 form;
  QVERIFY(Drop(form.SourceField, Text(folder / "D[i]Chat_hist_a.txt")));
  QCOMPARE(form.SourceField->text(), Text(folder.Path()));
  // Emptied so that a refused drop can be told from one that put the same folder in again.
  form.SourceField->clear();
  QVERIFY(!Drop(form.SourceField, Text(folder / "missing.txt")));
  QCOMPARE(form.SourceField->text(), QString());
}

void FolderPickerTest::nothingChangesTheFoldersDuringARun() {
  TempDir source;
  TempDir destination;
  TempDir elsewhere;
  AddHistories(source, {"a.txt", "b.txt", "c.txt"});
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  form.SourceField->setText(Text(source.Path()));
  form.DestinationField->setText(Text(destination.Path()));
  DialogStandIn dialog{Text(elsewhere.Path())};
  dialog.Serve(form);

  // What the pickers and the fields allowed while the run took input.
  bool tried = false;
  // Both flags start at the value that fails, so they pass only if the timer code really ran and
  // set them.
  bool pickers_enabled = true;
  bool drops_taken = true;
  QTimer meddler;
  // Fires when the run lets events through, and acts once, at the first moment a command is
  // running. Results go into variables because a failed QVERIFY in here would leave only the
  // lambda, not the test.
  QObject::connect(&meddler, &QTimer::timeout, [&] {
    if (!form.CommandRunning() || tried) {
      return;
    }
    // Set before the clicks, so that a timer event handled during them finds the work already
    // begun.
    tried = true;
    pickers_enabled = form.SourcePicker->isEnabled() || form.DestinationPicker->isEnabled();
    QTest::mouseClick(form.SourcePicker, Qt::LeftButton);
    QTest::mouseClick(form.DestinationPicker, Qt::LeftButton);
    // Goes past the disabled button, so PickFolder itself has to refuse while a command runs.
    form.PickFolder(Control::kSourcePicker);  // even called directly
    drops_taken = Drop(form.SourceField, Text(elsewhere.Path())) ||
                  Drop(form.DestinationField, Text(elsewhere.Path()));
  });
  meddler.start(0);
  // The whole run happens inside this click, so the timer can be stopped and the results checked
  // straight after it.
  QTest::mouseClick(form.ConvertButton, Qt::LeftButton);
  meddler.stop();

  QVERIFY(tried);
  QVERIFY(!pickers_enabled);
  QVERIFY(!drops_taken);
  QVERIFY(dialog.starts.isEmpty());
  // The run adds the closing slash to the folders itself; apart from that the fields hold what was
  // set before it.
  QCOMPARE(form.SourceField->text(), Text(source.Path() + "/"));
  QCOMPARE(form.DestinationField->text(), Text(destination.Path() + "/"));
  QCOMPARE(form.ConvertedCounter->text(), QStringLiteral("3"));
  // Once it is over, both work again.
  QVERIFY(form.SourcePicker->isEnabled() && form.DestinationPicker->isEnabled());
  QTest::mouseClick(form.SourcePicker, Qt::LeftButton);
  QCOMPARE(form.SourceField->text(), Text(elsewhere.Path()));
  QVERIFY(Drop(form.DestinationField, Text(elsewhere.Path())));
  QCOMPARE(form.DestinationField->text(), Text(elsewhere.Path()));
}

void FolderPickerTest::theFoldersLastUsedFillTheFieldsAtTheNextStart() {
  TempDir config;
  TempDir source;
  AddHistories(source, {"a.txt"});
  // Must be set before SystemFolderMemory is called. The folder it names does not exist yet, so
  // remembering has to create it, Cyrillic name included.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config / "конфиг"));
  // The backslash is there for the escaping: it is one character in the field and two in the
  // stored file. The folder is never created, since listing needs only the source.
  const std::string destination = source / "выход\\с обратной чертой";
  {
    // The very first start: nothing kept, nothing written until a command starts.
    std::unique_ptr<ravelin::ui::FolderMemory> memory = ravelin::ui::SystemFolderMemory();
    // The form gets a plain pointer while the unique_ptr keeps ownership. Declared first, the
    // memory is destroyed after the form that uses it.
    TForm1 form(nullptr, memory.get());
    QCOMPARE(form.SourceField->text(), QString());
    QCOMPARE(form.DestinationField->text(), QString());
    QVERIFY(!ravelin::test::Exists(config / "конфиг/ravelin/folders"));
    form.SourceField->setText(Text(source.Path()));
    form.DestinationField->setText(Text(destination));
    // Listing counts as a command, so it stores the folders even though nothing is converted.
    QTest::mouseClick(form.ListButton, Qt::LeftButton);
    QCOMPARE(form.FoundCounter->text(), QStringLiteral("1"));
  }
  QCOMPARE(ReadBytes(config / "конфиг/ravelin/folders"), "source=" + source.Path() +
                                                             "\ndestination=" + source.Path() +
                                                             "/выход\\\\с обратной чертой\n");
  {
    std::unique_ptr<ravelin::ui::FolderMemory> memory = ravelin::ui::SystemFolderMemory();
    TForm1 form(nullptr, memory.get());
    QCOMPARE(form.SourceField->text(), Text(source.Path()));
    QCOMPARE(form.DestinationField->text(), Text(destination));
    // A command started with other folders keeps those.
    form.DestinationField->setText(QStringLiteral("  "));
    // Stores two spaces as the destination. The next start must show them unchanged, neither
    // trimmed nor replaced by the earlier folder.
    QTest::mouseClick(form.ListButton, Qt::LeftButton);
  }
  {
    std::unique_ptr<ravelin::ui::FolderMemory> memory = ravelin::ui::SystemFolderMemory();
    TForm1 form(nullptr, memory.get());
    // As they were when the command started, before the listing normalised them.
    QCOMPARE(form.SourceField->text(), Text(source.Path()));
    QCOMPARE(form.DestinationField->text(), QStringLiteral("  "));
  }
  // After two rounds of writing only the file itself is left, with no temporary one beside it.
  QCOMPARE(ravelin::test::NamesIn(config / "конфиг/ravelin"), std::vector<std::string>{"folders"});
  qunsetenv("XDG_CONFIG_HOME");
}

// The application object has to exist before any widget is made. qExec returns 0 when every test
// passed, and that becomes the exit code.
int main(int argc, char** argv) {
  ravelin::app::TApplication app(argc, argv);
  FolderPickerTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "folder_picker_test.moc"
