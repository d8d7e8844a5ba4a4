#include "app/application.h"

#include <exception>

#include "ui/app_icon.h"
#include "ui/failure_report.h"

namespace ravelin::app {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromLatin1(ui::kApplicationTitle));
  setApplicationVersion(QStringLiteral("1.0.0.0"));
  setOrganizationName(QStringLiteral("Tamrisk"));
  setDesktopFileName(QStringLiteral("ravelin"));
  setWindowIcon(ui::ApplicationIcon());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ui::ShowFailureReport(std::current_exception());
    return true;
  }
}

}  // namespace ravelin::app
