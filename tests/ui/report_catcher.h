// Dismisses the failure reports that a test provokes, keeping what they showed.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace ravelin::ui::test {

struct ShownReport {
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int button_count = 0;
  bool application_modal = false;
};

// While it lives, every failure report that opens is read and closed with its OK button. The
// window's questions, which have no OK button, are left to be answered.
class ReportCatcher {
 public:
  ReportCatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible() || box->button(QMessageBox::Ok) == nullptr) {
        return;
      }
      ShownReport report;
      report.text = box->text();
      report.title = box->windowTitle();
      report.icon = box->icon();
      report.button_count = static_cast<int>(box->buttons().size());
      report.application_modal = box->windowModality() == Qt::ApplicationModal;
      reports.push_back(report);
      box->button(QMessageBox::Ok)->click();
    });
    timer_.start(5);
  }

  QList<ShownReport> reports;

 private:
  QTimer timer_;
};

}  // namespace ravelin::ui::test
