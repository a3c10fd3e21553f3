// The main window driven as a user drives it: real mouse and key events on the
// offscreen platform, against the staged installation folder.
#include "app/gui/main_window.h"

#include <sys/wait.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/gui/information_strip.h"
#include "app/job_settings.h"
#include "app/reduced_source_cache.h"
#include "app/render_pipeline.h"
#include "tests/gui/gui_fixture.h"
#include "ui/controls/lock_control.h"
#include "ui/controls/spin_control.h"
#include "ui/framework/dialog_units.h"
#include "ui/previews/main_preview.h"

using velmora::gui::MainWindow;
namespace app = velmora::app;
namespace gui = velmora::gui;
namespace ui = velmora::ui;
namespace vt = velmora::testing;

namespace {

template <typename T>
T* Control(MainWindow& window, int id) {
  return window.findChild<T*>(QString::number(id));
}

QString Landscape() { return vt::kFixtures + "/landscape.png"; }

// Types a value into a size field and presses Enter.
void TypeInto(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { vt::StartStagedProgram(); }
  void init() { vt::ResetJob(); }

  void StartsWithTheDefaultsAndNothingToActOn() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(Control<QLineEdit>(window, gui::kIdWidth)->text(), QString("320"));
    QCOMPARE(Control<QLineEdit>(window, gui::kIdHeight)->text(), QString("240"));
    QVERIFY(Control<QCheckBox>(window, gui::kIdWidthBinds)->isChecked());
    QVERIFY(Control<QCheckBox>(window, gui::kIdHeightBinds)->isChecked());
    QVERIFY(Control<ui::LockControl>(window, gui::kIdLock)->IsLocked());
    QCOMPARE(Control<QComboBox>(window, gui::kIdFormatList)->currentIndex(), 0);
    for (int id : {gui::kIdCrop, gui::kIdSmartCropping, gui::kIdChangeStyle, gui::kIdAddWatermarks,
                   gui::kIdTurnLeft, gui::kIdTurnRight, gui::kIdSave, gui::kIdFormatSettings}) {
      QVERIFY2(!Control<QWidget>(window, id)->isEnabled(), qPrintable(QString::number(id)));
    }
    QVERIFY(Control<QPushButton>(window, gui::kIdOpen)->isEnabled());
    QVERIFY(window.Strip()->CellTexts().isEmpty());
  }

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
    QCOMPARE(Control<ui::SpinControl>(window, gui::kIdWidthSpin)->isEnabled(), widthFieldEnabled);
    QCOMPARE(Control<QLineEdit>(window, gui::kIdHeight)->isEnabled(), heightFieldEnabled);
    QCOMPARE(Control<QCheckBox>(window, gui::kIdWidthBinds)->isChecked(), mode != 2);
    QCOMPARE(Control<QCheckBox>(window, gui::kIdHeightBinds)->isChecked(), mode != 1);
  }

  void SpinClickStepsOnceAtRelease() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* spin = Control<ui::SpinControl>(window, gui::kIdWidthSpin);
    const QPoint upper(spin->width() / 2, spin->height() / 4);
    QTest::mousePress(spin, Qt::LeftButton, {}, upper);
    QCOMPARE(app::GetTargetSize()->width, 320);  // nothing at the press
    QTest::mouseRelease(spin, Qt::LeftButton, {}, upper);
    QCOMPARE(app::GetTargetSize()->width, 321);
    QCOMPARE(app::GetTargetSize()->height, 240);  // 240 / 320 x 321 = 240.75
    QCOMPARE(Control<QLineEdit>(window, gui::kIdWidth)->text(), QString("321"));
  }

  void UnlockedSidesMoveAlone() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* lock = Control<ui::LockControl>(window, gui::kIdLock);
    QTest::mouseClick(lock, Qt::LeftButton, {}, lock->rect().center());
    QVERIFY(!window.ProportionLock());
    TypeInto(Control<QLineEdit>(window, gui::kIdWidth), "100");
    QCOMPARE(app::GetTargetSize()->height, 240);
  }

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
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.Preview()->size(), QSize(371, 274));
    window.OpenFile(Landscape());
    TypeInto(Control<QLineEdit>(window, gui::kIdWidth), "600");
    QCOMPARE(app::GetTargetSize()->height, 450);
    TypeInto(Control<QLineEdit>(window, gui::kIdHeight), "400");
    QCOMPARE(app::GetTargetSize()->width, 533);
    auto* lock = Control<ui::LockControl>(window, gui::kIdLock);
    QTest::mouseClick(lock, Qt::LeftButton, {}, lock->rect().center());
    TypeInto(Control<QLineEdit>(window, gui::kIdWidth), "600");
    QCOMPARE(app::GetTargetSize()->width, 600);
    QCOMPARE(app::GetTargetSize()->height, 400);
    QVERIFY(window.Preview()->IsReduced());
    const QSize shown = window.Preview()->RenderedSize();
    QVERIFY(shown.width() <= 351 && shown.height() <= 254);
    QVERIFY(shown.width() == 351 || shown.height() == 254);
    QCOMPARE(window.Preview()->HitTest(QPoint(371 - 12, 274 - 12)),
             int(ui::MainPreview::kHitButton));
  }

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
  void CornerDragProjectsOntoTheDiagonal() {
    QFETCH(int, w0);
    QFETCH(int, h0);
    QFETCH(int, bx);
    QFETCH(int, by);
    QFETCH(int, width);
    QFETCH(int, height);
    int32_t w = 0, h = 0;
    ui::MainPreview::ProjectCornerDrag(w0, h0, bx, by, &w, &h);
    QCOMPARE(w, width);
    QCOMPARE(h, height);
  }

  // Dragging with the mouse: the right line 50 px right of the centre gives width 100,
  // and with the lock on a 200 x 100 target follows to 50; a corner with the lock
  // projects; the preview renders once, at the release.
  void GuideLinesDragTheTarget() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(Landscape());
    auto* lock = Control<ui::LockControl>(window, gui::kIdLock);
    QTest::mouseClick(lock, Qt::LeftButton, {}, lock->rect().center());
    TypeInto(Control<QLineEdit>(window, gui::kIdWidth), "200");
    TypeInto(Control<QLineEdit>(window, gui::kIdHeight), "100");
    QTest::mouseClick(lock, Qt::LeftButton, {}, lock->rect().center());
    QVERIFY(window.ProportionLock());

    ui::MainPreview* preview = window.Preview();
    const int cx = preview->width() / 2, cy = preview->height() / 2;
    const QPoint onRight(cx + 100 + 1, cy);
    QCOMPARE(preview->HitTest(onRight), int(ui::MainPreview::kHitRight));
    QTest::mousePress(preview, Qt::LeftButton, {}, onRight);
    QTest::mouseMove(preview, QPoint(cx + 50 + 1, cy));
    QCOMPARE(app::GetTargetSize()->width, 100);
    QCOMPARE(app::GetTargetSize()->height, 50);
    QCOMPARE(Control<QLineEdit>(window, gui::kIdWidth)->text(), QString("100"));
    const QSize before = preview->RenderedSize();
    QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(cx + 50 + 1, cy));
    QVERIFY(preview->RenderedSize() != before);  // rendered again at the release

    // Size-lock mode 1: the top line cannot be grabbed.
    QTest::mouseClick(Control<QCheckBox>(window, gui::kIdHeightBinds), Qt::LeftButton);
    QCOMPARE(*app::GetSizeLockMode(), 1);
    const QPoint onTop(cx + 10, cy - 25 - 3);
    QCOMPARE(preview->HitTest(onTop), int(ui::MainPreview::kHitTop));
    QTest::mousePress(preview, Qt::LeftButton, {}, onTop);
    QTest::mouseMove(preview, QPoint(cx + 10, cy - 80));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(cx + 10, cy - 80));
    QCOMPARE(app::GetTargetSize()->height, 50);
  }

  // A file no reader serves still opens: no picture, 0 x 0, and saving says so.
  void UnreadableFileOpensButCannotBeSaved() {
    QTemporaryDir folder;
    const QString path = folder.filePath("notes.xyz");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2000, 'x'));
    file.close();
    vt::ShownMessages messages;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(path);
    QVERIFY(window.Preview()->Rendered().isNull());
    QCOMPARE(window.Strip()->CellTexts().value(1), QString("Width: 0, Height: 0;"));
    QVERIFY(!window.SaveTo(folder.filePath("out.jpg")));
    QCOMPARE(messages.texts.size(), size_t{1});
    QCOMPARE(messages.texts.front(), std::string("Can't generate image!"));
    QVERIFY(!QFile::exists(folder.filePath("out.jpg")));
  }

  // A name wider than 125 pixels is cut to its first characters and "...".
  void LongNamesAreCutInTheStrip() {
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
    QVERIFY(QFontMetrics(ui::LabelFont(false)).horizontalAdvance(shown.chopped(3)) < 125);
    window.OpenFile(Landscape());
    QCOMPARE(window.Strip()->ShownName(), QString("landscape.png"));
  }

  // --help and --version answer on a terminal without any display.
  void HelpAndVersionNeedNoDisplay() {
    const std::string program =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" VELMORA_STAGE_DIR "/velmora'";
    for (const char* option : {"--version", "--help"}) {
      FILE* pipe = popen((program + " " + option + " 2>&1").c_str(), "r");
      QVERIFY(pipe != nullptr);
      std::string output;
      char buffer[512];
      while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
      const int status = pclose(pipe);
      QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, output.c_str());
      QVERIFY2(
          output.find(std::string(option) == "--version" ? "0." : "[picture]") != std::string::npos,
          output.c_str());
    }
  }

  // A damaged picture (a PNG cut short) never takes the window down.
  void TruncatedPictureKeepsTheWindowAlive() {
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
    QVERIFY(!a.isEmpty());
    QVERIFY2(a == b, qPrintable(name));
  }

  void FailedSaveKeepsTheOldFileAndSaysWhy() {
    QTemporaryDir folder;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(Landscape());
    // A folder where the file should be: nothing is written and the window says why.
    const QString blocked = folder.filePath("taken.png");
    QVERIFY(QDir().mkdir(blocked));
    QTimer::singleShot(0, [] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        QVERIFY(qobject_cast<QMessageBox*>(box) != nullptr);
        QVERIFY(qobject_cast<QMessageBox*>(box)->text().contains("taken.png"));
        box->close();
      }
    });
    QVERIFY(!window.SaveTo(blocked));
    QVERIFY(QFileInfo(blocked).isDir());
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
