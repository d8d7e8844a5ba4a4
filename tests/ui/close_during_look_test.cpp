// Closing the window while a run looks at the outputs that exist ends the command before
// anything is written, with no question asked; then the program ends with 0. A program of its
// own, since it runs the application's event loop to its end.
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "app/application.h"
#include "history_folder.h"
#include "support/temp_dir.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
  ravelin::app::TApplication app(argc, argv);
  ravelin::test::TempDir source;
  ravelin::test::TempDir destination;
  // The large history's output is no QIP history: a look that went to its end would ask.
  ravelin::test::AddHistories(source, {"a.txt"});
  ravelin::test::WriteBytes(source / "D[i]Chat_hist_big.txt", ravelin::test::LongHistory(64 << 20));
  ravelin::test::WriteBytes(destination / "big.txt", "notes\r\n");
  ravelin::ui::TForm1 form;
  form.SourceField->setText(QString::fromStdString(source.Path()));
  form.DestinationField->setText(QString::fromStdString(destination.Path()));
  form.show();

  bool closed_during_command = false;
  bool visible_after_close = false;
  int questions = 0;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {  // fires the first time the look takes input
      closed_during_command = form.CommandRunning();
      form.close();
      visible_after_close = form.isVisible();
    });
    QTest::mouseClick(form.ConvertButton, Qt::LeftButton);
  });
  QTimer asked;  // a question would block the run: it is counted and cancelled
  QObject::connect(&asked, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ++questions;
      box->reject();
    }
  });
  asked.start(5);
  QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });  // never hang the suite
  int code = QApplication::exec();

  int passed = 0;
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    (ok ? passed : failures) += 1;
  };
  check(code == 0, "the event loop ended with 0");
  check(closed_during_command, "the close request came during the command");
  check(visible_after_close, "the window stayed on the screen");
  check(questions == 0, "nothing was asked");
  check(ravelin::test::NamesIn(destination.Path()) == std::vector<std::string>{"big.txt"},
        "no output was written");
  check(ravelin::test::ReadBytes(destination / "big.txt") == "notes\r\n",
        "the existing output is as it was");
  check(form.ConvertedCounter->text() == QStringLiteral("0"), "no file counts as converted");
  check(form.StatusPanel->text() == QStringLiteral("Закрыто до начала: ничего не записано"),
        "the status bar says nothing was written");
  std::printf("%d passed, %d failed\n", passed, failures);
  return failures == 0 ? 0 : 1;
}
