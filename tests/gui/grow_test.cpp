// The main window beyond its described size: it grows with the preview following, the
// guide lines frame the result as it is shown, Space compares with the source, and the
// full-size view of a result larger than the screen fits it with 1:1 and panning.
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/gui/controls/lock_control.h"
#include "app/gui/full_size_dialog.h"
#include "app/gui/information_strip.h"
#include "app/gui/main_window.h"
#include "app/gui/previews/full_size_view.h"
#include "app/gui/previews/main_preview.h"
#include "app/job_settings.h"
#include "tests/gui/gui_fixture.h"

using velmora::gui::MainWindow;
using velmora::gui::previews::MainPreview;
namespace app = velmora::app;
namespace gui = velmora::gui;
namespace vt = velmora::testing;

namespace {

QString Landscape() { return vt::kFixtures + "/landscape.png"; }

template <typename T>
T* Control(MainWindow& window, int id) {
  return window.findChild<T*>(QString::number(id));
}

void TypeInto(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// Sets the target with the proportion lock off, Smart-Cropping on, so the result is
// exactly the target.
void SetExactTarget(MainWindow& window, int width, int height) {
  auto* lock = Control<gui::controls::LockControl>(window, gui::kIdLock);
  if (lock->IsLocked()) QTest::mouseClick(lock, Qt::LeftButton, {}, lock->rect().center());
  auto* smart = Control<QCheckBox>(window, gui::kIdSmartCropping);
  if (!smart->isChecked()) QTest::mouseClick(smart, Qt::LeftButton);
  TypeInto(Control<QLineEdit>(window, gui::kIdWidth), QString::number(width));
  TypeInto(Control<QLineEdit>(window, gui::kIdHeight), QString::number(height));
}

// Where the shown picture lies in the preview (it is drawn centred).
QRect ShownPlace(const MainPreview* preview) {
  const QSize shown = preview->RenderedSize();
  return QRect(QPoint(preview->width() / 2 - shown.width() / 2,
                      preview->height() / 2 - shown.height() / 2),
               shown);
}

// The guide lines as drawn: two pixels outside the hit box's inner edges.
QRect GuideLines(const MainPreview* preview) {
  const QRect box = preview->TargetBox();  // left - 3 ... right + 2
  return QRect(QPoint(box.left() + 1, box.top() + 1), QPoint(box.right(), box.bottom()));
}

}  // namespace

class GrowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { vt::StartStagedProgram(); }
  void init() { vt::ResetJob(); }

  // The described size is the least; growing moves the growth into the preview and
  // the strip, the column keeps its width at the right edge, the buttons under the
  // preview keep their places against it, and the preview renders what saving writes.
  void GrowingTheWindowGrowsThePreview() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // 405 x 377 dialog units.
    const QSize described = window.minimumSize();
    QVERIFY(std::abs(described.width() - 608) <= 1 && std::abs(described.height() - 613) <= 1);
    QCOMPARE(window.size(), described);
    QCOMPARE(window.Preview()->geometry(), QRect(QPoint(30, 111), QPoint(400, 384)));
    window.OpenFile(Landscape());
    SetExactTarget(window, 700, 500);
    QVERIFY(window.Preview()->IsReduced());

    auto* format = Control<QWidget>(window, gui::kIdFormatList);
    auto* open = Control<QWidget>(window, gui::kIdOpen);
    const QRect formatBefore = format->geometry();
    const QPoint openBelowPreview = open->geometry().topLeft() -
                                    window.Preview()->geometry().bottomLeft();
    // A little larger, still reduced: the fit after the resize is what a render gives.
    window.resize(700, 700);
    QTRY_COMPARE(window.Preview()->size(), QSize(371, 274) + (QSize(700, 700) - described));
    QTRY_VERIFY(window.Preview()->RenderedSize().height() > 254);
    const QImage refitted = window.Preview()->Rendered();
    window.Preview()->Render();
    QVERIFY(window.Preview()->Rendered() == refitted);

    window.resize(1100, 900);
    const QSize growth = QSize(1100, 900) - described;
    QTRY_COMPARE(window.Preview()->size(), QSize(371, 274) + growth);
    QCOMPARE(window.Strip()->width(), 374 + growth.width());
    QCOMPARE(window.Strip()->geometry().top() - window.Preview()->geometry().bottom(), 12);
    QCOMPARE(format->geometry(), formatBefore.translated(growth.width(), 0));
    QCOMPARE(open->geometry().topLeft() - window.Preview()->geometry().bottomLeft(),
             openBelowPreview);
    QVERIFY(!window.FullSizeButton()->geometry().intersects(window.Preview()->geometry()));

    // 700 x 500 fits the grown preview: shown as saved, pixel for pixel.
    QTRY_VERIFY(!window.Preview()->IsReduced());
    QCOMPARE(window.Preview()->RenderedSize(), QSize(700, 500));
    QVERIFY(!window.FullSizeButton()->isVisible());
    QTemporaryDir folder;
    const QString saved = folder.filePath("out.png");
    QVERIFY(window.SaveTo(saved));
    QVERIFY(QImage(saved).convertToFormat(QImage::Format_RGB32) ==
            window.Preview()->Rendered().convertToFormat(QImage::Format_RGB32));

    // Smaller than described is refused; back at the described size, as described.
    window.resize(500, 500);
    QCOMPARE(window.size(), described);
    QTRY_VERIFY(window.Preview()->IsReduced());
    QCOMPARE(window.Preview()->size(), QSize(371, 274));
    QCOMPARE(format->geometry(), formatBefore);
  }

  // At 500 x 100 the lines frame the reduced picture, not the target's pixels; at a
  // target larger than the preview on both sides they stay on the preview and drag.
  void GuideLinesFrameTheShownResult_data() {
    QTest::addColumn<QSize>("target");
    QTest::newRow("500 x 100") << QSize(500, 100);
    QTest::newRow("larger than the preview") << QSize(1500, 1000);
    QTest::newRow("fits: pixel for pixel") << QSize(200, 150);
  }
  void GuideLinesFrameTheShownResult() {
    QFETCH(QSize, target);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(Landscape());
    SetExactTarget(window, target.width(), target.height());
    MainPreview* preview = window.Preview();
    const QRect shown = ShownPlace(preview);
    const QRect lines = GuideLines(preview);
    // Two pixels out from the picture on every side.
    QCOMPARE(lines.left(), shown.left() - 2);
    QCOMPARE(lines.top(), shown.top() - 2);
    QVERIFY2(std::abs(lines.right() - (shown.right() + 3)) <= 1, qPrintable(QString::number(lines.right())));
    QVERIFY(std::abs(lines.bottom() - (shown.bottom() + 3)) <= 1);
    QVERIFY(preview->rect().contains(lines));
    if (target == QSize(200, 150)) {
      QCOMPARE(preview->ShownScaleX(), 1.0);
      return;
    }

    // Dragging the right line 30 shown pixels inwards takes 30 / scale target pixels.
    const int cy = preview->height() / 2;
    const QPoint onRight(lines.right(), cy);
    QCOMPARE(preview->HitTest(onRight), int(MainPreview::kHitRight));
    const double scale = preview->ShownScaleX();
    QVERIFY(scale < 1.0);
    QTest::mousePress(preview, Qt::LeftButton, {}, onRight);
    QTest::mouseMove(preview, onRight - QPoint(30, 0));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, onRight - QPoint(30, 0));
    const int expected = target.width() - 2 * qRound(30 / scale);
    // A shown pixel is 1 / scale target pixels: the grab's rounding may cost one.
    QVERIFY2(std::abs(app::GetTargetSize()->width - expected) <= 2 / scale + 1,
             qPrintable(QString::number(app::GetTargetSize()->width)));
    QCOMPARE(app::GetTargetSize()->height, target.height());  // the lock is off
  }

  // Space held over the preview, or the compare button held, shows the source fitted
  // as the result is; letting go shows the result again.
  void SpaceComparesWithTheSource() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(Landscape());
    SetExactTarget(window, 100, 100);  // a square crop of the 4:3 picture
    MainPreview* preview = window.Preview();
    const QImage result = preview->Shown();
    QCOMPARE(result.size(), QSize(100, 100));

    preview->setFocus();
    QTest::keyPress(preview, Qt::Key_Space);
    QVERIFY(preview->IsComparing());
    QCOMPARE(preview->Shown().size(), QSize(100, 75));  // the whole picture, fitted
    const QImage source = QImage(Landscape()).scaled(100, 75, Qt::IgnoreAspectRatio,
                                                     Qt::SmoothTransformation);
    const QColor expected = source.pixelColor(50, 37);
    const QColor seen = preview->Shown().pixelColor(50, 37);
    QVERIFY(std::abs(expected.red() - seen.red()) < 24 &&
            std::abs(expected.green() - seen.green()) < 24);
    QTest::keyRelease(preview, Qt::Key_Space);
    QVERIFY(!preview->IsComparing());
    QVERIFY(preview->Shown() == result);

    QPushButton* compare = window.CompareButton();
    QVERIFY(compare->isEnabled());
    QTest::mousePress(compare, Qt::LeftButton);
    QVERIFY(preview->IsComparing());
    QTest::mouseRelease(compare, Qt::LeftButton);
    QVERIFY(!preview->IsComparing());
  }

  // Tab reaches the padlock and the bare check boxes, and each shows that it has the
  // focus; Space turns the padlock.
  void FocusIsMarkedOnTheBareControls() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    for (int id : {gui::kIdLock, gui::kIdResize, gui::kIdWidthBinds, gui::kIdHeightBinds}) {
      QWidget* control = Control<QWidget>(window, id);
      QVERIFY(control->focusPolicy() & Qt::TabFocus);
      control->clearFocus();
      const QImage plain = control->grab().toImage();
      control->setFocus(Qt::TabFocusReason);
      QTRY_VERIFY(control->hasFocus());
      const QImage marked = control->grab().toImage();
      QVERIFY2(plain != marked, qPrintable(QString::number(id)));
      // The mark runs round the edge: much of the left column changes.
      int changed = 0;
      for (int y = 0; y < marked.height(); ++y) changed += marked.pixel(0, y) != plain.pixel(0, y);
      QVERIFY2(changed >= marked.height() / 3, qPrintable(QString::number(changed)));
    }
    auto* lock = Control<gui::controls::LockControl>(window, gui::kIdLock);
    lock->setFocus();
    QTest::keyClick(lock, Qt::Key_Space);
    QVERIFY(!lock->IsLocked());
    QVERIFY(!window.ProportionLock());
  }

  // A result larger than the screen's free area opens fitted to it; 1 shows it pixel
  // for pixel with scroll bars, dragging pans, 0 fits it again; Ctrl with the wheel
  // does the same; a click that does not pan closes the view.
  void FullSizeViewOfALargeResult() {
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    app::GetTargetSize()->width = free.width() + 400;
    app::GetTargetSize()->height = free.height() + 300;
    MainWindow window;
    window.OpenFile(Landscape());
    app::GetTargetSize()->width = free.width() + 400;
    app::GetTargetSize()->height = free.height() + 300;
    bool checked = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<gui::FullSizeDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      gui::previews::FullSizeView* view = dialog->View();
      QVERIFY(free.contains(dialog->geometry()));
      QVERIFY(view->IsFitted());
      QVERIFY(view->ShownScale() < 1.0);
      QVERIFY(!view->HorizontalBar()->isVisible());

      QTest::keyClick(view, Qt::Key_1);
      QVERIFY(!view->IsFitted());
      QCOMPARE(view->ShownScale(), 1.0);
      QVERIFY(view->HorizontalBar()->isVisible() && view->VerticalBar()->isVisible());
      const QPoint before = view->ScrollPosition();
      const QPoint from = view->rect().center();
      QTest::mousePress(view, Qt::LeftButton, {}, from);
      QTest::mouseMove(view, from + QPoint(-40, -30));
      QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(-40, -30));
      QCOMPARE(view->ScrollPosition(), before + QPoint(40, 30));
      QVERIFY(dialog->isVisible());  // a pan is not a click

      QTest::keyClick(view, Qt::Key_0);
      QVERIFY(view->IsFitted());
      const auto ctrlWheel = [view](int delta) {
        QWheelEvent wheel(QPointF(view->rect().center()), view->mapToGlobal(QPointF(view->rect().center())),
                          QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
      };
      ctrlWheel(120);
      QVERIFY(!view->IsFitted());
      ctrlWheel(-120);
      QVERIFY(view->IsFitted());
      checked = true;
      QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    });
    gui::RunFullSizeView(&window, window.SourcePath());
    QVERIFY(checked);
  }
};

QTEST_MAIN(GrowTest)
#include "grow_test.moc"
