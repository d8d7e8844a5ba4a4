// The window's code path, for timing against ravelin-convert and for how it feels: the form's
// controls, its failure report, events handled between files, on a real (virtual) display or
// offscreen.
//
//   window_run run SOURCE DESTINATION    the time from the press to the run's end, in ms
//   window_run pause SOURCE DESTINATION  the longest time the window went without its events
//   window_run list SOURCE               the time from the press of the listing button until
//                                        the list is filled and the window repainted, in ms
//   window_run start                     the time from the program's start to its first paint,
//                                        and its parts (RAVELIN_BENCH_START: the start as
//                                        nanoseconds of the real-time clock)
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/application.h"
#include "ui/main_form.h"

namespace {

double NowMs() {
  using namespace std::chrono;
  return static_cast<double>(
             duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count()) /
         1e6;
}

// Quits the event loop at the form's first paint, noting when that was.
class FirstPaint : public QObject {
 public:
  double at = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && at == 0) {
      at = NowMs();
      QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    }
    return QObject::eventFilter(watched, event);
  }
};

int Usage() {
  std::fprintf(stderr,
               "usage: window_run run|pause SOURCE DESTINATION | window_run list SOURCE | "
               "window_run start\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const double entered = NowMs();
  const char* start = std::getenv("RAVELIN_BENCH_START");
  const double started = start != nullptr ? std::atof(start) / 1e6 : entered;
  if (argc < 2) {
    return Usage();
  }
  const std::string mode = argv[1];
  const int arguments = mode == "start" ? 2 : mode == "list" ? 3 : 4;
  if (argc != arguments ||
      (mode != "start" && mode != "run" && mode != "pause" && mode != "list")) {
    return Usage();
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  int qt_argc = 1;
  ravelin::app::TApplication application(qt_argc, argv);
  const double application_made = NowMs();
  ravelin::ui::TForm1 form;
  const double form_made = NowMs();

  if (mode == "start") {
    FirstPaint first_paint;
    form.installEventFilter(&first_paint);
    form.show();
    application.exec();
    std::printf("%.1f %.1f %.1f %.1f %.1f\n", first_paint.at - started, entered - started,
                application_made - entered, form_made - application_made,
                first_paint.at - form_made);
    return 0;
  }

  form.SourceField->setText(QString::fromLocal8Bit(argv[2]));
  form.DestinationField->setText(mode == "list" ? QString() : QString::fromLocal8Bit(argv[3]));
  form.show();
  if (mode == "list") {
    QTimer::singleShot(0, [&] {
      QElapsedTimer timer;
      timer.start();
      form.ListButton->click();
      form.repaint();  // the list drawn as the user sees it
      std::printf("%.1f\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
      QCoreApplication::quit();
    });
    application.exec();
    return form.FoundCounter->text() != "0" ? 0 : 1;
  }
  // The longest time between two ticks of a timer that wants to run all the time: how long
  // the window went without handling its events. Only when asked: the ticks cost time.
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
    if (mode == "pause") {
      since_tick.start();
      ticker.start(0);
    }
    form.ConvertButton->click();  // returns once the run is over and the window repainted
    const double run_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    ticker.stop();
    std::printf("%.1f\n", mode == "run" ? run_ms : static_cast<double>(longest_pause) / 1e6);
    QCoreApplication::quit();
  });
  application.exec();
  return form.ConvertedCounter->text() == form.FoundCounter->text() ? 0 : 1;
}
