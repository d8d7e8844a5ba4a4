/*
 * Paints the icon as vector shapes on a transparent image, separately for each listed size, and
 * collects the results in one QIcon.
 */
#include "ui/app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ravelin::ui {

QImage IconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // At size 16 a unit is a third of a pixel, at 96 two pixels; the gradient scales along with the
  // shapes.
  painter.scale(size / 48.0, size / 48.0);  // drawn on a 48-unit grid

  QLinearGradient tile(0, 0, 0, 48);
  tile.setColorAt(0, QColor(0x2f, 0x6f, 0xbf));
  tile.setColorAt(1, QColor(0x1b, 0x45, 0x80));
  // Stays in force for the later shapes, so none gets an outline.
  painter.setPen(Qt::NoPen);
  painter.setBrush(tile);
  painter.drawRoundedRect(QRectF(1, 1, 46, 46), 9, 9);

  QPainterPath ravelin;
  ravelin.moveTo(9, 11);
  ravelin.lineTo(28, 11);
  ravelin.lineTo(41, 24);
  ravelin.lineTo(28, 37);
  ravelin.lineTo(9, 37);
  ravelin.closeSubpath();
  painter.setBrush(Qt::white);
  painter.drawPath(ravelin);

  painter.setBrush(QColor(0x1b, 0x45, 0x80));
  // The bars span 18 to 30, centred on the tip's height of 24.
  painter.drawRoundedRect(QRectF(14, 18, 15, 4), 2, 2);
  painter.drawRoundedRect(QRectF(14, 26, 10, 4), 2, 2);
  return image;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : kIconSizes) {
    icon.addPixmap(QPixmap::fromImage(IconImage(size)));
  }
  return icon;
}

}  // namespace ravelin::ui
