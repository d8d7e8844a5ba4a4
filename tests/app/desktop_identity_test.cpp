// The window program as the desktop sees it: the icon drawn in code and the SVG of the icon
// theme show the same picture, and the program names the desktop entry it is installed with.
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>
#include <algorithm>
#include <cstdlib>

#include "app/application.h"
#include "ui/app_icon.h"

namespace {

// How far two pictures of one size are apart: the largest difference of one channel at one
// pixel, and the mean difference of all channels over all pixels.
struct Distance {
  int largest = 0;
  double mean = 0;
};

Distance Compare(const QImage& a, const QImage& b) {
  Distance distance;
  long long sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      for (int d :
           {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)}) {
        distance.largest = std::max(distance.largest, std::abs(d));
        sum += std::abs(d);
      }
    }
  }
  distance.mean = static_cast<double>(sum) / (4.0 * a.width() * a.height());
  return distance;
}

QImage RenderSvg(int size) {
  QSvgRenderer renderer(QStringLiteral(RAVELIN_ICON_SVG));
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (renderer.isValid()) {
    QPainter painter(&image);
    renderer.render(&painter);
  }
  return image;
}

class DesktopIdentityTest : public QObject {
  Q_OBJECT
 private slots:
  void SvgIsTheDrawnIcon_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("48 px, the grid") << 48;
    QTest::newRow("256 px, the largest") << 256;
    QTest::newRow("16 px, the smallest") << 16;
  }

  void SvgIsTheDrawnIcon() {
    QFETCH(int, size);
    QVERIFY2(QSvgRenderer(QStringLiteral(RAVELIN_ICON_SVG)).isValid(), RAVELIN_ICON_SVG);
    const Distance distance = Compare(RenderSvg(size), ravelin::ui::IconImage(size));
    // The two renderers differ by at most 23 at a few anti-aliased edge pixels, 0.1 on the
    // mean; an edge moved by one unit of the grid, a rounder corner or a colour changed by 16
    // goes past these bounds.
    QVERIFY2(distance.mean < 0.5, qPrintable(QString::number(distance.mean)));
    QVERIFY2(distance.largest <= 48, qPrintable(QString::number(distance.largest)));
  }

  void ProgramNamesItsDesktopEntry() {
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(RAVELIN_APP_ID));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(RAVELIN_VERSION));
  }
};

}  // namespace

int main(int argc, char** argv) {
  ravelin::app::TApplication app(argc, argv);
  DesktopIdentityTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "desktop_identity_test.moc"
