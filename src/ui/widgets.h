// The window's controls where a Qt widget behaves otherwise than the program needs.
#pragma once

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

class QMimeData;

namespace ravelin::ui {

// A push button that Enter presses while it has the focus, as Space does. It is never a
// default button, so Enter elsewhere presses nothing.
class TButton : public QPushButton {
  Q_OBJECT
 public:
  TButton(const QString& caption, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A label that sizes itself to its text, keeping its left edge or, when aligned right, its
// right edge where the design put it. It only paints its text: a counter changes after every
// file, and a QLabel would ask its parents to lay themselves out again each time.
class TLabel : public QWidget {
  Q_OBJECT
 public:
  TLabel(const QString& caption, const QRect& design, Qt::Alignment alignment, QWidget* parent);
  void SetCaption(const QString& caption);
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void FitToText();
  QString text_;
  Qt::Alignment alignment_;
  int left_;
  int right_;  // one past the last column
};

// A folder field: a folder dropped from a file manager puts its local path here, a file its
// folder's; not while the field is read-only.
class TEdit : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

// A progress bar whose range 0 to 0 shows an empty bar (Qt would animate a busy bar) and whose
// position may lie outside the range, shown clamped.
class TProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit TProgressBar(QWidget* parent);
  void SetMaximum(int maximum);
  void SetPosition(int position);
  int Maximum() const { return maximum_; }
  int Position() const { return position_; }

 private:
  void Show();
  int maximum_ = 100;
  int position_ = 0;
};

// The local folder that a drop carries (a file's own folder for a file), or an empty text when
// it carries none.
QString DroppedFolder(const QMimeData* data);

}  // namespace ravelin::ui
