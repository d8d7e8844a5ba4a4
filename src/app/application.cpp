/*
 * Gives Qt the program's identity and icon, then wraps event delivery so that an exception from a
 * handler ends in a failure report.
 */
#include "app/application.h"

#include <exception>

#include "app/version.h"
#include "ui/app_icon.h"
#include "ui/failure_report.h"

namespace ravelin::app {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromLatin1(ui::kApplicationTitle));
  setApplicationVersion(QString::fromLatin1(kVersion));
  setOrganizationName(QStringLiteral("Tamrisk"));
  setDesktopFileName(QString::fromLatin1(kApplicationId));
  setWindowIcon(ui::ApplicationIcon());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ui::ShowFailureReport(std::current_exception());
    // Counts the event as handled, though its handler may have stopped halfway.
    return true;
  }
}

}  // namespace ravelin::app
