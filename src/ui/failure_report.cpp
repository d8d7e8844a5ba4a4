#include "ui/failure_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <new>

#include "textio/errors.h"

namespace ravelin::ui {

QString FailureReportText(std::exception_ptr failure) {
  std::string message;
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    message = e.Message();
  } catch (const std::bad_alloc&) {
    message = "Out of memory";
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown error";
  }
  return QString::fromLocal8Bit(WithFullStop(std::move(message)));
}

void ShowFailureReport(std::exception_ptr failure) {
  // Once the box is dismissed the window that was active is active again, focus where it was.
  QPointer<QWidget> active = QApplication::activeWindow();
  QPointer<QWidget> focus = QApplication::focusWidget();
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle),
                  FailureReportText(failure), QMessageBox::Ok, QApplication::activeWindow());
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
