// The main window driven as a user drives it: real mouse and key events on the
// offscreen platform, against the staged installation folder.
#include "app/gui/main_window.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <vector>

#include "app/gui/information_strip.h"
#include "app/job_settings.h"
#include "app/reduced_source_cache.h"
#include "app/render_pipeline.h"
#include "tests/gui/gui_fixture.h"
#include "app/gui/controls/lock_control.h"
#include "app/gui/controls/spin_control.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/previews/main_preview.h"

using velmora::gui::MainWindow;
namespace app = velmora::app;
namespace gui = velmora::gui;
namespace vt = velmora::testing;

namespace {

// Catches what the desktop's "open" is handed.
class LinkSink : public QObject {
  Q_OBJECT
 public slots:
  // Qt calls this slot by the name passed to QDesktopServices::setUrlHandler, so the name must
  // stay "Open". Each call appends the URL it was handed.
  void Open(const QUrl& url) { opened.append(url); }

 public:
  // Every URL handed to the sink, in arrival order. The Visit Site test checks the count, the
  // local path and the fragment.
  QList<QUrl> opened;
};

// Widgets are found by an object name equal to their decimal id. findChild returns null when no
// child of type T carries that name, so T must match the control's real class.
template <typename T>
T* Control(MainWindow& window, int id) {
  return window.findChild<T*>(QString::number(id));
}

// The readable fixture picture. The tests also take bytes from it to build damaged copies.
QString Landscape() { return vt::kFixtures + "/landscape.png"; }

// Types a value into a size field and presses Enter.
void TypeInto(QLineEdit* field, const QString& text) {
  // Focus comes first so the keys reach this field. Select-all makes the typed text replace the
  // current value (for example "320") instead of adding to it. Return then commits the value.
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// Answers the modal windows that open on top, one step each, in order: a step runs
// when the topmost modal window is of its kind. Each poll is a new single-shot timer,
// so a step whose action opens another modal window (and waits in its event loop)
// does not stop the next step from running.
class ModalSteps : public QObject {
 public:
  // kind decides whether the topmost modal window is the one this step answers. action then works
  // on that window.
  struct Step {
    std::function<bool(QWidget*)> kind;
    std::function<void(QWidget*)> action;
  };

  // Polling starts in the constructor. The steps must therefore exist before the call that opens
  // the first modal window, such as Ctrl+S. The timers run inside that window's own event loop.
  explicit ModalSteps(std::vector<Step> steps) : steps_(std::move(steps)) { Poll(); }
  // True once every step has run. Tests check it after the call that opened the first window has
  // returned.
  bool Done() const { return next_ == steps_.size(); }

 private:
  // No timer is scheduled once all steps are done, so polling stops by itself.
  void Poll() {
    if (Done()) return;
    QTimer::singleShot(10, this, [this] {
      QWidget* top = QApplication::activeModalWidget();
      // A step fires only when a visible modal window is on top and its kind matches. Otherwise
      // the poll simply schedules itself again in 10 ms.
      if (top != nullptr && top->isVisible() && steps_[next_].kind(top)) {
        // The index moves on and the next poll is queued before the action runs. An action that
        // blocks in a nested event loop (for example Enter opening a message box) still lets the
        // next step fire. The reference stays valid because steps_ never changes size.
        const Step& step = steps_[next_++];
        Poll();
        step.action(top);
        return;
      }
      Poll();
    });
  }

  // Fixed at construction and answered strictly in this order.
  std::vector<Step> steps_;
  // Index of the next unanswered step; it equals steps_.size() when done.
  size_t next_ = 0;
};

// Used as a Step kind. qobject_cast matches T and any class derived from it.
template <typename T>
bool Is(QWidget* widget) {
  return qobject_cast<T*>(widget) != nullptr;
}

// Goes to the folder in the save dialog, types a name and presses Enter, as a user
// does. (A whole path typed here has the list select each folder on the way, as
// the folders load at once on this platform.)
ModalSteps::Step TypeName(const QString& folder, const QString& name) {
  // The directory is set first and only the bare name is typed, so the dialog's list does not
  // select folders along a path. A failed QVERIFY returns from this lambda and marks the test
  // failed.
  return {Is<QFileDialog>, [folder, name](QWidget* dialog) {
            qobject_cast<QFileDialog*>(dialog)->setDirectory(folder);
            auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(field != nullptr);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, name);
            QTest::keyClick(field, Qt::Key_Return);
          }};
}

// Answers a message box with `button` after checking its text holds `words`.
ModalSteps::Step Answer(QMessageBox::StandardButton button, QStringList words,
                        QString* seen = nullptr) {
  // seen is written before the checks, so the caller has the box's text even when a word is
  // missing. Each word must appear in the text before the button is clicked.
  return {Is<QMessageBox>, [button, words, seen](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (seen != nullptr) *seen = box->text();
            for (const QString& word : words)
              QVERIFY2(box->text().contains(word), qPrintable(box->text()));
            QVERIFY(box->button(button) != nullptr);
            box->button(button)->click();
          }};
}

// Rejecting the file dialog ends the save without writing. It follows a No answer, after which the
// dialog comes back.
ModalSteps::Step Cancel() {
  return {Is<QFileDialog>, [](QWidget* dialog) { qobject_cast<QFileDialog*>(dialog)->reject(); }};
}

}  // namespace

// QtTest runs each private slot below as a test case, with initTestCase once first and init before
// every case.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Each case starts from the job that vt::ResetJob leaves, so values set in one case do not carry
  // into the next.
  void initTestCase() { vt::StartStagedProgram(); }
  void init() { vt::ResetJob(); }

  // A fresh window shows 320 x 240, both side boxes checked, the lock on and the first format.
  // Every control that needs a picture is disabled; only Open can act, and the strip has no cells.
  void StartsWithTheDefaultsAndNothingToActOn() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(Control<QLineEdit>(window, gui::kIdWidth)->text(), QString("320"));
    QCOMPARE(Control<QLineEdit>(window, gui::kIdHeight)->text(), QString("240"));
    QVERIFY(Control<QCheckBox>(window, gui::kIdWidthBinds)->isChecked());
    QVERIFY(Control<QCheckBox>(window, gui::kIdHeightBinds)->isChecked());
    QVERIFY(Control<velmora::gui::controls::LockControl>(window, gui::kIdLock)->IsLocked());
    QCOMPARE(Control<QComboBox>(window, gui::kIdFormatList)->currentIndex(), 0);
    for (int id : {gui::kIdCrop, gui::kIdSmartCropping, gui::kIdChangeStyle, gui::kIdAddWatermarks,
                   gui::kIdTurnLeft, gui::kIdTurnRight, gui::kIdSave, gui::kIdFormatSettings}) {
      QVERIFY2(!Control<QWidget>(window, id)->isEnabled(), qPrintable(QString::number(id)));
    }
    QVERIFY(Control<QPushButton>(window, gui::kIdOpen)->isEnabled());
    QVERIFY(window.Strip()->CellTexts().isEmpty());
  }

  // With the lock on, 320 x 240 keeps 4:3. Width 100 gives 100 × 240 / 320 = 75, and height 120
  // gives 120 × 320 / 240 = 160. Width 2 and width 6000 are refused, leaving 320 x 240. "abc"
  // reads as 0 and is refused too. "64px" reads as 64, giving 64 × 3 / 4 = 48.
  void SizeFieldsFollowTheLockAndRefuseOutOfRange_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("width 100 keeps 4:3") << int(gui::kIdWidth) << "100" << 100 << 75;
    QTest::newRow("height 120 keeps 4:3") << int(gui::kIdHeight) << "120" << 160 << 120;
    QTest::newRow("2 is refused") << int(gui::kIdWidth) << "2" << 320 << 240;
    QTest::newRow("6000 is refused") << int(gui::kIdWidth) << "6000" << 320 << 240;
    QTest::newRow("letters read as 0") << int(gui::kIdHeight) << "abc" << 320 << 240;
    QTest::newRow("leading digits count") << int(gui::kIdWidth) << "64px" << 64 << 48;
  }
  // Both the job's size and both fields are compared, so a refused value must also put the old
  // text back into the field.
  void SizeFieldsFollowTheLockAndRefuseOutOfRange() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(int, width);
    QFETCH(int, height);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TypeInto(Control<QLineEdit>(window, field), typed);
    QCOMPARE(app::GetTargetSize()->width, width);
    QCOMPARE(app::GetTargetSize()->height, height);
    QCOMPARE(Control<QLineEdit>(window, gui::kIdWidth)->text(), QString::number(width));
    QCOMPARE(Control<QLineEdit>(window, gui::kIdHeight)->text(), QString::number(height));
    QVERIFY(window.isVisible());  // Enter never closes the window
  }

  // Mode 0 has both boxes checked, mode 1 has height cleared and mode 2 has width cleared. Only
  // one box can be clear at a time. Take "1, clear width -> 2": h moves 0 to 1, then w moves 1 to
  // 2, and the height box shows checked again.
  void SideBoxesFollowTheModeTable_data() {
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("widthFieldEnabled");
    QTest::addColumn<bool>("heightFieldEnabled");
    const int w = gui::kIdWidthBinds, h = gui::kIdHeightBinds;
    QTest::newRow("0, clear width -> 2") << QList<int>{w} << 2 << false << true;
    QTest::newRow("0, clear height -> 1") << QList<int>{h} << 1 << true << false;
    QTest::newRow("1, clear width -> 2") << QList<int>{h, w} << 2 << false << true;
    QTest::newRow("1, check height -> 0") << QList<int>{h, h} << 0 << true << true;
    QTest::newRow("2, check width -> 0") << QList<int>{w, w} << 0 << true << true;
    QTest::newRow("2, clear height -> 1") << QList<int>{w, h} << 1 << true << false;
  }
  // Clicks run in the row's order. The width field and its spin control share one enabled state,
  // which is off only in mode 2. The height field is off only in mode 1.
  void SideBoxesFollowTheModeTable() {
    QFETCH(QList<int>, clicks);
    QFETCH(int, mode);
    QFETCH(bool, widthFieldEnabled);
    QFETCH(bool, heightFieldEnabled);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int id : clicks) QTest::mouseClick(Control<QCheckBox>(window, id), Qt::LeftButton);
    QCOMPARE(*app::GetSizeLockMode(), mode);
    QCOMPARE(Control<QLineEdit>(window, gui::kIdWidth)->isEnabled(), widthFieldEnabled);
    QCOMPARE(Control<velmora::gui::controls::SpinControl>(window, gui::kIdWidthSpin)->isEnabled(), widthFieldEnabled);
    QCOMPARE(Control<QLineEdit>(window, gui::kIdHeight)->isEnabled(), heightFieldEnabled);
    QCOMPARE(Control<QCheckBox>(window, gui::kIdWidthBinds)->isChecked(), mode != 2);
    QCOMPARE(Control<QCheckBox>(window, gui::kIdHeightBinds)->isChecked(), mode != 1);
  }

  // A click on the spin control changes nothing at the press and steps once at the release. Height
  // 240.75 shows as 240, so the locked side is rounded down, not to the nearest value.
  void SpinClickStepsOnceAtRelease() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* spin = Control<velmora::gui::controls::SpinControl>(window, gui::kIdWidthSpin);
    // A quarter of the way down the control lands in its upper half, which steps upward.
    const QPoint upper(spin->width() / 2, spin->height() / 4);
    QTest::mousePress(spin, Qt::LeftButton, {}, upper);
    QCOMPARE(app::GetTargetSize()->width, 320);  // nothing at the press
    QTest::mouseRelease(spin, Qt::LeftButton, {}, upper);
    QCOMPARE(app::GetTargetSize()->width, 321);
    QCOMPARE(app::GetTargetSize()->height, 240);  // 240 / 320 x 321 = 240.75
    QCOMPARE(Control<QLineEdit>(window, gui::kIdWidth)->text(), QString("321"));
  }

  // A click at the lock's centre turns it off. After that, width 100 leaves the height at 240.
  void UnlockedSidesMoveAlone() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* lock = Control<velmora::gui::controls::LockControl>(window, gui::kIdLock);
    QTest::mouseClick(lock, Qt::LeftButton, {}, lock->rect().center());
    QVERIFY(!window.ProportionLock());
    TypeInto(Control<QLineEdit>(window, gui::kIdWidth), "100");
    QCOMPARE(app::GetTargetSize()->height, 240);
  }

  // Opening a picture enables every control the empty window had disabled. The format at index 4
  // has no settings, so its button greys out, and index 2 turns it back on. The strip shows three
  // cells: the name, a cell starting "Width: ", and a third cell. The preview has a rendered
  // image.
  void OpeningEnablesThePictureControlsAndTgaDisablesSettings() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(Landscape());
    for (int id : {gui::kIdCrop, gui::kIdSmartCropping, gui::kIdChangeStyle, gui::kIdAddWatermarks,
                   gui::kIdTurnLeft, gui::kIdTurnRight, gui::kIdSave, gui::kIdFormatSettings}) {
      QVERIFY2(Control<QWidget>(window, id)->isEnabled(), qPrintable(QString::number(id)));
    }
    auto* formats = Control<QComboBox>(window, gui::kIdFormatList);
    formats->setCurrentIndex(4);
    QCOMPARE(app::GetOutputFormatSettings()->formatIndex, 4);
    QVERIFY(!Control<QPushButton>(window, gui::kIdFormatSettings)->isEnabled());
    formats->setCurrentIndex(2);
    QVERIFY(Control<QPushButton>(window, gui::kIdFormatSettings)->isEnabled());
    const QStringList cells = window.Strip()->CellTexts();
    QCOMPARE(cells.size(), 3);
    QCOMPARE(cells.at(0), QString("landscape.png"));
    QVERIFY(cells.at(1).startsWith("Width: "));
    QVERIFY(!window.Preview()->Rendered().isNull());
  }

  // Return on the window and Enter on the Open button both leave the window shown. Escape hides
  // it.
  void EnterKeepsTheWindowOpenAndEscapeClosesIt() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Return);
    QTest::keyClick(Control<QPushButton>(window, gui::kIdOpen), Qt::Key_Enter);
    QVERIFY(window.isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
  }

  // 600 x 400 does not fit a 371 x 274 preview: the result shrinks into 351 x 254
  // without interpolation and the full-size button shows.
  void LargeTargetShrinksIntoThePreview() {
    // The preview widget must be 371 x 274 for the limits below. With the lock on, width 600 gives
    // height 450. Height 400 then gives 400 × 4 / 3 = 533.3, which becomes 533. Unlocking and
    // typing 600 again yields 600 x 400.
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.Preview()->size(), QSize(371, 274));
    window.OpenFile(Landscape());
    TypeInto(Control<QLineEdit>(window, gui::kIdWidth), "600");
    QCOMPARE(app::GetTargetSize()->height, 450);
    TypeInto(Control<QLineEdit>(window, gui::kIdHeight), "400");
    QCOMPARE(app::GetTargetSize()->width, 533);
    auto* lock = Control<velmora::gui::controls::LockControl>(window, gui::kIdLock);
    QTest::mouseClick(lock, Qt::LeftButton, {}, lock->rect().center());
    TypeInto(Control<QLineEdit>(window, gui::kIdWidth), "600");
    QCOMPARE(app::GetTargetSize()->width, 600);
    QCOMPARE(app::GetTargetSize()->height, 400);
    QVERIFY(window.Preview()->IsReduced());
    const QSize shown = window.Preview()->RenderedSize();
    // One side must touch the 351 x 254 area: scale min(351/600, 254/400) = 0.585 gives 351 x 234.
    QVERIFY(shown.width() <= 351 && shown.height() <= 254);
    QVERIFY(shown.width() == 351 || shown.height() == 254);
    // A point 12 px in from the bottom-right corner hits the full-size button, which appears only
    // for a reduced preview.
    QCOMPARE(window.Preview()->HitTest(QPoint(371 - 12, 274 - 12)),
             int(velmora::gui::previews::MainPreview::kHitButton));
  }

  // bx, by are the dragged corner's offsets from the centre, projected onto the diagonal (w0, h0).
  // For 300 x 100 and (150, 150): t = (45000 + 15000) / 100000 = 0.6, so the width is 2 × 0.6 ×
  // 300 = 360 and the height 2 × 0.6 × 100 = 120. For 200 x 100 and (100, 30): t = 23000 / 50000 =
  // 0.46, giving 184 x 92. A zero offset gives t = 0, and the result is held at 2 x 2.
  void CornerDragProjectsOntoTheDiagonal_data() {
    QTest::addColumn<int>("w0");
    QTest::addColumn<int>("h0");
    QTest::addColumn<int>("bx");
    QTest::addColumn<int>("by");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("300 x 100 to 150, 150") << 300 << 100 << 150 << 150 << 360 << 120;
    QTest::newRow("200 x 100 to 100, 30") << 200 << 100 << 100 << 30 << 184 << 92;
    QTest::newRow("a point at the centre gives 2 x 2") << 200 << 100 << 0 << 0 << 2 << 2;
  }
  // The projection is static, so it is checked directly without a window.
  void CornerDragProjectsOntoTheDiagonal() {
    QFETCH(int, w0);
    QFETCH(int, h0);
    QFETCH(int, bx);
    QFETCH(int, by);
    QFETCH(int, width);
    QFETCH(int, height);
    int32_t w = 0, h = 0;
    velmora::gui::previews::MainPreview::ProjectCornerDrag(w0, h0, bx, by, &w, &h);
    QCOMPARE(w, width);
    QCOMPARE(h, height);
  }

  // Dragging with the mouse: the right line 50 px right of the centre gives width 100,
  // and with the lock on a 200 x 100 target follows to 50; a corner with the lock
  // projects; the preview renders once, at the release.
  void GuideLinesDragTheTarget() {
    // The lock is turned off to set 200 x 100, then turned on again so the drags below keep 2:1.
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(Landscape());
    auto* lock = Control<velmora::gui::controls::LockControl>(window, gui::kIdLock);
    QTest::mouseClick(lock, Qt::LeftButton, {}, lock->rect().center());
    TypeInto(Control<QLineEdit>(window, gui::kIdWidth), "200");
    TypeInto(Control<QLineEdit>(window, gui::kIdHeight), "100");
    QTest::mouseClick(lock, Qt::LeftButton, {}, lock->rect().center());
    QVERIFY(window.ProportionLock());

    velmora::gui::previews::MainPreview* preview = window.Preview();
    // The right line sits half the width, 100 px, right of the centre; 1 px further still hits it.
    // Moving to 50 + 1 px makes the width 2 × 50 = 100 and the locked height 50. The width field
    // updates during the move.
    const int cx = preview->width() / 2, cy = preview->height() / 2;
    const QPoint onRight(cx + 100 + 1, cy);
    QCOMPARE(preview->HitTest(onRight), int(velmora::gui::previews::MainPreview::kHitRight));
    QTest::mousePress(preview, Qt::LeftButton, {}, onRight);
    QTest::mouseMove(preview, QPoint(cx + 50 + 1, cy));
    QCOMPARE(app::GetTargetSize()->width, 100);
    QCOMPARE(app::GetTargetSize()->height, 50);
    QCOMPARE(Control<QLineEdit>(window, gui::kIdWidth)->text(), QString("100"));
    // The size is taken before the release so the comparison shows a new render happened at the
    // release.
    const QSize before = preview->RenderedSize();
    QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(cx + 50 + 1, cy));
    QVERIFY(preview->RenderedSize() != before);  // rendered again at the release

    // Size-lock mode 1: the top line cannot be grabbed.
    QTest::mouseClick(Control<QCheckBox>(window, gui::kIdHeightBinds), Qt::LeftButton);
    // With height 50 the top line is 25 px above the centre; 3 px above that still hits it.
    // Dragging it in mode 1 leaves the height at 50.
    QCOMPARE(*app::GetSizeLockMode(), 1);
    const QPoint onTop(cx + 10, cy - 25 - 3);
    QCOMPARE(preview->HitTest(onTop), int(velmora::gui::previews::MainPreview::kHitTop));
    QTest::mousePress(preview, Qt::LeftButton, {}, onTop);
    QTest::mouseMove(preview, QPoint(cx + 10, cy - 80));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(cx + 10, cy - 80));
    QCOMPARE(app::GetTargetSize()->height, 50);
  }

  // A file that gives no picture opens to say why, at once, in place of the picture
  // size; nothing that needs the picture can be pressed, and saving says the same.
  void UnreadableFileSaysWhyAtOnce_data() {
    // Each row pairs file bytes with the exact reason the strip must show. The truncated PNG is
    // the first 3000 bytes of the landscape fixture. The ".png" row holds bytes from a JPEG
    // fixture, and the reason names the format the content really has.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    QTest::newRow("empty") << "empty.png" << QByteArray() << "an empty file";
    QTest::newRow("text named .jpg")
        << "notes.jpg" << QByteArray("shopping: milk, bread\n") << "text, not a picture";
    QTest::newRow("no reader") << "notes.xyz" << QByteArray(2000, 'x')
                               << "no module reads files of this type";
    QTest::newRow("PNG cut short") << "cut.png" << vt::FileBytes(Landscape()).left(3000)
                                   << "truncated: the PNG data ends early";
    QTest::newRow("JPEG in a .png")
        << "photo.png"
        << vt::FileBytes(VELMORA_SOURCE_DIR "/tests/formats-lib/fixtures/jpeg/baseline.jpg")
        << "JPEG data in a .png file";
  }
  // The bytes go into a temporary folder under the row's name, so the extension is part of what is
  // tested. messages.texts records what the window shows; the test counts it to prove Ctrl+S stays
  // silent and SaveTo gives exactly one message.
  void UnreadableFileSaysWhyAtOnce() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    vt::ShownMessages messages;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(path);
    QVERIFY(window.Preview()->Rendered().isNull());
    QVERIFY(!window.Strip()->Readable());
    QCOMPARE(window.Strip()->Reason(), why);
    // The reason takes the size cell's place (cell 1), while cell 2 still gives the file size.
    QCOMPARE(window.Strip()->CellTexts().value(1), why);
    QCOMPARE(window.Strip()->CellTexts().value(2).startsWith("Size: "), true);
    for (int id : {gui::kIdCrop, gui::kIdSmartCropping, gui::kIdChangeStyle, gui::kIdAddWatermarks,
                   gui::kIdTurnLeft, gui::kIdTurnRight, gui::kIdSave, gui::kIdFormatSettings}) {
      QVERIFY2(!Control<QWidget>(window, id)->isEnabled(), qPrintable(QString::number(id)));
    }
    // Ctrl+S does nothing either; saving anyway gives the message and the reason.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(messages.texts.empty());
    // SaveTo is called directly because the disabled controls cannot reach it. It fails with
    // "Can't generate image!", the reason on the next line, and no file written.
    QVERIFY(!window.SaveTo(folder.filePath("out.jpg")));
    QCOMPARE(messages.texts.size(), size_t{1});
    QCOMPARE(QString::fromStdString(messages.texts.front()), "Can't generate image!\n" + why);
    QVERIFY(!QFile::exists(folder.filePath("out.jpg")));
    // A good picture afterwards: the reason goes, the controls come back.
    window.OpenFile(Landscape());
    // Opening a readable picture clears the reason and enables Save again, so the unreadable state
    // does not stick.
    QVERIFY(window.Strip()->Reason().isEmpty());
    QVERIFY(Control<QPushButton>(window, gui::kIdSave)->isEnabled());
  }

  // The size is read as bytes under 1 KB and with one decimal above, with the
  // interface language's decimal point.
  void StripShowsTheFileSizeAsPeopleReadIt_data() {
    // 3070 / 1024 = 2.998, which shows as 3.0 with one decimal. German uses a comma as the decimal
    // point. 512 is under 1 KB and stays in bytes.
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("size");
    QTest::newRow("512 bytes") << "en_GB" << 512 << "Size: 512 bytes";
    QTest::newRow("3070 bytes, English") << "en_GB" << 3070 << "Size: 3.0 KB";
    QTest::newRow("3070 bytes, German") << "de_DE" << 3070 << "Size: 3,0 KB";
  }
  // The file holds only 'x' bytes, so it is unreadable, but its size cell is still filled. The
  // default locale is changed only around construction and OpenFile, then restored before the
  // comparison. This shows the text is fixed when the file opens.
  void StripShowsTheFileSizeAsPeopleReadIt() {
    QFETCH(QString, language);
    QFETCH(int, bytes);
    QFETCH(QString, size);
    QTemporaryDir folder;
    const QString path = folder.filePath("sized.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
    file.close();
    const QLocale before;
    QLocale::setDefault(QLocale(language));
    MainWindow window;
    window.OpenFile(path);
    QLocale::setDefault(before);
    QCOMPARE(window.Strip()->CellTexts().value(2), size);
  }

  // A name wider than 125 pixels is cut to its first characters and "...".
  void LongNamesAreCutInTheStrip() {
    // A copy of the readable fixture under a long name means only the name's length matters here.
    QTemporaryDir folder;
    const QString longName =
        folder.filePath("a-very-long-holiday-picture-name-from-the-camera.png");
    QVERIFY(QFile::copy(Landscape(), longName));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(longName);
    const QString shown = window.Strip()->ShownName();
    QVERIFY(shown.endsWith("..."));
    QVERIFY(QString("a-very-long-holiday-picture-name-from-the-camera.png")
                .startsWith(shown.chopped(3)));
    // The kept prefix must be a prefix of the real name and measure under 125 px in the label
    // font. Opening a short name afterwards shows it whole, so the cut does not carry over.
    QVERIFY(QFontMetrics(velmora::gui::framework::LabelFont(false)).horizontalAdvance(shown.chopped(3)) < 125);
    window.OpenFile(Landscape());
    QCOMPARE(window.Strip()->ShownName(), QString("landscape.png"));
  }

  // --help and --version answer on a terminal without any display.
  void HelpAndVersionNeedNoDisplay() {
    // env -u removes every display variable, so the program cannot reach a display. The staged
    // path is quoted because it may contain spaces, and stderr is merged into the pipe.
    const std::string program =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" VELMORA_STAGE_DIR "/velmora'";
    for (const char* option : {"--version", "--help"}) {
      FILE* pipe = popen((program + " " + option + " 2>&1").c_str(), "r");
      QVERIFY(pipe != nullptr);
      std::string output;
      char buffer[512];
      while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
      // pclose gives a wait status. The program must have exited normally with code 0, and the
      // failure message shows its output.
      const int status = pclose(pipe);
      QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, output.c_str());
      QVERIFY2(
          output.find(std::string(option) == "--version" ? "0." : "[picture]") != std::string::npos,
          output.c_str());
    }
  }

  // A damaged picture (a PNG cut short) never takes the window down.
  void TruncatedPictureKeepsTheWindowAlive() {
    // The same 3000-byte cut as in the unreadable-file rows. Clicks on the turn button and the
    // sharpen box must leave the window shown and the preview empty.
    QTemporaryDir folder;
    const QString path = folder.filePath("cut.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(vt::FileBytes(Landscape()).left(3000));
    file.close();
    vt::ShownMessages messages;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(path);
    QTest::mouseClick(Control<QPushButton>(window, gui::kIdTurnRight), Qt::LeftButton);
    QTest::mouseClick(Control<QCheckBox>(window, gui::kIdSharpen), Qt::LeftButton);
    QVERIFY(window.isVisible());
    QVERIFY(window.Preview()->Rendered().isNull());
  }

  // A setting change renders again from the kept reduced picture, not from the file.
  void SettingChangesDoNotDecodeAgain() {
    // ReducedSourceMisses counts fetches that missed the reduced-picture cache. An unchanged count
    // across the sharpen toggles shows no new decode. Turning sharpen off again must give exactly
    // the first image, so rendering from the kept picture repeats exactly.
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(Landscape());
    const QImage plain = window.Preview()->Rendered();
    const int64_t misses = app::ReducedSourceMisses();
    QTest::mouseClick(Control<QCheckBox>(window, gui::kIdSharpen), Qt::LeftButton);
    QCOMPARE(app::ReducedSourceMisses(), misses);
    QVERIFY(window.Preview()->Rendered() != plain);
    QTest::mouseClick(Control<QCheckBox>(window, gui::kIdSharpen), Qt::LeftButton);
    QCOMPARE(window.Preview()->Rendered(), plain);
  }

  // Saving from the window writes the bytes velmora-cli render writes with the same job.
  void SavingMatchesTheCommandLine_data() {
    // Step letters: s is sharpen, c is smart crop, R is turn right, w types width 200, h clicks
    // the width box, W types height 240 and n clicks the resize box. "cRw" maps to --size 200x150
    // because the lock keeps 4:3 (200 × 3 / 4 = 150). "hW" clears the width box (mode 2), matching
    // --bind height with the height typed at its default.
    QTest::addColumn<QString>("steps");  // what the user does, one letter a step
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("name");
    QTest::newRow("defaults, JPEG") << ""
                                    << ""
                                    << "plain.jpg";
    QTest::newRow("sharpen, PNG") << "s"
                                  << "--sharpen"
                                  << "sharp.png";
    QTest::newRow("smart crop, turned, 200 wide, GIF") << "cRw"
                                                       << "--size 200x150 --smart-crop --turn 1"
                                                       << "turned.gif";
    QTest::newRow("height only, BMP") << "hW"
                                      << "--size 320x240 --bind height"
                                      << "tall.bmp";
    QTest::newRow("no resize, TGA") << "n"
                                    << "--no-resize"
                                    << "full.tga";
  }
  // Each row's name gives the output's extension, and both runs use it. The window writes through
  // SaveTo without a dialog. The CLI writes into the same folder under a "cli-" name.
  void SavingMatchesTheCommandLine() {
    QFETCH(QString, steps);
    QFETCH(QString, options);
    QFETCH(QString, name);
    QTemporaryDir folder;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(Landscape());
    for (const QChar step : steps) {
      if (step == 's')
        QTest::mouseClick(Control<QCheckBox>(window, gui::kIdSharpen), Qt::LeftButton);
      if (step == 'c') {
        QTest::mouseClick(Control<QCheckBox>(window, gui::kIdSmartCropping), Qt::LeftButton);
      }
      if (step == 'R')
        QTest::mouseClick(Control<QPushButton>(window, gui::kIdTurnRight), Qt::LeftButton);
      if (step == 'w') TypeInto(Control<QLineEdit>(window, gui::kIdWidth), "200");
      if (step == 'h') {
        QTest::mouseClick(Control<QCheckBox>(window, gui::kIdWidthBinds), Qt::LeftButton);
      }
      if (step == 'W') TypeInto(Control<QLineEdit>(window, gui::kIdHeight), "240");
      if (step == 'n')
        QTest::mouseClick(Control<QCheckBox>(window, gui::kIdResize), Qt::LeftButton);
    }
    const QString fromWindow = folder.filePath("window-" + name);
    QVERIFY(window.SaveTo(fromWindow));
    const QString fromCli = folder.filePath("cli-" + name);
    const vt::CliRun run = vt::RunCli("render " + vt::Quoted(Landscape()) + " -o " +
                                      vt::Quoted(fromCli) + " " + options.toStdString());
    QVERIFY2(run.status == 0, run.output.c_str());
    const QByteArray a = vt::FileBytes(fromWindow), b = vt::FileBytes(fromCli);
    // The non-empty check keeps two empty results from counting as a match.
    QVERIFY(!a.isEmpty());
    QVERIFY2(a == b, qPrintable(name));
  }

  // The open picture is never replaced, whatever name leads to it; the message names
  // the file and suggests another name.
  void SavingOntoTheOriginalIsRefused_data() {
    // Each row reaches the open picture's file by a different name. The "removed" row deletes the
    // file and opens the missing path again before saving.
    QTest::addColumn<QString>("how");
    QTest::newRow("same path") << "same";
    QTest::newRow("relative path") << "relative";
    QTest::newRow("symbolic link") << "symlink";
    QTest::newRow("hard link") << "hardlink";
    QTest::newRow("through a linked folder") << "folderlink";
    QTest::newRow("removed since it opened") << "removed";
  }
  // The window never shows here, since only SaveTo and its message are tested.
  void SavingOntoTheOriginalIsRefused() {
    QFETCH(QString, how);
    QTemporaryDir folder;
    const QString original = folder.filePath("photo.png");
    QVERIFY(QFile::copy(Landscape(), original));
    const QByteArray before = vt::FileBytes(original);
    MainWindow window;
    window.OpenFile(original);
    QString target = original;
    if (how == "relative") {
      QVERIFY(QDir::setCurrent(folder.path()));
      target = "./photo.png";
    } else if (how == "symlink") {
      target = folder.filePath("link.png");
      QVERIFY(QFile::link(original, target));
    } else if (how == "hardlink") {
      target = folder.filePath("hard.png");
      // POSIX link() returns 0 on success and makes a second name for the same file.
      QCOMPARE(link(original.toLocal8Bit().constData(), target.toLocal8Bit().constData()), 0);
    } else if (how == "folderlink") {
      QVERIFY(QFile::link(folder.path(), folder.filePath("again")));
      target = folder.filePath("again/photo.png");
    } else if (how == "removed") {
      QVERIFY(QFile::remove(original));
      window.OpenFile(original);
      // The "./" inside the path still names the removed original.
      target = folder.filePath("./photo.png");
    }
    vt::ShownMessages messages;
    QVERIFY(!window.SaveTo(target));
    // The working directory is moved out of the temporary folder, which is deleted at the end of
    // the test.
    QDir::setCurrent(QDir::tempPath());
    QCOMPARE(messages.texts.size(), size_t{1});
    const QString text = QString::fromStdString(messages.texts.front());
    const QFileInfo named(target);
    for (const QString& word :
         {named.fileName(), QString("photo.png"), named.completeBaseName() + "-thumb.png"}) {
      QVERIFY2(text.contains(word), qPrintable(text));
    }
    // In the removed case nothing may be written back. In every other case the original's bytes
    // must be unchanged.
    if (how == "removed") {
      QVERIFY(!QFile::exists(original));
    } else {
      QCOMPARE(vt::FileBytes(original), before);
    }
  }

  // Ctrl+S and the open picture's own path typed: the dialog refuses, stays open with
  // "photo-thumb.png" offered, and Enter saves under that name.
  void SaveDialogRefusesTheOriginalAndOffersAName() {
    QTemporaryDir folder;
    const QString original = folder.filePath("photo.png");
    QVERIFY(QFile::copy(Landscape(), original));
    const QByteArray before = vt::FileBytes(original);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(original);
    QString refusal;
    // Three answers in order: the picture's own name is typed; a box naming it and
    // "photo-thumb.png" gets OK; then the reopened dialog must offer "photo-thumb.png", and Enter
    // saves under that name.
    ModalSteps steps({TypeName(folder.path(), "photo.png"),
                      Answer(QMessageBox::Ok, {"photo.png", "photo-thumb.png"}, &refusal),
                      {Is<QFileDialog>, [](QWidget* dialog) {
                         auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
                         QCOMPARE(field->text(), QString("photo-thumb.png"));
                         QTest::keyClick(field, Qt::Key_Return);
                       }}});
    // keyClick returns only after the dialog closes, so Done is checked after the whole exchange.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(steps.Done());
    QCOMPARE(vt::FileBytes(original), before);
    QVERIFY(QFileInfo(folder.filePath("photo-thumb.png")).size() > 0);
  }

  // Any other existing file is replaced only when the user says so; a typed name
  // without extension gets the format's and is asked about under that name.
  void SaveDialogAsksBeforeReplacing_data() {
    // The third row types "other" without an extension. The default first format adds ".jpg", and
    // the question names "other.jpg".
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<bool>("replace");
    QTest::newRow("no keeps the file") << "other.jpg"
                                       << "other.jpg" << false;
    QTest::newRow("yes replaces it") << "other.jpg"
                                     << "other.jpg" << true;
    QTest::newRow("extension added, then asked") << "other"
                                                 << "other.jpg" << false;
  }
  void SaveDialogAsksBeforeReplacing() {
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(bool, replace);
    QTemporaryDir folder;
    const QString path = folder.filePath(existing);
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("keep me");
    }
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(Landscape());
    std::vector<ModalSteps::Step> answers = {
        TypeName(folder.path(), typed),
        Answer(replace ? QMessageBox::Yes : QMessageBox::No, {existing, "replace"})};
    // After No the dialog stays open, so Cancel is needed to end the save.
    if (!replace) answers.push_back(Cancel());
    ModalSteps steps(answers);
    QTest::mouseClick(Control<QPushButton>(window, gui::kIdSave), Qt::LeftButton);
    QVERIFY(steps.Done());
    if (replace) {
      // A replaced file starts with the JPEG start-of-image marker, since the default format is
      // JPEG.
      QVERIFY(vt::FileBytes(path).startsWith("\xFF\xD8"));
    } else {
      QCOMPARE(vt::FileBytes(path), QByteArray("keep me"));
    }
  }

  // SaveTo onto a directory fails, leaves the directory in place, and shows one message naming the
  // file and the reason.
  void FailedSaveKeepsTheOldFileAndSaysWhy() {
    QTemporaryDir folder;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(Landscape());
    // A folder where the file should be: nothing is written and the window says why.
    const QString blocked = folder.filePath("taken.png");
    QVERIFY(QDir().mkdir(blocked));
    vt::ShownMessages messages;
    QVERIFY(!window.SaveTo(blocked));
    QVERIFY(QFileInfo(blocked).isDir());
    QCOMPARE(messages.texts.size(), size_t{1});
    QVERIFY(QString::fromStdString(messages.texts.back()).contains("taken.png"));
    QVERIFY(QString::fromStdString(messages.texts.back()).contains("A folder is in the way"));
    // A folder where no file can be made: the system's own reason, not a guess.
    QVERIFY(!window.SaveTo("/proc/velmora-thumb.png"));
    QCOMPARE(messages.texts.size(), size_t{2});
    const QString proc = QString::fromStdString(messages.texts.back());
    QVERIFY2(!proc.contains("disk"), qPrintable(proc));
    QVERIFY2(proc.contains("No such file or directory") || proc.contains("Permission denied") ||
                 proc.contains("ermission"),
             qPrintable(proc));
  }

  // "Visit Site" opens the guide's About section (no home page is set in the build);
  // where the desktop has no program for it, a message shows the path instead.
  void VisitSiteOpensTheGuideOrShowsWhere() {
    // Under offscreen, opening a link does nothing, so the first click shows one message holding
    // the guide's path in the stage folder.
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* visit = Control<QPushButton>(window, gui::kIdVisitSite);
    {
      vt::ShownMessages messages;
      QTest::mouseClick(visit, Qt::LeftButton);  // the offscreen platform opens nothing
      QCOMPARE(messages.texts.size(), size_t{1});
      QVERIFY2(QString::fromStdString(messages.texts.front())
                   .contains(VELMORA_STAGE_DIR "/Velmora Pro.html"),
               messages.texts.front().c_str());
    }
    LinkSink links;
    // The sink takes file URLs through its Open slot. The handler is removed right after the click
    // so it does not outlive links.
    QDesktopServices::setUrlHandler("file", &links, "Open");
    vt::ShownMessages messages;
    QTest::mouseClick(visit, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("file");
    // With a handler that takes the URL, no message appears. Exactly one URL arrives, naming the
    // guide's file with the "about" fragment.
    QVERIFY(messages.texts.empty());
    QCOMPARE(links.opened.size(), 1);
    QCOMPARE(links.opened.front().toLocalFile(), QString(VELMORA_STAGE_DIR "/Velmora Pro.html"));
    QCOMPARE(links.opened.front().fragment(), QString("about"));
  }
};

// QTEST_MAIN builds the application and runs the slots. The .moc include is needed because classes
// with Q_OBJECT are defined in this .cpp.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
