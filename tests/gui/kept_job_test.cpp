// The whole job in a job file and between runs: a job saved from the window renders in
// velmora-cli exactly as the window saves, the job closing the window comes back at the
// next start with its recent pictures, "Reset Settings" returns to a new window's job,
// and a kept job that can't be used is set aside without stopping the program.
#include <fcntl.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/gui/batch_window.h"
#include "app/gui/file_types.h"
#include "app/gui/main_window.h"
#include "app/job/job_file.h"
#include "app/job_settings.h"
#include "app/state_files.h"
#include "app/source_crop.h"
#include "host/image_file_services.h"
#include "imaging/styles/style_settings.h"
#include "imaging/watermark/watermark_settings.h"
#include "tests/gui/gui_fixture.h"
#include "app/gui/controls/lock_control.h"

using velmora::gui::MainWindow;
namespace app = velmora::app;
namespace gui = velmora::gui;
namespace imaging = velmora::imaging;
namespace job = velmora::job;
namespace watermark = velmora::imaging::watermark;
namespace vt = velmora::testing;

namespace {

// Controls are found by their object name, the decimal id; a missing control gives nullptr, which
// callers dereference without a check.
template <typename T>
T* Control(MainWindow& window, int id) {
  return window.findChild<T*>(QString::number(id));
}

// The shared source picture for every row; it is also passed to velmora-cli so both renders start
// from the same file.
QString Landscape() { return vt::kFixtures + "/landscape.png"; }
QString Icon() { return VELMORA_SOURCE_DIR "/tests/watermark/fixtures/several.ico"; }

// Selecting all first makes the typed text replace the field's value, and Return commits it as a
// user would.
void TypeInto(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// The current entry of the source list; it is only dereferenced after a picture has been opened.
app::ImageSource& Current() { return *app::GetSourceList()->Current(); }

// Sets what a dialog's OK would set, after the window has its picture.
using WindowState = std::function<void(MainWindow&)>;

// The flags are captured by value; the window argument is unused and only the style record
// changes.
WindowState Effect(int32_t flags) {
  return [flags](MainWindow&) { imaging::GetStyleSelection()->effectFlags = flags; };
}

// Standard error of the process, caught while `run` runs.
std::string StandardErrorOf(const std::function<void()>& run) {
  // The folder and the captured file are removed when this returns, which is after the bytes have
  // been read.
  QTemporaryDir folder;
  const QString path = folder.filePath("stderr.txt");
  // Flushing before the swap keeps earlier buffered output out of the capture; flushing after
  // makes sure everything written during run reaches the file before descriptor 2 is restored.
  fflush(stderr);
  // A duplicate of the real standard error, put back afterwards so later output goes to the
  // terminal again.
  const int saved = dup(STDERR_FILENO);
  const int file = open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(file, STDERR_FILENO);
  run();
  fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(file);
  return vt::FileBytes(path).toStdString();
}

// The records a new process starts with.
void StartAgain() {
  // Records are globals that outlive a window in this process, so a restart is imitated by
  // resetting them and the session batch choices.
  vt::ResetJob();
  gui::SessionBatchChoices() = gui::BatchChoices{};
}

}  // namespace

class KeptJobTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { vt::StartStagedProgram(); }
  // Runs before each test function and each data row.
  void init() {
    StartAgain();
    // The writers' settings as a new window hands them over.
    velmora::host::SetJpegQuality(95);
    velmora::host::SetGifColours(256);
    velmora::host::SetPngSettings(2, 0, 1);
    velmora::host::SetBmpBits(24);
    velmora::host::SetWebpSettings(90, 0);
    velmora::host::SetAvifSettings(60, 6);
    // Without a kept job or a recent-files list on disk, no test sees what an earlier one left
    // behind.
    QDir().remove(QString::fromStdString(job::KeptJobPath()));
    QDir().remove(QString::fromStdString(app::RecentFilesPath()));
  }

  // "Save Job..." from the batch window, then velmora-cli render --job: the bytes the
  // window saves, for states a job file could not hold before.
  void SavedJobRendersAsTheWindowSaves_data() {
    QTest::addColumn<WindowState>("state");
    QTest::addColumn<int>("format");  // the window's list entry
    // Takes the name and format first for readability, but streams the state first to match the
    // column order above.
    const auto row = [](const char* name, int format, WindowState state) {
      QTest::newRow(name) << state << format;
    };
    row("hand crop", 0, [](MainWindow&) { Current().manualRect = {0.1f, 0.2f, 0.8f, 0.9f}; });
    row("hand crop, turned right twice", 2, [](MainWindow& window) {
      for (int i = 0; i < 2; ++i) {
        // Two right turns, applied before the crop is drawn.
        QTest::mouseClick(Control<QPushButton>(window, gui::kIdTurnRight), Qt::LeftButton);
      }
      Current().manualRect = {0.05f, 0.3f, 0.6f, 0.95f};
    });
    row("smart crop moved by hand, turned left", 0, [](MainWindow& window) {
      QTest::mouseClick(Control<QPushButton>(window, gui::kIdTurnLeft), Qt::LeftButton);
      // Clicking turns Smart-Cropping on, which gives the source a smart rectangle to shrink. For
      // a rectangle spanning 0 to 1 across, across is 0.1 and the new edges are 0.1 and 0.9.
      QTest::mouseClick(Control<QCheckBox>(window, gui::kIdSmartCropping), Qt::LeftButton);
      // Drawn smaller by hand, a tenth off each side.
      imaging::CropRect& smart = Current().smartRect;
      const float across = (smart.right - smart.left) / 10, down = (smart.bottom - smart.top) / 10;
      smart = {smart.left + across, smart.top + down, smart.right - across, smart.bottom - down};
    });
    row("effect: none", 2, Effect(0));
    row("effect: corners alone", 2, Effect(imaging::kEffectCornerMask));
    row("effect: soft border, square", 2, Effect(imaging::kEffectSoftBorder));
    row("effect: bevel and shadow, square", 2,
        Effect(imaging::kEffectBevel | imaging::kEffectShadow));
    row("effect: soft border and shadow", 2,
        Effect(imaging::kEffectCornerMask | imaging::kEffectSoftBorder | imaging::kEffectShadow));
    row("effect: all four", 2,
        Effect(imaging::kEffectCornerMask | imaging::kEffectSoftBorder | imaging::kEffectBevel |
               imaging::kEffectShadow));
    row("sharpen at 0.6", 0, [](MainWindow& window) {
      // The opacity goes into the record before the check box is clicked on.
      app::GetSharpenSettings()->opacity = 0.6f;
      QTest::mouseClick(Control<QCheckBox>(window, gui::kIdSharpen), Qt::LeftButton);
    });
    row("dated text, font sized by its cell, charset", 0, [](MainWindow&) {
      // Text placeholders, font face, height, weight, charset, date source and colour all go
      // through the job file here.
      watermark::WatermarkSettings& marks = *watermark::GetWatermarkSettings();
      marks.watermarkText = "Made #dddd #d #MMMM #yyyy";
      marks.textFont.faceName = "DejaVu Sans";
      marks.textFont.height = 19;
      marks.textFont.weight = 700;
      marks.textFont.charset = 1;
      marks.dateSource = watermark::kDateNow;
      marks.textColor = 0x2080F0;
    });
    row("icon logo, second entry, embossed", 2, [](MainWindow&) {
      watermark::WatermarkSettings& marks = *watermark::GetWatermarkSettings();
      // The logo is an icon file; the second entry of it is chosen by index 1.
      marks.logoPath = Icon().toStdString();
      marks.logoIconIndex = 1;
      marks.logoEmboss = 1;
      marks.logoOpacity = 65;
      marks.logoAnchor = watermark::kAnchorLeftTop;
    });
    // What each settings dialog's OK does: the record, and the writer handed its values.
    row("JPEG at quality 61", 0, [](MainWindow&) {
      // Each setting row sets both the record, which the saved job carries, and the writer, which
      // the window's save uses, so both paths see the same value.
      app::GetOutputFormatSettings()->jpegQuality = 61;
      velmora::host::SetJpegQuality(61);
    });
    row("GIF of 17 colours", 1, [](MainWindow&) {
      app::GetOutputFormatSettings()->gifColours = 17;
      velmora::host::SetGifColours(17);
    });
    row("PNG of 8 bits, interlaced", 2, [](MainWindow&) {
      app::GetOutputFormatSettings()->pngColourMode = 1;
      app::GetOutputFormatSettings()->pngInterlaced = 1;
      velmora::host::SetPngSettings(1, 1, app::GetOutputFormatSettings()->pngFourth);
    });
    row("BMP of 32 bits", 3, [](MainWindow&) {
      app::GetOutputFormatSettings()->bmpBits = 32;
      velmora::host::SetBmpBits(32);
    });
    // TGA has no settings of its own; only the list entry changes.
    row("TGA", 4, [](MainWindow&) {});
    row("WebP at quality 70", 5, [](MainWindow&) {
      app::GetOutputFormatSettings()->webpQuality = 70;
      velmora::host::SetWebpSettings(70, 0);
    });
    row("WebP without loss, on a transparent background", 5, [](MainWindow&) {
      app::GetOutputFormatSettings()->webpLossless = 1;
      velmora::host::SetWebpSettings(app::GetOutputFormatSettings()->webpQuality, 1);
      // The lossless flag is handed over with the current quality, and the background change is
      // carried by the mask record.
      imaging::GetMaskSettings()->background = imaging::kTransparentBackground;
    });
    row("AVIF at quality 45, speed 8", 6, [](MainWindow&) {
      app::GetOutputFormatSettings()->avifQuality = 45;
      app::GetOutputFormatSettings()->avifSpeed = 8;
      velmora::host::SetAvifSettings(45, 8);
    });
    row("AVIF as a new window has it, JPEG quality elsewhere", 6, [](MainWindow&) {
      // JPEG quality changes while the list is on AVIF; the window's save and velmora-cli must
      // still agree.
      app::GetOutputFormatSettings()->jpegQuality = 20;
      velmora::host::SetJpegQuality(20);
    });
  }
  void SavedJobRendersAsTheWindowSaves() {
    QFETCH(WindowState, state);
    QFETCH(int, format);
    QTemporaryDir folder;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(Landscape());
    // The list entry is set first, and the row's state is applied on top of it.
    Control<QComboBox>(window, gui::kIdFormatList)->setCurrentIndex(format);
    state(window);
    // The extension follows the list entry, so both outputs use the same writer.
    const QString extension = gui::SaveDefaultExtension(format);
    const QString fromWindow = folder.filePath("window." + extension);
    QVERIFY(window.SaveTo(fromWindow));

    const QString jobFile = folder.filePath("job.json");
    {
      gui::BatchChoices choices;
      gui::BatchWindow batch(&window, choices);
      QVERIFY(batch.SaveJob(jobFile));
    }
    const QString fromCli = folder.filePath("cli." + extension);
    // Paths are quoted because RunCli hands the line to the shell.
    const vt::CliRun run = vt::RunCli("render --job " + vt::Quoted(jobFile) + " " +
                                      vt::Quoted(Landscape()) + " -o " + vt::Quoted(fromCli));
    // On failure the message shows velmora-cli's output followed by the job file.
    QVERIFY2(run.status == 0, (run.output + vt::FileBytes(jobFile).toStdString()).c_str());
    const QByteArray a = vt::FileBytes(fromWindow), b = vt::FileBytes(fromCli);
    // Two missing files would compare equal, so the window's output must have bytes before the
    // comparison means anything.
    QVERIFY(!a.isEmpty());
    // The comparison is byte for byte, so any setting lost from the job file shows up here.
    QVERIFY2(a == b, vt::FileBytes(jobFile).constData());
  }

  // Escape closes at once and the job goes with it into the kept job; the next start
  // finds the window as it was left.
  void EscapeKeepsTheJobForTheNextStart() {
    QPoint place;
    {
      MainWindow window;
      // With keeping on, closing the window writes the kept job.
      window.KeepJobBetweenRuns(true);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      window.OpenFile(Landscape());
      // Clicking the padlock turns the proportion lock off; the second window checks that it stays
      // off.
      QTest::mouseClick(Control<velmora::gui::controls::LockControl>(window, gui::kIdLock), Qt::LeftButton);
      TypeInto(Control<QLineEdit>(window, gui::kIdWidth), "200");
      QTest::mouseClick(Control<QCheckBox>(window, gui::kIdSharpen), Qt::LeftButton);
      QTest::mouseClick(Control<QPushButton>(window, gui::kIdTurnRight), Qt::LeftButton);
      Control<QComboBox>(window, gui::kIdFormatList)->setCurrentIndex(2);
      app::GetOutputFormatSettings()->pngInterlaced = 1;
      imaging::GetMaskSettings()->byHeight = 1;
      Current().manualRect = {0.25f, 0.25f, 0.75f, 0.75f};
      watermark::GetWatermarkSettings()->watermarkText = "kept #yyyy";
      gui::SessionBatchChoices().nameTemplate = "{n:3}-{name}";
      // The position is read back after the move, because the window system may place the window
      // elsewhere.
      window.move(40, 60);
      place = window.pos();
      // Escape hides the window at once, and the kept job is written as it closes.
      QTest::keyClick(&window, Qt::Key_Escape);
      QVERIFY(!window.isVisible());
    }
    // The kept job carries the format marker at version 1.
    const QByteArray kept = vt::FileBytes(QString::fromStdString(job::KeptJobPath()));
    QVERIFY2(kept.contains("\"velmora-job\": 1"), kept.constData());

    // The records in memory are reset, so everything checked below must come from the kept job on
    // disk.
    StartAgain();
    MainWindow window;
    // Turning keeping on for the new window is what loads the kept job.
    window.KeepJobBetweenRuns(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(QString::fromStdString(window.SourcePath()),
             QFileInfo(Landscape()).absoluteFilePath());
    QCOMPARE(Control<QLineEdit>(window, gui::kIdWidth)->text(), QString("200"));
    QVERIFY(!window.ProportionLock());
    QVERIFY(Control<QCheckBox>(window, gui::kIdSharpen)->isChecked());
    // One right turn before closing comes back as one quarter turn.
    QCOMPARE(Current().quarterTurns, 1);
    QCOMPARE(Current().manualRect.left, 0.25f);
    QCOMPARE(Control<QComboBox>(window, gui::kIdFormatList)->currentIndex(), 2);
    QCOMPARE(app::GetOutputFormatSettings()->pngInterlaced, 1);
    QCOMPARE(imaging::GetMaskSettings()->byHeight, 1);
    QCOMPARE(watermark::GetWatermarkSettings()->watermarkText, std::string("kept #yyyy"));
    QCOMPARE(gui::SessionBatchChoices().nameTemplate, QString("{n:3}-{name}"));
    QCOMPARE(window.pos(), place);
  }

  // The last ten pictures opened come back at the next start, newest first, without the
  // ones gone meanwhile, and the preview's "Open Recent" opens them.
  void RecentPicturesAreKeptAndPruned() {
    QTemporaryDir folder;
    QStringList pictures;
    // Twelve copies under different names, two more than the list keeps.
    for (int i = 1; i <= 12; ++i) {
      pictures << folder.filePath(QString("photo %1.png").arg(i));
      QVERIFY(QFile::copy(Landscape(), pictures.back()));
    }
    {
      MainWindow window;
      window.KeepJobBetweenRuns(false);
      for (const QString& picture : pictures) window.OpenFile(picture);
      // Opening a listed picture again moves it to the front and does not add a second entry, so
      // with a limit of ten, pictures 0 and 1 drop off the end.
      window.OpenFile(pictures[5]);  // opened again: first, listed once
      QStringList expected{pictures[5], pictures[11], pictures[10], pictures[9], pictures[8],
                           pictures[7], pictures[6], pictures[4], pictures[3], pictures[2]};
      QCOMPARE(window.RecentFiles(), expected);
      // A missing file is left out of what RecentFiles returns, giving 9 entries.
      QVERIFY(QFile::remove(pictures[10]));
      QCOMPARE(window.RecentFiles().size(), 9);  // the menu never offers a missing one
    }
    StartAgain();
    MainWindow window;
    window.KeepJobBetweenRuns(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QStringList kept = window.RecentFiles();
    QCOMPARE(kept.size(), 9);
    QCOMPARE(kept.front(), pictures[5]);
    QVERIFY(!kept.contains(pictures[10]));
    // The list comes back, but no picture is opened at start.
    QCOMPARE(QString::fromStdString(window.SourcePath()), QString());

    // The third entry of "Open Recent" in the preview's menu.
    QStringList offered;
    // The timer polls every 10 ms for the open popup, so the menu can be worked from inside the
    // context-menu handling below.
    QTimer chooser;
    chooser.setInterval(10);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions()) {
        // Only the "Open Recent" entry with a submenu is used; the submenu's tooltips are compared
        // with the kept paths.
        if (action->text() != "Open Recent" || action->menu() == nullptr) continue;
        for (QAction* entry : action->menu()->actions()) offered << entry->toolTip();
        // value gives nullptr if there are fewer than three entries, and the trigger is skipped.
        QAction* third = action->menu()->actions().value(2);
        // The popup is closed before the entry is triggered.
        menu->close();
        if (third != nullptr) third->trigger();
      }
    });
    chooser.start();
    QWidget* preview = window.findChild<QWidget*>(QString::number(gui::kIdPreview));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            preview->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(preview, &event);
    // The context-menu event has been handled by now, so stopping here keeps the timer from acting
    // on later popups.
    chooser.stop();
    QCOMPARE(offered, kept);
    QCOMPARE(QString::fromStdString(window.SourcePath()), kept[2]);
    // Opening from the menu moves that picture to the front, both in the window and in the file on
    // disk.
    QCOMPARE(window.RecentFiles().front(), kept[2]);
    QCOMPARE(window.windowTitle(), QFileInfo(kept[2]).fileName() + " - Velmora Free");
    const std::vector<std::string> onDisk = app::ReadRecentFiles(app::RecentFilesPath());
    QCOMPARE(QString::fromStdString(onDisk.front()), kept[2]);
  }

  // "Reset Settings" in the preview's menu: the job of a new window, the picture kept.
  void ResetSettingsFromThePreviewMenu() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.OpenFile(Landscape());
    // The width the job gives this picture, kept so the reset can be checked against it.
    const QString width = Control<QLineEdit>(window, gui::kIdWidth)->text();
    TypeInto(Control<QLineEdit>(window, gui::kIdWidth), "123");
    QTest::mouseClick(Control<QCheckBox>(window, gui::kIdSharpen), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(window, gui::kIdTurnRight), Qt::LeftButton);
    Control<QComboBox>(window, gui::kIdFormatList)->setCurrentIndex(3);
    app::GetOutputFormatSettings()->bmpBits = 8;
    watermark::GetWatermarkSettings()->watermarkText = "gone";
    imaging::GetStyleSelection()->effectFlags = 0;

    QTimer chooser;
    chooser.setInterval(10);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
      if (QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (QAction* action : menu->actions()) {
          // Marks the entry and lets Return activate it, the way a keyboard user would choose it.
          if (action->text() == "Reset Settings") menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
      }
    });
    chooser.start();
    QWidget* preview = window.findChild<QWidget*>(QString::number(gui::kIdPreview));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            preview->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(preview, &event);
    chooser.stop();

    // The reset keeps the picture open and puts the job back to what a new window has, including
    // BMP at 24 bits and the bevel-and-shadow effect.
    QVERIFY(window.IsFileOpen());
    QCOMPARE(Control<QLineEdit>(window, gui::kIdWidth)->text(), width);
    QVERIFY(!Control<QCheckBox>(window, gui::kIdSharpen)->isChecked());
    QCOMPARE(Current().quarterTurns, 0);
    QCOMPARE(Control<QComboBox>(window, gui::kIdFormatList)->currentIndex(), 0);
    QCOMPARE(app::GetOutputFormatSettings()->bmpBits, 24);
    QVERIFY(watermark::GetWatermarkSettings()->watermarkText.empty());
    QCOMPARE(imaging::GetStyleSelection()->effectFlags, imaging::kEffectBevelAndShadow);
  }

  // A kept job that can't be used is set aside with one line on standard error, and the
  // window starts with a new job.
  void UnusableKeptJobIsSetAside_data() {
    // An empty value means a folder is created at the kept job's path, which can't be read as a
    // file.
    QTest::addColumn<QByteArray>("contents");  // empty: a folder in the file's place
    QTest::addColumn<QString>("says");
    QTest::newRow("damaged") << QByteArray("{\"velmora-job\": 1, \"render\": {") << "syntax";
    QTest::newRow("newer") << QByteArray("{\"velmora-job\": 2}") << "newer";
    QTest::newRow("bad value") << QByteArray(R"({"velmora-job": 1, "render": {"quality": "high"}})")
                               << "render.quality";
    QTest::newRow("unknown window key")
        << QByteArray(R"({"velmora-job": 1, "window": {"zoom": 2}})") << "window.zoom";
    QTest::newRow("unreadable") << QByteArray() << "cannot read";
  }
  void UnusableKeptJobIsSetAside() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, says);
    const QString path = QString::fromStdString(job::KeptJobPath());
    // Leftovers from an earlier row may be a folder or a file, so both removals are tried.
    QDir().rmdir(path + ".unusable");
    QFile::remove(path + ".unusable");
    if (contents.isEmpty()) {
      QVERIFY(QDir().mkpath(path));
    } else {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(contents);
    }
    MainWindow window;
    // Only the load is captured, so the single line counted below comes from setting the job
    // aside.
    const std::string errors = StandardErrorOf([&] { window.KeepJobBetweenRuns(true); });
    QCOMPARE(std::count(errors.begin(), errors.end(), '\n'), 1);
    QVERIFY2(errors.find(says.toStdString()) != std::string::npos, errors.c_str());
    QVERIFY2(errors.find("set aside") != std::string::npos, errors.c_str());
    // The unusable job is moved to the ".unusable" name, not deleted, and a file keeps its bytes.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(path + ".unusable"));
    if (!contents.isEmpty()) QCOMPARE(vt::FileBytes(path + ".unusable"), contents);
    QVERIFY(!window.IsFileOpen());
    // The job in use is a new window's, with JPEG quality back at 95.
    QCOMPARE(app::GetOutputFormatSettings()->jpegQuality, 95);
    // Closing writes a new kept job in its place.
    window.show();
    // Closing with Escape writes a valid kept job where the unusable one was.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(vt::FileBytes(path).contains("\"velmora-job\": 1"));
    // Removes the set-aside copy so the next data row starts without it.
    QDir().rmdir(path + ".unusable");
    QFile::remove(path + ".unusable");
  }
};

// Creates the application object and runs the slots, calling init before each test function and
// each data row.
QTEST_MAIN(KeptJobTest)
#include "kept_job_test.moc"
