// The input controls driven with real mouse and key events: spin, float slider, lock,
// commit edit and label.
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "tests/gui/staged_host.h"
#include "app/gui/controls/commit_edit.h"
#include "app/gui/controls/control_classes.h"
#include "app/gui/controls/float_slider.h"
#include "app/gui/controls/label_control.h"
#include "app/gui/controls/lock_control.h"
#include "app/gui/controls/spin_control.h"

using namespace velmora;
using namespace velmora::gui::framework;
using namespace velmora::gui::controls;

namespace {

// One Notify from a spin: the code, the step it carried, and the log clock's reading when it
// arrived. Each test builds the log just before the press, so the clock starts at about the press.
struct SpinEvent {
  int code;
  int step;
  qint64 at;  // ms since the press
};

// Collects a spin's notifications and what a receiver adding the steps would hold.
struct SpinLog {
  // Starts the clock and connects a lambda that captures `this`. The log must therefore stay where
  // it was built: a copied or moved log would not receive the events, which would still go to the
  // old address.
  explicit SpinLog(SpinControl& spin) {
    clock.start();
    QObject::connect(&spin, &SpinControl::Notify, [this](int code, int step) {
      events.push_back({code, step, clock.elapsed()});
    });
  }
  // Counts the events with one code; each comparison adds 1 when true and 0 when false.
  int Count(int code) const {
    int n = 0;
    for (const SpinEvent& event : events) n += event.code == code;
    return n;
  }
  // Receivers add the step on codes 17 and 18.
  int Total() const {
    // Adds every step except those on code 16, which the tests show always carries 0. For example,
    // a click on the upper arrow logs (16, 0) then (17, 1), giving a total of 1.
    int total = 0;
    for (const SpinEvent& event : events) total += event.code == 16 ? 0 : event.step;
    return total;
  }
  // Started in the constructor; each event's `at` is its elapsed time.
  QElapsedTimer clock;
  // Kept in arrival order, so tests can check the first and last events by position.
  std::vector<SpinEvent> events;
};

// A top-level window holding one control at a known place.
template <typename Control>
struct Shown {
  // The control is a child of the window, so Qt deletes it with the window. It sits at (50, 40),
  // but the tests give every point relative to the control itself. The window is shown, but
  // nothing here waits for it to be exposed.
  explicit Shown(QSize size) {
    window.resize(300, 200);
    control = new Control(&window);
    control->setGeometry(QRect(QPoint(50, 40), size));
    window.show();
  }
  // Owns the control through Qt parenting.
  QWidget window;
  // Not owned here; it is valid only as long as `window` lives.
  Control* control;
};

// Records the mouse events a widget receives.
class MouseRecorder : public QWidget {
 public:
  // One received event: its type, its position in the recorder's own coordinates rounded to whole
  // pixels, and the buttons held at that moment.
  struct Seen {
    QEvent::Type type;
    QPoint position;
    Qt::MouseButtons buttons;
  };
  using QWidget::QWidget;
  // Public so a test can read what arrived, in order.
  std::vector<Seen> seen;

 protected:
  // None of the three handlers calls the base class; they only record.
  void mousePressEvent(QMouseEvent* event) override { Record(event); }
  void mouseMoveEvent(QMouseEvent* event) override { Record(event); }
  void mouseReleaseEvent(QMouseEvent* event) override { Record(event); }

 private:
  // `buttons()` gives the buttons still held after the event. So a move made while dragging
  // reports the left button, and a release reports none.
  void Record(QMouseEvent* event) {
    seen.push_back({event->type(), event->position().toPoint(), event->buttons()});
  }
};

}  // namespace

// Lets `std::vector<QPoint>` serve as a data-driven column type for `addColumn` and `QFETCH`.
Q_DECLARE_METATYPE(std::vector<QPoint>)

class ControlsTest : public QObject {
  Q_OBJECT

 private slots:
  // A failed check in initTestCase stops the run before any test function executes, so every test
  // below can rely on the staged host.
  void initTestCase() { QVERIFY(testing::StartStagedHost()); }

  // ---- class names ----

  void controlsAreMadeByClassName_data() {
    // `made` is the class name as moc reports it, which includes the namespace.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("made");  // empty: nothing is made
    // Together the rows show the rules. The whole name, including " Control", must be given, in
    // any letter case. A bare name, a system class name or an empty string makes nothing.
    QTest::newRow("spin") << "Zel_SpinCtrl Control"
                          << "velmora::gui::controls::SpinControl";
    QTest::newRow("label") << "Zel_StaticCtrl Control"
                           << "velmora::gui::controls::LabelControl";
    QTest::newRow("slider") << "VM_FloatSlider Control"
                            << "velmora::gui::controls::FloatSlider";
    QTest::newRow("lock") << "Zel_Lock Control"
                          << "velmora::gui::controls::LockControl";
    QTest::newRow("any case") << "zel_lock control"
                              << "velmora::gui::controls::LockControl";
    QTest::newRow("without the suffix") << "Zel_SpinCtrl"
                                        << "";
    QTest::newRow("a system class") << "edit"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  // A null control maps to a null QString, which compares equal to the empty string fetched from
  // the row. A made control must also be parented to `parent`, which deletes it when the test
  // ends.
  void controlsAreMadeByClassName() {
    QFETCH(QString, name);
    QFETCH(QString, made);
    QWidget parent;
    QWidget* control = CreateControlByClassName(name, &parent);
    QCOMPARE(control ? QString::fromLatin1(control->metaObject()->className()) : QString(), made);
    if (control) QCOMPARE(control->parentWidget(), &parent);
  }

  // ---- spin control ----

  void spinClickStepsOnceAtRelease_data() {
    // Points are in the 15 x 22 spin. Rows 10 and 11 mark the boundary: y 0..10 is the upper arrow
    // and y 11..21 is the lower one.
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<int>("step");
    QTest::newRow("upper arrow") << QPoint(7, 2) << 1;
    QTest::newRow("upper arrow, last row") << QPoint(7, 10) << 1;
    QTest::newRow("lower arrow, first row") << QPoint(7, 11) << -1;
    QTest::newRow("lower arrow") << QPoint(7, 20) << -1;
  }
  // A plain click gives exactly two notifications. Code 16 with step 0 comes at the press. Code 17
  // with the arrow's step comes only at the release, so one click moves by one step.
  void spinClickStepsOnceAtRelease() {
    QFETCH(QPoint, where);
    QFETCH(int, step);
    Shown<SpinControl> shown(QSize(15, 22));
    SpinLog log(*shown.control);
    QTest::mousePress(shown.control, Qt::LeftButton, {}, where);
    QCOMPARE(shown.control->PressedPart(), step > 0 ? SpinControl::kUpper : SpinControl::kLower);
    QTest::mouseRelease(shown.control, Qt::LeftButton, {}, where);
    QCOMPARE(log.events.size(), size_t(2));
    QCOMPARE(log.events[0].code, 16);
    QCOMPARE(log.events[0].step, 0);
    QCOMPARE(log.events[1].code, 17);
    QCOMPARE(log.events[1].step, step);
    QCOMPARE(log.Total(), step);
    QCOMPARE(shown.control->PressedPart(), SpinControl::kNone);
  }

  // Points well inside each arrow: y 5 is in rows 0..10 and y 16 is in rows 11..21.
  void spinHoldRepeatsAfterTheDelay_data() {
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<int>("step");
    QTest::newRow("upper arrow") << QPoint(7, 5) << 1;
    QTest::newRow("lower arrow") << QPoint(7, 16) << -1;
  }
  void spinHoldRepeatsAfterTheDelay() {
    QFETCH(QPoint, where);
    QFETCH(int, step);
    Shown<SpinControl> shown(QSize(15, 22));
    SpinLog log(*shown.control);
    // The fixed wait lets the repeat begin. The retry then polls, for up to 10 s, until three
    // repeats have come.
    QTest::mousePress(shown.control, Qt::LeftButton, {}, where);
    QTest::qWait(500);
    QTRY_VERIFY_WITH_TIMEOUT(log.Count(18) >= 3, 10000);
    QVERIFY(shown.control->IsRepeating());
    QTest::mouseRelease(shown.control, Qt::LeftButton, {}, where);
    const size_t atRelease = log.events.size();
    QTest::qWait(60);  // the timers are gone: nothing follows the release
    QCOMPARE(log.events.size(), atRelease);

    // 16, then only steps of the arrow, then one more step at the release.
    QCOMPARE(log.events.front().code, 16);
    QCOMPARE(log.events.back().code, 17);
    QCOMPARE(log.events.back().step, step);
    // Every event between the first and the last must be a repeat carrying the arrow's step.
    for (size_t i = 1; i + 1 < log.events.size(); ++i) {
      QCOMPARE(log.events[i].code, 18);
      QCOMPARE(log.events[i].step, step);
    }
    // Eight ticks of 30 ms pass before the first repeat.
    QVERIFY2(log.events[1].at >= 200, qPrintable(QString::number(log.events[1].at)));
    // Each repeat adds one step and the release adds one more. For example, five repeats on the
    // upper arrow give a total of 6.
    QCOMPARE(log.Total(), step * (log.Count(18) + 1));
  }

  // Moves are relative to the control. Upward movement counts positive, measured from the point
  // where the drag began, not from the press.
  void spinDragOutStepsByPixels_data() {
    QTest::addColumn<std::vector<QPoint>>("moves");
    QTest::addColumn<int>("total");
    // The first point leaves the control and starts the drag; the others step.
    QTest::newRow("out to the right, then 10 up")
        << std::vector<QPoint>{{40, 5}, {40, 0}, {40, -5}} << 10;
    // The drag starts at y -1, not at the press's y 5. Reaching -11 is 10 up, so the total is 10,
    // not 16.
    QTest::newRow("out of the top, then 10 up") << std::vector<QPoint>{{7, -1}, {7, -11}} << 10;
    // The drag starts at y 15 and ends at 22: 7 pixels down gives -7.
    QTest::newRow("out to the left, then 7 down")
        << std::vector<QPoint>{{-3, 15}, {-9, 18}, {-9, 22}} << -7;
    // Moves back inside the control still step while dragging. They go 5 to 2 to 14 to 5 and net
    // to zero.
    QTest::newRow("out and back in, no net move")
        << std::vector<QPoint>{{20, 5}, {7, 2}, {7, 14}, {20, 5}} << 0;
  }
  // Every move after the first gives one code 18. The release gives 17 with step 0, so a drag adds
  // nothing at the release, unlike a click. The cursor and the pressed part are restored
  // afterwards.
  void spinDragOutStepsByPixels() {
    QFETCH(std::vector<QPoint>, moves);
    QFETCH(int, total);
    Shown<SpinControl> shown(QSize(15, 22));
    SpinControl* spin = shown.control;
    SpinLog log(*spin);
    QTest::mousePress(spin, Qt::LeftButton, {}, QPoint(7, 5));
    QTest::mouseMove(spin, moves.front());
    QCOMPARE(spin->PressedPart(), SpinControl::kDragging);
    QCOMPARE(spin->cursor().shape(), Qt::SizeVerCursor);
    QCOMPARE(spin->CurrentPictureNumber(), SpinControl::kDraggingPicture);
    QTest::qWait(350);  // dragging stops the repeat timers
    for (size_t i = 1; i < moves.size(); ++i) QTest::mouseMove(spin, moves[i]);
    QTest::mouseRelease(spin, Qt::LeftButton, {}, moves.back());

    QCOMPARE(log.Count(18), int(moves.size()) - 1);
    QCOMPARE(log.events.back().code, 17);
    QCOMPARE(log.events.back().step, 0);
    QCOMPARE(log.Total(), total);
    QCOMPARE(spin->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(spin->PressedPart(), SpinControl::kNone);
  }

  // The picture follows the hovered or pressed half, using the same upper and lower split as the
  // click rows. A point beyond x 15 is outside the control.
  void spinPicturesFollowTheCursor() {
    Shown<SpinControl> shown(QSize(15, 22));
    SpinControl* spin = shown.control;
    QCOMPARE(spin->CurrentPictureNumber(), SpinControl::kIdlePicture);
    QTest::mouseMove(spin, QPoint(7, 3));
    QCOMPARE(spin->CurrentPictureNumber(), SpinControl::kHoverUpperPicture);
    QTest::mouseMove(spin, QPoint(7, 18));
    QCOMPARE(spin->CurrentPictureNumber(), SpinControl::kHoverLowerPicture);
    QTest::mouseMove(spin, QPoint(30, 18));  // moving outside ends the hover
    QCOMPARE(spin->CurrentPictureNumber(), SpinControl::kIdlePicture);
    QTest::mousePress(spin, Qt::LeftButton, {}, QPoint(7, 18));
    QCOMPARE(spin->CurrentPictureNumber(), SpinControl::kLowerPressedPicture);
    QTest::mouseRelease(spin, Qt::LeftButton, {}, QPoint(7, 18));
    spin->setEnabled(false);
    QCOMPARE(spin->CurrentPictureNumber(), SpinControl::kDisabledPicture);
    // Pictures keep their built-in sizes, and the control asks for that size.
    QCOMPARE(spin->Picture(SpinControl::kDraggingPicture).size(), QSize(60, 22));
    // The dragging picture is 60 x 22, wider than the control, yet the size hint stays 15 x 22.
    QCOMPARE(spin->sizeHint(), QSize(15, 22));
  }

  // 400 ms is longer than the delay before the first repeat. Without the cancel, repeats would
  // already have arrived, so disabling must drop the press and its timers.
  void spinDisabledWhileHeldStopsRepeating() {
    Shown<SpinControl> shown(QSize(15, 22));
    SpinControl* spin = shown.control;
    SpinLog log(*spin);
    QTest::mousePress(spin, Qt::LeftButton, {}, QPoint(7, 5));
    spin->setEnabled(false);
    QTest::qWait(400);
    QCOMPARE(log.Count(18), 0);
    QCOMPARE(spin->PressedPart(), SpinControl::kNone);
  }

  // ---- float slider ----

  void sliderClickJumpsAFifthOfTheTrack_data() {
    QTest::addColumn<float>("start");
    QTest::addColumn<int>("x");
    QTest::addColumn<float>("expected");
    // 200 px wide: track 5..195 (190 px), jump truncate(0.2 x 190) = 38 px.
    // 33 sits at x = 5 + trunc(62.7) = 67; the thumb can be grabbed from 61 to 72.
    QTest::newRow("right of the thumb") << 33.0f << 150 << 52.631579f;  // value at 105
    // The grab range around the thumb ends at 72, so x 73 jumps instead of grabbing. 67 + 38 =
    // 105, and (105 - 5) / 190 x 100 = 52.631579.
    QTest::newRow("just right of the grab") << 33.0f << 73 << 52.631579f;
    // 67 - 38 = 29, and (29 - 5) / 190 x 100 = 12.631579.
    QTest::newRow("left of the thumb") << 33.0f << 20 << 12.631579f;  // value at 29
    // 90 sits at 5 + trunc(171) = 176, so the jump is clamped to the track end and the value to
    // 100.
    QTest::newRow("stops at the maximum") << 90.0f << 190 << 100.0f;  // 176 + 38 > 195
    // 5 sits at 5 + trunc(9.5) = 14, so the jump is clamped to the start and the value to 0.
    QTest::newRow("stops at the minimum") << 5.0f << 6 << 0.0f;       // 14 - 38 < 5
  }
  // The jump happens at the press, with one code 17. The release sends 17 again but moves no
  // further, so the value is the same before and after it.
  void sliderClickJumpsAFifthOfTheTrack() {
    QFETCH(float, start);
    QFETCH(int, x);
    QFETCH(float, expected);
    Shown<FloatSlider> shown(QSize(200, 22));
    FloatSlider* slider = shown.control;
    slider->SetRange(0, 100);
    slider->SetValue(start);
    std::vector<int> codes;
    connect(slider, &FloatSlider::Notify, [&](int code) { codes.push_back(code); });
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(x, 11));
    QCOMPARE(slider->Value(), expected);
    QCOMPARE(codes, std::vector<int>{17});
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x, 11));
    QCOMPARE(codes, (std::vector<int>{17, 17}));
    QCOMPARE(slider->Value(), expected);
  }

  void sliderNotifications_data() {
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<std::vector<QPoint>>("moves");
    QTest::addColumn<std::vector<int>>("codes");
    QTest::addColumn<float>("value");
    // Value 50 on a 200 x 22 slider from 0 to 100: thumb at x = 100, track rows 7..13.
    QTest::newRow("drag the thumb") << QPoint(100, 10) << std::vector<QPoint>{{110, 10}, {119, 30}}
                                    << std::vector<int>{18, 18, 17} << 60.0f;
    // The press is above the track rows but within the thumb's grab columns, so it grabs. Dragging
    // past the end clamps the value to 100.
    QTest::newRow("grab beside the thumb, drag past the end")
        << QPoint(105, 4) << std::vector<QPoint>{{260, 10}} << std::vector<int>{18, 17} << 100.0f;
    // Grabbed below the track band; dragging to x -40 clamps the value to 0.
    QTest::newRow("drag past the start")
        << QPoint(95, 18) << std::vector<QPoint>{{-40, 10}} << std::vector<int>{18, 17} << 0.0f;
    // Away from the thumb and outside the track band, a press only sends 16. The value stays at 50
    // and the move changes nothing.
    QTest::newRow("press above the track band")
        << QPoint(150, 3) << std::vector<QPoint>{{160, 3}} << std::vector<int>{16, 17} << 50.0f;
    // x 2 is left of the track start at 5, so it neither jumps nor grabs.
    QTest::newRow("press left of the track")
        << QPoint(2, 10) << std::vector<QPoint>{} << std::vector<int>{16, 17} << 50.0f;
  }
  // The codes must match exactly, so any extra notification fails the test. With no moves, the
  // release happens at the press point.
  void sliderNotifications() {
    QFETCH(QPoint, press);
    QFETCH(std::vector<QPoint>, moves);
    QFETCH(std::vector<int>, codes);
    QFETCH(float, value);
    Shown<FloatSlider> shown(QSize(200, 22));
    FloatSlider* slider = shown.control;
    slider->SetRange(0, 100);
    slider->SetValue(50);
    std::vector<int> seen;
    connect(slider, &FloatSlider::Notify, [&](int code) { seen.push_back(code); });
    QTest::mousePress(slider, Qt::LeftButton, {}, press);
    for (const QPoint& move : moves) QTest::mouseMove(slider, move);
    const QPoint end = moves.empty() ? press : moves.back();
    QTest::mouseRelease(slider, Qt::LeftButton, {}, end);
    QCOMPARE(seen, codes);
    QCOMPARE(slider->Value(), value);
    QVERIFY(!slider->IsDragging());
  }

  // The thumb is at x 100, so x 101 hovers over it and x 150 does not. Pressing on the thumb
  // switches to the dragging picture.
  void sliderThumbPictureFollowsTheState() {
    Shown<FloatSlider> shown(QSize(200, 22));
    FloatSlider* slider = shown.control;
    slider->SetRange(0, 100);
    slider->SetValue(50);
    QCOMPARE(slider->CurrentThumbPicture(), FloatSlider::kThumbPicture);
    QTest::mouseMove(slider, QPoint(101, 10));
    QCOMPARE(slider->CurrentThumbPicture(), FloatSlider::kHoverThumbPicture);
    QTest::mouseMove(slider, QPoint(150, 10));
    QCOMPARE(slider->CurrentThumbPicture(), FloatSlider::kThumbPicture);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(100, 10));
    QCOMPARE(slider->CurrentThumbPicture(), FloatSlider::kDraggingThumbPicture);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(100, 10));
    QCOMPARE(slider->Picture(FloatSlider::kThumbPicture).size(), QSize(9, 14));
  }

  void sliderShadesTheTrackRightOfTheThumb() {
    Shown<FloatSlider> shown(QSize(200, 22));
    FloatSlider* slider = shown.control;
    slider->SetRange(0, 100);
    slider->SetValue(50);  // thumb at x = 100
    // Widget x 30 and 170 show the same column of the repeated middle of the track.
    slider->SetShading(false);
    // `grab` renders the widget into a pixmap, so pixels can be read without the screen.
    QImage plain = slider->grab().toImage();
    QCOMPARE(plain.pixel(170, 10), plain.pixel(30, 10));
    // x 2 lies outside the track, which starts at 5, so only the panel colour shows there.
    QCOMPARE(plain.pixel(2, 10), kPanelColour.rgb());
    slider->SetShading(true);
    const QImage shaded = slider->grab().toImage();
    // Shading turns the track right of the thumb, at x 100, pure white. The track left of it stays
    // as it was unshaded.
    QCOMPARE(shaded.pixel(170, 10), qRgb(255, 255, 255));
    QCOMPARE(shaded.pixel(120, 12), qRgb(255, 255, 255));
    QCOMPARE(shaded.pixel(30, 10), plain.pixel(30, 10));
  }

  void sliderSurvivesDegenerateRanges_data() {
    QTest::addColumn<float>("minimum");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("width");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The rows cover a zero-width range, min above max, values beyond the range, NaN, an infinite
    // maximum, and a control too narrow to hold any track.
    QTest::newRow("empty range") << 5.0f << 5.0f << 5.0f << 200;
    QTest::newRow("inverted range") << 10.0f << 0.0f << 3.0f << 200;
    QTest::newRow("value far outside") << 0.0f << 1.0f << 1e30f << 200;
    QTest::newRow("not a number") << 0.0f << 1.0f << nan << 200;
    QTest::newRow("infinite maximum") << 0.0f << inf << 1.0f << 200;
    // With insets of 5 on each side, a width of 6 leaves a track from 5 to 1, which has negative
    // length.
    QTest::newRow("narrower than the insets") << 0.0f << 1.0f << 0.5f << 6;
  }
  void sliderSurvivesDegenerateRanges() {
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    QFETCH(float, value);
    QFETCH(int, width);
    Shown<FloatSlider> shown(QSize(width, 22));
    FloatSlider* slider = shown.control;
    slider->SetRange(minimum, maximum);
    slider->SetValue(value);
    QVERIFY(!slider->grab().isNull());
    int notifications = 0;
    connect(slider, &FloatSlider::Notify, [&](int) { ++notifications; });
    // Three gestures at the left edge, the middle and the right edge, each dragged 50 px to the
    // right.
    for (int x : {0, width / 2, width - 1}) {
      QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(x, 11));
      QTest::mouseMove(slider, QPoint(x + 50, 11));
      QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x + 50, 11));
    }
    // Three gestures with at least two codes each gives at least 6.
    QVERIFY(notifications >= 6);  // at least a press code and a release each time
    QVERIFY(!slider->grab().isNull());
    // Only the empty range has a defined value to check; the other rows only have to survive
    // painting and input.
    if (minimum == maximum) QCOMPARE(slider->Value(), minimum);
  }

  // ---- lock ----

  void lockTogglesOnlyWhenReleasedInside_data() {
    QTest::addColumn<std::vector<QPoint>>("path");  // press, moves, release
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("notifications");
    // With two points there are no moves; the lock always starts locked.
    QTest::newRow("click") << std::vector<QPoint>{{11, 11}, {11, 11}} << false << 1;
    // x 40 is beyond the 23-pixel width, so the release falls outside and nothing toggles or
    // notifies.
    QTest::newRow("released outside") << std::vector<QPoint>{{11, 11}, {40, 11}} << true << 0;
    // (22, 22) is the last pixel inside 23 x 23, so coming back in and releasing there still
    // toggles.
    QTest::newRow("out and back in")
        << std::vector<QPoint>{{11, 11}, {-5, 30}, {22, 22}} << false << 1;
    // y 23 is one pixel below the control, so the release falls outside.
    QTest::newRow("in and out again")
        << std::vector<QPoint>{{3, 3}, {12, 12}, {11, 23}} << true << 0;
  }
  void lockTogglesOnlyWhenReleasedInside() {
    QFETCH(std::vector<QPoint>, path);
    QFETCH(bool, locked);
    QFETCH(int, notifications);
    Shown<LockControl> shown(QSize(23, 23));
    LockControl* lock = shown.control;
    QVERIFY(lock->IsLocked());
    int seen = 0;
    bool lockedWhenNotified = true;
    connect(lock, &LockControl::Notify, [&] {
      ++seen;
      lockedWhenNotified = lock->IsLocked();
    });
    QTest::mousePress(lock, Qt::LeftButton, {}, path.front());
    // Only the points between the first and the last are moves.
    for (size_t i = 1; i + 1 < path.size(); ++i) QTest::mouseMove(lock, path[i]);
    QTest::mouseRelease(lock, Qt::LeftButton, {}, path.back());
    QCOMPARE(lock->IsLocked(), locked);
    QCOMPARE(seen, notifications);
    if (seen > 0) QCOMPARE(lockedWhenNotified, locked);  // the flag changes first
    QVERIFY(!lock->IsPressed());
  }

  // The pressed picture is shown only while the cursor is inside. Moving out shows the plain
  // locked picture, and moving back in and releasing unlocks it. The second click locks it again,
  // so SetLocked(false) then sets the unlocked state directly before disabling.
  void lockPictures() {
    Shown<LockControl> shown(QSize(23, 23));
    LockControl* lock = shown.control;
    QCOMPARE(lock->CurrentPictureNumber(), LockControl::kLockedPicture);
    QTest::mouseMove(lock, QPoint(5, 5));
    QCOMPARE(lock->CurrentPictureNumber(), LockControl::kLockedHoverPicture);
    QTest::mousePress(lock, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(lock->CurrentPictureNumber(), LockControl::kLockedPressedPicture);
    QTest::mouseMove(lock, QPoint(30, 5));
    QCOMPARE(lock->CurrentPictureNumber(), LockControl::kLockedPicture);
    QTest::mouseMove(lock, QPoint(5, 5));
    QTest::mouseRelease(lock, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(lock->CurrentPictureNumber(), LockControl::kUnlockedHoverPicture);
    QTest::mousePress(lock, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(lock->CurrentPictureNumber(), LockControl::kUnlockedPressedPicture);
    QTest::mouseRelease(lock, Qt::LeftButton, {}, QPoint(5, 5));
    lock->SetLocked(false);
    lock->setEnabled(false);
    QCOMPARE(lock->CurrentPictureNumber(), LockControl::kUnlockedDisabledPicture);
    QCOMPARE(lock->sizeHint(), QSize(23, 23));
  }

  // ---- commit edit ----

  void commitEditReportsEnterAndFocusLoss() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* width = new QLineEdit(&window);
    // Attach below is given no id, yet the commit reports 1355, so the id is taken from this
    // object name.
    width->setObjectName(QStringLiteral("1355"));
    auto* other = new QLineEdit(&window);
    layout->addWidget(width);
    layout->addWidget(other);
    CommitEdit* commit = CommitEdit::Attach(width);
    QCOMPARE(CommitEdit::Attach(width), commit);  // attaching twice reports once
    std::vector<std::pair<int, int>> seen;
    // Connected only once, so any duplicate report would appear as an extra entry.
    connect(commit, &CommitEdit::Committed, [&](int id, int code) { seen.push_back({id, code}); });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    width->setFocus();
    QVERIFY(width->hasFocus());

    // Typing alone reports nothing; only Return or Enter does.
    QTest::keyClicks(width, QStringLiteral("100"));
    QVERIFY(seen.empty());
    QTest::keyClick(width, Qt::Key_Return);
    QCOMPARE(seen.size(), size_t(1));
    QCOMPARE(seen[0], std::make_pair(1355, 17));
    // Enter on the keypad commits the same way as Return.
    QTest::keyClick(width, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(seen.size(), size_t(2));

    // Moving the focus away commits a third time and leaves the typed text unchanged.
    QTest::keyClick(width, Qt::Key_Tab);
    QVERIFY(other->hasFocus());
    QCOMPARE(seen.size(), size_t(3));
    QCOMPARE(width->text(), QStringLiteral("100"));
    // Typing elsewhere reports nothing.
    QTest::keyClick(other, Qt::Key_Return);
    QCOMPARE(seen.size(), size_t(3));
  }

  void commitComesBeforeTheDialogHandlesEnter() {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QLineEdit(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    std::vector<QString> order;
    layout->addWidget(edit);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, [&] { order.push_back(QStringLiteral("OK")); });
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Here the id is given to Attach directly.
    connect(CommitEdit::Attach(edit, 1101), &CommitEdit::Committed,
            [&](int id, int) { order.push_back(QStringLiteral("commit %1").arg(id)); });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // The default button still answers Enter; closing the dialog then takes the focus
    // away, which commits once more.
    QCOMPARE(order, (std::vector<QString>{QStringLiteral("commit 1101"), QStringLiteral("OK"),
                                          QStringLiteral("commit 1101")}));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  void pressingASpinCommitsTheEditFirst() {
    QWidget window;
    window.resize(200, 100);
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(0, 0, 100, 22);
    auto* spin = new SpinControl(&window);
    spin->setGeometry(110, 0, 15, 22);
    std::vector<int> order;
    connect(CommitEdit::Attach(edit, 1355), &CommitEdit::Committed,
            [&](int, int code) { order.push_back(code); });
    connect(spin, &SpinControl::Notify, [&](int code, int) { order.push_back(code); });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    // The press on the upper arrow sends 16 and the release sends 17. The edit's commit, also 17,
    // must come before both.
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(7, 5));
    // The edit's value is in before the spin captures its reference at code 16.
    QCOMPARE(order, (std::vector<int>{17, 16, 17}));
  }

  // ---- label ----

  void labelForwardsAPressToItsPartner() {
    // Clicking the label must act on the lock exactly as a click on the lock would.
    QWidget window;
    window.resize(200, 100);
    auto* label = new LabelControl(QStringLiteral("Lock"), &window);
    label->setGeometry(0, 0, 60, 16);
    auto* lock = new LockControl(&window);
    lock->setGeometry(70, 0, 23, 23);
    label->SetPartner(lock);
    int notified = 0;
    connect(lock, &LockControl::Notify, [&] { ++notified; });
    window.show();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 3));
    // One notification: the lock unlocks and is not left pressed.
    QCOMPARE(notified, 1);
    QVERIFY(!lock->IsLocked());
    QVERIFY(!lock->IsPressed());
  }

  void labelForwardsAtThePartnersCentre() {
    QWidget window;
    window.resize(200, 100);
    auto* label = new LabelControl(QStringLiteral("Width:"), &window);
    label->setGeometry(0, 0, 60, 16);
    // Recording its events shows what the label forwards and where.
    auto* partner = new MouseRecorder(&window);
    partner->setGeometry(100, 50, 31, 20);
    window.show();

    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, 8));
    QVERIFY(partner->seen.empty());  // no partner yet: the label ignores the mouse

    label->SetPartner(partner);
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(10, 8));
    QTest::mouseMove(label, QPoint(45, 2));
    QTest::mouseMove(label, QPoint(300, 90));
    // The release happens far outside both widgets.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(300, 90));
    QTest::mouseMove(label, QPoint(20, 8));  // not pressed: not forwarded
    // Press, two moves and release are forwarded; the move made without a button held is not.
    QCOMPARE(partner->seen.size(), size_t(4));
    const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseMove,
                                  QEvent::MouseButtonRelease};
    for (size_t i = 0; i < 4; ++i) {
      QCOMPARE(partner->seen[i].type, types[i]);
      // Every forwarded event lands at the partner's centre, (31 / 2, 20 / 2) = (15, 10), wherever
      // the label was pressed or the mouse moved.
      QCOMPARE(partner->seen[i].position, QPoint(15, 10));
    }
    // A forwarded move keeps the left button held.
    QCOMPARE(partner->seen[1].buttons, Qt::MouseButtons(Qt::LeftButton));
  }

  // Alignment 0 is left, 1 is centred, 2 is right, and an unrecognised 7 falls back to left.
  void labelTextPlacement_data() {
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expectedLeft");  // -1: centred, -2: flush right
    QTest::newRow("left") << 0 << 120 << 3;
    QTest::newRow("centred") << 1 << 120 << -1;
    QTest::newRow("right") << 2 << 120 << -2;
    QTest::newRow("unknown is left") << 7 << 120 << 3;
  }
  void labelTextPlacement() {
    QFETCH(int, alignment);
    QFETCH(int, width);
    QFETCH(int, expectedLeft);
    // Never shown and without a parent; `grab` still renders it at the size set next.
    LabelControl label(QStringLiteral("Height:"));
    label.resize(width, 20);
    label.SetBold(true);
    label.SetAlignment(alignment);
    const QImage image = label.grab().toImage();
    // The leftmost and rightmost light pixel: the white text, not its dark shadow and
    // not the panel (whose red is 65).
    int first = width, last = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < width; ++x) {
        if (qRed(image.pixel(x, y)) > 180) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
      }
    }
    QVERIFY(last >= first);
    // Glyphs sit a pixel or two inside their advance; allow that much.
    if (expectedLeft >= 0)
      QVERIFY2(first >= expectedLeft && first <= expectedLeft + 3,
               qPrintable(QString::number(first)));
    // For 120 px the text's midpoint must lie within 3 px of 60.
    if (expectedLeft == -1) QVERIFY(std::abs((first + last) / 2 - width / 2) <= 3);
    // The right edge of the text must reach at least x 116 when the label is 120 wide.
    if (expectedLeft == -2) QVERIFY2(last >= width - 4, qPrintable(QString::number(last)));
    // The top-right corner must stay panel colour, so the background is painted across the whole
    // width.
    QCOMPARE(image.pixel(width - 1, 0), kPanelColour.rgb());
  }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
