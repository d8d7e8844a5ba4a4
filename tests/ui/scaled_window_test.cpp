// The Qt window at a display scale above 100 %: Qt scales the design's pixels itself, the
// window's size and the page's together, so that every control shows whole without a scroll
// bar. CTest runs this once for each of QT_SCALE_FACTOR 1.25, 1.5 and 2.
#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <cstdlib>
#include <vector>

#include "app/application.h"
#include "design_places.h"
#include "ui/design.h"
#include "ui/main_form.h"
#include "ui/widgets.h"

using ravelin::ui::ControlDesign;
using ravelin::ui::ControlKind;
using ravelin::ui::kControls;
using ravelin::ui::kMainWindow;
using ravelin::ui::TForm1;

namespace {

class ScaledWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void opensWholeAtTheScale();
};

QString Describe(const QRect& r) {
  return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void ScaledWindowTest::opensWholeAtTheScale() {
  const char* factor = std::getenv("QT_SCALE_FACTOR");
  QVERIFY2(factor != nullptr, "CTest sets QT_SCALE_FACTOR");
  const double scale = std::atof(factor);

  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.devicePixelRatio(), scale);
  // The design's size in its own pixels, which are `scale` pixels of the screen each.
  QCOMPARE(form.size(), QSize(kMainWindow.client_width, kMainWindow.client_height));

  auto* scroller = qobject_cast<QScrollArea*>(form.centralWidget());
  QVERIFY(scroller != nullptr);
  QVERIFY(!scroller->horizontalScrollBar()->isVisible());
  QVERIFY(!scroller->verticalScrollBar()->isVisible());
  const QRect visible = scroller->viewport()->rect();
  QVERIFY(visible.width() >= scroller->widget()->width());
  QVERIFY(visible.height() >= scroller->widget()->height());

  // Every control inside what the scroller shows, above the status bar, none over another,
  // but where the design has them overlap, where the design puts them, and a button's caption
  // narrower than the button.
  QCOMPARE(QString::fromStdString(ravelin::test::Misplaced([&form](const ControlDesign& design) {
             const QWidget* widget = form.WidgetOf(design.control);
             const auto* button = qobject_cast<const QAbstractButton*>(widget);
             const auto* label = qobject_cast<const ravelin::ui::TLabel*>(widget);
             const QString text = button ? button->text() : label ? label->text() : QString();
             return ravelin::test::ShownControl{widget->x(), widget->y(), widget->width(),
                                                widget->height(),
                                                widget->fontMetrics().horizontalAdvance(text)};
           })),
           QString());
  std::vector<QRect> places;
  for (const ControlDesign& design : kControls) {
    const QWidget* widget = form.WidgetOf(design.control);
    const QRect place(widget->mapTo(scroller->viewport(), QPoint(0, 0)), widget->size());
    const QString name = QString::fromUtf8(design.original_name.data(),
                                           static_cast<qsizetype>(design.original_name.size()));
    QVERIFY2(widget->isVisible(), qPrintable(name));
    QVERIFY2(visible.contains(place),
             qPrintable(name + " " + Describe(place) + " outside " + Describe(visible)));
    const QRect in_window(widget->mapTo(&form, QPoint(0, 0)), widget->size());
    QVERIFY2(in_window.bottom() < form.StatusBar->y(), qPrintable(name + " under the status bar"));
    for (std::size_t i = 0; i < places.size(); ++i) {
      QVERIFY2(!place.intersects(places[i]) || ravelin::test::OverlapInDesign(design, kControls[i]),
               qPrintable(name + " over " + QString::fromUtf8(kControls[i].original_name.data())));
    }
    places.push_back(place);
    if (design.kind == ControlKind::kButton) {
      const auto* button = qobject_cast<const QAbstractButton*>(widget);
      QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
               qPrintable(name));
    }
  }
  QCOMPARE(form.StatusBar->y() + form.StatusBar->height(), form.height());
  QCOMPARE(form.StatusBar->width(), form.width());
}

}  // namespace

int main(int argc, char** argv) {
  ravelin::app::TApplication app(argc, argv);
  ScaledWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "scaled_window_test.moc"
