// One conversion run through the window's code path, offscreen: the form's controls, its
// failure report, events processed between files. For timing against ravelin-convert.
//
//   window_run SOURCE DESTINATION
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/application.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_run SOURCE DESTINATION\n");
    return 2;
  }
  const QString source = QString::fromLocal8Bit(argv[1]);
  const QString destination = QString::fromLocal8Bit(argv[2]);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  int qt_argc = 1;
  ravelin::app::TApplication application(qt_argc, argv);
  ravelin::ui::TForm1 form;
  form.SourceField->setText(source);
  form.DestinationField->setText(destination);
  form.show();
  // The longest time between two ticks of a timer that wants to run all the time: how long
  // the window went without handling its events.
  QElapsedTimer since_tick;
  qint64 longest_pause = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (form.CommandRunning()) {
      longest_pause = std::max(longest_pause, since_tick.nsecsElapsed());
    }
    since_tick.start();
  });
  QTimer::singleShot(0, [&] {
    QElapsedTimer timer;
    timer.start();
    since_tick.start();
    ticker.start(0);
    form.ConvertButton->click();
    ticker.stop();
    if (qEnvironmentVariableIsSet("RAVELIN_BENCH_VERBOSE")) {
      std::fprintf(stderr, "run: %.1f ms\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    if (qEnvironmentVariableIsSet("RAVELIN_BENCH_PAUSE")) {
      std::printf("%.1f\n", static_cast<double>(longest_pause) / 1e6);
    }
    QCoreApplication::quit();
  });
  application.exec();
  return form.ConvertedCounter->text() == form.FoundCounter->text() ? 0 : 1;
}
