// The application object: one per process, the last line of defence for the failure report.
#pragma once

#include <QApplication>

namespace ravelin::app {

class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);

  // Delivers an event; an error raised while it is handled is shown in the failure report and
  // never crosses the event loop.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ravelin::app
