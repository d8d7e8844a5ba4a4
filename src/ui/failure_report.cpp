#include "ui/failure_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "ui/command_guard.h"

namespace ravelin::ui {

QString FailureReportText(std::exception_ptr failure) {
  return QString::fromLocal8Bit(FailureText(failure));
}

void ShowFailureReport(std::exception_ptr failure) {
  ShowFailureReport(FailureReportText(failure));
}

void ShowFailureReport(const QString& text) {
  // Once the box is dismissed the window that was active is active again, focus where it was.
  QPointer<QWidget> active = QApplication::activeWindow();
  QPointer<QWidget> focus = QApplication::focusWidget();
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), text,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  if (active) {
    active->activateWindow();
  }
  if (focus) {
    focus->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace ravelin::ui
