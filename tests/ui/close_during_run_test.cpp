// Closing the window during a run lets the run finish every file, the status bar saying so
// meanwhile; then the program ends with 0.
// A program of its own, since it runs the application's event loop to its end.
#include <QTimer>
#include <QtTest>

#include "app/application.h"
#include "history_folder.h"
#include "support/temp_dir.h"
#include "ui/main_form.h"
#include "ui/run_texts.h"

int main(int argc, char** argv) {
  ravelin::app::TApplication app(argc, argv);
  ravelin::test::TempDir source;
  ravelin::test::TempDir destination;
  ravelin::test::AddHistories(source, {"a.txt", "b.txt", "c.txt"}, "\r\n");
  ravelin::ui::TForm1 form;
  form.SourceField->setText(QString::fromStdString(source.Path()));
  form.DestinationField->setText(QString::fromStdString(destination.Path()));
  form.show();

  bool closed_during_run = false;
  bool visible_after_close = false;
  QString status_after_close;
  QString converted_when_run_ended;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {  // fires between the first and the second file
      closed_during_run = form.CommandRunning();
      form.close();
      visible_after_close = form.isVisible();
      status_after_close = form.StatusPanel->text();
    });
    QTest::mouseClick(form.ConvertButton, Qt::LeftButton);
    converted_when_run_ended = form.ConvertedCounter->text();
  });
  QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });  // never hang the suite
  int code = QApplication::exec();

  int passed = 0;
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    (ok ? passed : failures) += 1;
  };
  check(code == 0, "the event loop ended with 0");
  check(closed_during_run, "the close request came during the run");
  check(visible_after_close, "the window stayed on the screen");
  const std::string_view closing = ravelin::ui::kClosingAfterRun;
  check(status_after_close ==
            QString::fromUtf8(closing.data(), static_cast<qsizetype>(closing.size())),
        "the status bar said the window closes when the run ends");
  check(converted_when_run_ended == QStringLiteral("3"), "the run finished all its files");
  check(ravelin::test::NamesIn(destination.Path()).size() == 3, "every file was written");
  std::printf("%d passed, %d failed\n", passed, failures);
  return failures == 0 ? 0 : 1;
}
