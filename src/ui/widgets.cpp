/*
 * Gives the window's buttons, labels, fields and progress bar the behaviour that the plain Qt
 * widgets lack. Buttons answer Enter, labels shrink to their text, and fields take a dropped
 * folder, which DroppedFolder works out for all three drag handlers. The progress bar keeps the
 * numbers it was given and derives what Qt shows from them after each change.
 */
#include "ui/widgets.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <algorithm>

namespace ravelin::ui {

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setAutoDefault(false);
  setDefault(false);
}

// Enter clicks the button only when pressed without modifiers. Repeats from a held key are
// swallowed, or one long press would click again and again.
void TButton::keyPressEvent(QKeyEvent* event) {
  const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;  // the keypad's Enter too
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      modifiers == Qt::NoModifier) {
    if (!event->isAutoRepeat()) {
      click();
    }
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

// Both edges of the design rectangle are kept because FitToText changes the widget's own geometry,
// and later captions must still line up with the original edge.
TLabel::TLabel(const QString& caption, const QRect& design, Qt::Alignment alignment,
               QWidget* parent)
    : QWidget(parent),
      text_(caption),
      alignment_(alignment),
      left_(design.x()),
      right_(design.x() + design.width()) {
  setGeometry(design);
  FitToText();
}

void TLabel::SetCaption(const QString& caption) {
  if (caption != text_) {
    text_ = caption;
    FitToText();
    update();
  }
}

// Right-aligned text keeps its right edge: a design at x 10 and 100 wide ends at 110, so a caption
// 30 wide moves to x 80.
void TLabel::FitToText() {
  int width = fontMetrics().horizontalAdvance(text_);
  int x = (alignment_ & Qt::AlignRight) ? right_ - width : left_;
  if (x != this->x() || width != this->width()) {
    setGeometry(x, y(), width, height());
  }
}

void TLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), static_cast<int>(alignment_ | Qt::AlignTop), text_);
}

// Returns an empty string unless exactly one local file or folder that exists is dragged; the
// handlers take that as "not ours".
QString DroppedFolder(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
    return {};
  }
  const QUrl& url = data->urls().front();
  if (!url.isLocalFile()) {
    return {};
  }
  // A file stands for its folder: a history dragged from a folder names where histories are.
  const QFileInfo dropped(url.toLocalFile());
  if (dropped.isDir()) {
    return url.toLocalFile();
  }
  return dropped.exists() ? dropped.absolutePath() : QString();
}

void TEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (!isReadOnly() && !DroppedFolder(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
    return;
  }
  QLineEdit::dragEnterEvent(event);
}

// Repeats the test of dragEnterEvent, since Qt asks again while the pointer moves over the field.
void TEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (!isReadOnly() && !DroppedFolder(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
    return;
  }
  QLineEdit::dragMoveEvent(event);
}

void TEdit::dropEvent(QDropEvent* event) {
  // A read-only field takes no folder either: QLineEdit refuses the drop.
  QString folder = isReadOnly() ? QString() : DroppedFolder(event->mimeData());
  if (!folder.isEmpty()) {
    // Replaces the field's whole text, where QLineEdit would insert the drop at the pointer.
    setText(folder);
    event->acceptProposedAction();
    return;
  }
  QLineEdit::dropEvent(event);
}

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  setFocusPolicy(Qt::NoFocus);
  Show();
}

void TProgressBar::SetMaximum(int maximum) {
  maximum_ = maximum;
  Show();
}

void TProgressBar::SetPosition(int position) {
  position_ = position;
  Show();
}

// Works from the stored numbers, so the maximum and the position may come in either order:
// position 5 shows as 0 until a maximum of 10 arrives, then as 5.
void TProgressBar::Show() {
  // Qt animates a range of 0 to 0 as "busy"; an empty bar is shown as 0 of 1 instead.
  int maximum = std::max(maximum_, 0);
  // The range goes first because QProgressBar ignores a value outside its current range.
  setRange(0, maximum == 0 ? 1 : maximum);
  setValue(std::clamp(position_, 0, maximum));
}

}  // namespace ravelin::ui
