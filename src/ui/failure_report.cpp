#include "ui/failure_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "common/errors.h"

namespace ravelin::ui {

void ShowFailureReport(std::exception_ptr failure) {
  ShowFailureReport(FailureText(failure));
}

void ShowFailureReport(const std::string& text) {
  // Once the box is dismissed the window that was active is active again, focus where it was.
  QPointer<QWidget> active = QApplication::activeWindow();
  QPointer<QWidget> focus = QApplication::focusWidget();
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle),
                  QString::fromLocal8Bit(text), QMessageBox::Ok, QApplication::activeWindow());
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
