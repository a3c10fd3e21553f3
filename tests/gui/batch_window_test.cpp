// The batch window and its progress window, driven on the offscreen platform against
// the staged installation folder: the example names, the bytes written, failures,
// stopping, the saved job and the ways in from the main window.
#include "app/gui/batch_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/gui/batch_progress_window.h"
#include "app/gui/job_loading.h"
#include "app/gui/main_window.h"
#include "app/gui/options_dialog.h"
#include "app/job_settings.h"
#include "app/size_text.h"
#include "imaging/watermark/watermark_settings.h"
#include "tests/gui/gui_fixture.h"

namespace app = velmora::app;
namespace batch = velmora::batch;
namespace gui = velmora::gui;
namespace vt = velmora::testing;
namespace watermark = velmora::imaging::watermark;

namespace {

QString Landscape() { return vt::kFixtures + "/landscape.png"; }

// Copies of the landscape under the given names in `folder`; their paths.
QStringList Copies(const QTemporaryDir& folder, const QStringList& names) {
  QStringList paths;
  for (const QString& name : names) {
    const QString path = folder.filePath(name);
    QFile::copy(Landscape(), path);
    paths << path;
  }
  return paths;
}

void WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(text);
}

template <typename T>
T* Child(QWidget& window, const char* name) {
  return window.findChild<T*>(name);
}

// Clicks "Start" and expects the window to accept with a plan.
bool Start(gui::BatchWindow& window) {
  QTest::mouseClick(Child<QPushButton>(window, "start"), Qt::LeftButton);
  return window.result() == QDialog::Accepted;
}

// Runs a planned batch in the progress window until it ends.
// `count` names of one picture large enough that a run of many takes a while: noise,
// so it does not compress away. The picture is noise.bmp in the folder.
QStringList NoisePictures(const QTemporaryDir& folder, int count) {
  QImage big(1600, 1200, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < big.height(); ++y) {
    auto* row = reinterpret_cast<quint32*>(big.scanLine(y));
    for (int x = 0; x < big.width(); ++x) row[x] = 0xFF000000u | (random.generate() & 0xFFFFFF);
  }
  const QString source = folder.filePath("noise.bmp");
  QStringList pictures;
  if (!big.save(source)) return pictures;
  for (int i = 0; i < count; ++i) {
    const QString path = folder.filePath(QString("p%1.bmp").arg(i, 2, 10, QChar('0')));
    if (QFile::link(source, path)) pictures << path;
  }
  return pictures;
}

bool RunToEnd(gui::BatchProgressWindow& progress) {
  progress.show();
  return QTest::qWaitFor([&] { return progress.Finished(); }, 120000);
}

// Runs the job file's batch with velmora-cli over the pictures and compares the named
// files it writes with those the window wrote, byte for byte.
bool SameFilesAsTheCommandLine(const QString& job, const QStringList& pictures,
                               const QString& fromWindow, const QStringList& names) {
  const QString fromCli = QFileInfo(fromWindow).absolutePath() + "/cli";
  QStringList quoted;
  for (const QString& picture : pictures) quoted << QString::fromStdString(vt::Quoted(picture));
  const vt::CliRun run =
      vt::RunCli("batch --job " + vt::Quoted(job) + " -o " + vt::Quoted(fromCli) + " --quiet " +
                 quoted.join(' ').toStdString());
  if (run.status != 0) {
    qWarning("velmora-cli: %s", run.output.c_str());
    return false;
  }
  for (const QString& name : names) {
    const QByteArray bytes = vt::FileBytes(fromWindow + "/" + name);
    if (bytes.isEmpty() || bytes != vt::FileBytes(fromCli + "/" + name)) {
      qWarning("%s differs", qPrintable(name));
      return false;
    }
  }
  return true;
}

// Opening links would start a file manager; the tests' links go nowhere.
class LinkSink : public QObject {
  Q_OBJECT
 public slots:
  void Open(const QUrl& url) { opened.append(url); }

 public:
  QList<QUrl> opened;
};

}  // namespace

class BatchWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { vt::StartStagedProgram(); }
  void init() {
    vt::ResetJob();
    app::GetSourceList()->Clear();
  }

  // The example shows the names of the first three pictures as the template makes them,
  // in the format the main window chose, and changes as the template is typed.
  void ExampleFollowsTheTemplate_data() {
    QTest::addColumn<QString>("nameTemplate");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("expected");
    // Files added together come in natural order; the notes sort between alpha and beta.
    QTest::newRow("name") << "{name}" << 0 << QStringList{"alpha.jpg", "beta.jpg", "delta.jpg"};
    QTest::newRow("counter skips what is no picture, PNG")
        << "{n:3}-{name}" << 2 << QStringList{"001-alpha.png", "002-beta.png", "003-delta.png"};
    QTest::newRow("extension, TGA")
        << "{ext} {name}" << 4 << QStringList{"png alpha.tga", "png beta.tga", "png delta.tga"};
    QTest::newRow("AVIF") << "{name}" << 6 << QStringList{"alpha.avif", "beta.avif", "delta.avif"};
  }

  // The counter's start and step, the letter case and what spaces become change the
  // example as they are set.
  void ExampleFollowsTheNamingRules_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("letterCase");
    QTest::addColumn<QString>("spaces");  // empty: spaces stay
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("start and step")
        << 8 << 5 << 0 << "" << QStringList{"08 Alpha.jpg", "13 Beta.jpg", "18 Gamma.jpg"};
    QTest::newRow("counting down, lower case")
        << 2 << -1 << 1 << "" << QStringList{"02 alpha.jpg", "01 beta.jpg", "00 gamma.jpg"};
    QTest::newRow("upper case, spaces become dashes")
        << 1 << 1 << 2 << "-" << QStringList{"01-ALPHA.jpg", "02-BETA.jpg", "03-GAMMA.jpg"};
    QTest::newRow("a slash is refused")
        << 1 << 1 << 0 << "/" << QStringList{"Spaces cannot become a /."};
  }
  void ExampleFollowsTheNamingRules() {
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, letterCase);
    QFETCH(QString, spaces);
    QFETCH(QStringList, expected);
    QTemporaryDir folder;
    *app::GetTargetSize() = {100, 100};
    gui::BatchChoices choices;
    gui::BatchWindow window(nullptr, choices);
    window.show();
    window.AddPaths(Copies(folder, {"Alpha.png", "Beta.png", "Gamma.png"}));
    Child<QLineEdit>(window, "nameTemplate")->setText("{n:2} {name}");
    Child<QSpinBox>(window, "counterStart")->setValue(start);
    Child<QSpinBox>(window, "counterStep")->setValue(step);
    Child<QComboBox>(window, "letterCase")->setCurrentIndex(letterCase);
    if (!spaces.isEmpty()) {
      QTest::mouseClick(Child<QCheckBox>(window, "replaceSpaces"), Qt::LeftButton);
      QLineEdit* field = Child<QLineEdit>(window, "spaces");
      QVERIFY(field->isEnabled());
      field->setText(spaces);
    }
    QCOMPARE(window.ExampleNames(), expected);
  }
  void ExampleFollowsTheTemplate() {
    QFETCH(QString, nameTemplate);
    QFETCH(int, format);
    QFETCH(QStringList, expected);
    QTemporaryDir folder;
    app::GetOutputFormatSettings()->formatIndex = format;
    *app::GetTargetSize() = {100, 100};
    const QStringList pictures =
        Copies(folder, {"alpha.png", "beta.png", "gamma.png", "delta.png"});
    const QString notes = folder.filePath("beta notes.txt");
    WriteText(notes, "no picture");
    gui::BatchChoices choices;
    gui::BatchWindow window(nullptr, choices);
    window.show();
    window.AddPaths({pictures[0], notes, pictures[1], pictures[2], pictures[3]});
    QCOMPARE(Child<QListWidget>(window, "pictures")->count(), 5);
    QLineEdit* field = Child<QLineEdit>(window, "nameTemplate");
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, nameTemplate);
    QCOMPARE(window.ExampleNames(), expected);
  }

  // Dropped files and folders join the list once each (a folder with its pictures, and
  // with "With subfolders" those below it); Remove takes the selected ones out.
  void DropsAddAndRemoveTakesOut() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath("inner"));
    const QStringList pictures = Copies(folder, {"a.png", "b.png", "inner/c.png"});
    gui::BatchChoices choices;
    gui::BatchWindow window(nullptr, choices);
    window.show();
    Child<QCheckBox>(window, "recursive")->setChecked(true);
    const auto drop = [&](const QStringList& paths) {
      QMimeData data;
      QList<QUrl> urls;
      for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
      data.setUrls(urls);
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&window, &enter);
      QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&window, &dropped);
      return enter.isAccepted();
    };
    QVERIFY(drop({pictures[0]}));
    QVERIFY(drop({folder.path(), pictures[1]}));
    QListWidget* list = Child<QListWidget>(window, "pictures");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    QCOMPARE(shown, (QStringList{pictures[0], pictures[1], pictures[2]}));
    QCOMPARE(choices.pictures[2].subfolder, std::string("inner"));
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    QTest::mouseClick(Child<QPushButton>(window, "remove"), Qt::LeftButton);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), pictures[1]);
    QCOMPARE(choices.pictures.size(), size_t{1});
  }

  // Pictures added together are listed in natural order and counted with their size;
  // two of them that would get one name are named, and one click adds {ext} to the
  // template, after which every picture has a name of its own.
  void CollidingNamesAreExplainedAndFixedWithOneClick() {
    QTemporaryDir folder;
    const QStringList pictures = Copies(folder, {"clip 10.png", "clip 2.png", "clip.png"});
    {
      // A second picture under the same name, in another readable format.
      const QImage picture(Landscape());
      QVERIFY(picture.save(folder.filePath("clip.bmp")));
    }
    QFile notes(folder.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    gui::BatchChoices choices;
    gui::BatchWindow window(nullptr, choices);
    window.show();
    window.AddPaths({folder.filePath("notes.txt"), pictures[2], pictures[0], pictures[1],
                     folder.filePath("clip.bmp")});
    QListWidget* list = Child<QListWidget>(window, "pictures");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << QFileInfo(list->item(i)->text()).fileName();
    QCOMPARE(shown, (QStringList{"clip 2.png", "clip 10.png", "clip.bmp", "clip.png", "notes.txt"}));
    qint64 bytes = 0;
    for (const char* name : {"clip 2.png", "clip 10.png", "clip.bmp", "clip.png"}) {
      bytes += QFileInfo(folder.filePath(name)).size();
    }
    QCOMPARE(window.Summary(), QString("4 pictures, %1; 1 other file will be skipped")
                                   .arg(QString::fromStdString(app::FormatSizeText(bytes))));

    Child<QLineEdit>(window, "nameTemplate")->setText("{name}");
    QVERIFY2(window.Collision().contains(folder.filePath("clip.bmp") + " and " +
                                         folder.filePath("clip.png") + " both become"),
             qPrintable(window.Collision()));
    QVERIFY(window.OffersExtensionFix());
    QVERIFY(!Start(window));
    QTest::mouseClick(Child<QPushButton>(window, "addExtension"), Qt::LeftButton);
    QCOMPARE(Child<QLineEdit>(window, "nameTemplate")->text(), QString("{name}-{ext}"));
    QCOMPARE(window.Collision(), QString());
    QVERIFY(!window.OffersExtensionFix());
    QCOMPARE(window.ExampleNames(),
             (QStringList{"clip 2-png.jpg", "clip 10-png.jpg", "clip-bmp.jpg"}));
    Child<QLineEdit>(window, "outputFolder")->setText(folder.filePath("out"));
    QVERIFY2(Start(window), qPrintable(window.Problem()));
  }

  // A template the engine refuses, or names that collide, say so instead of names.
  void ExampleExplainsUnusableTemplates_data() {
    QTest::addColumn<QString>("nameTemplate");
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown token") << "{nope}"
                                   << "The template cannot be used";
    QTest::newRow("one name for all") << "same"
                                      << "same.jpg";
  }
  void ExampleExplainsUnusableTemplates() {
    QFETCH(QString, nameTemplate);
    QFETCH(QString, said);
    QTemporaryDir folder;
    gui::BatchChoices choices;
    gui::BatchWindow window(nullptr, choices);
    window.AddPaths(Copies(folder, {"a.png", "b.png"}));
    Child<QLineEdit>(window, "nameTemplate")->setText(nameTemplate);
    const QStringList example = window.ExampleNames();
    QVERIFY(!example.isEmpty());
    QVERIFY2(example.join('\n').contains(said), qPrintable(example.join('\n')));
    // "Start" refuses it too, and says why in the window.
    Child<QLineEdit>(window, "outputFolder")->setText(folder.filePath("out"));
    QVERIFY(!Start(window));
    QVERIFY(!window.Problem().isEmpty());
  }

  // Three pictures into a new folder: each file holds the bytes velmora-cli render writes
  // for it with the job set in the main window (its picture's crop state included).
  void BatchWritesTheBytesOfSingleRenders_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("options");
    QTest::newRow("defaults, JPEG") << "" << 0 << "";
    QTest::newRow("sharpen, smart crop, turned, PNG")
        << "scR" << 2 << "--sharpen --smart-crop --turn 1";
  }
  void BatchWritesTheBytesOfSingleRenders() {
    QFETCH(QString, steps);
    QFETCH(int, format);
    QFETCH(QString, options);
    QTemporaryDir folder;
    gui::MainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.OpenFile(Landscape());
    for (const QChar step : steps) {
      const int id = step == 's'   ? gui::kIdSharpen
                     : step == 'c' ? gui::kIdSmartCropping
                                   : gui::kIdTurnRight;
      QTest::mouseClick(main.findChild<QWidget*>(QString::number(id)), Qt::LeftButton);
    }
    main.findChild<QComboBox*>(QString::number(gui::kIdFormatList))->setCurrentIndex(format);

    // Pictures of different proportions, so each gets its own smart rectangle.
    const QString tall = folder.filePath("tall.png");
    QVERIFY(QImage(Landscape()).transformed(QTransform().rotate(90)).save(tall));
    const QStringList pictures = {
        Landscape(), tall, VELMORA_SOURCE_DIR "/tests/formats-lib/fixtures/jpeg/orient1.jpg"};
    gui::BatchChoices choices;
    gui::BatchWindow window(&main, choices);
    window.AddPaths(pictures);
    QStringList listed;  // in the window's natural order
    for (const batch::InputItem& item : choices.pictures) {
      listed << QString::fromStdString(item.path);
    }
    QCOMPARE(listed.size(), pictures.size());
    const QString out = folder.filePath("out/nested");
    Child<QLineEdit>(window, "outputFolder")->setText(out);
    Child<QLineEdit>(window, "nameTemplate")->setText("{name}_{w}x{h}");
    const QStringList example = window.ExampleNames();
    QVERIFY2(Start(window), qPrintable(window.Problem()));
    gui::BatchProgressWindow progress(&main, window.Planned(), 2);
    QVERIFY(RunToEnd(progress));
    QCOMPARE(progress.Summary().done, 3);
    QVERIFY(progress.Failures().isEmpty());

    // The example named the files as they were written, with the sizes they have.
    const QString extension = format == 2 ? "png" : "jpg";
    QStringList names;
    for (const QString& picture : listed) {
      const QString written = out + "/" + example.value(names.size());
      const QSize size = QImage(written).size();
      QVERIFY2(!size.isEmpty(), qPrintable(written));
      names << QString("%1_%2x%3.%4")
                   .arg(QFileInfo(picture).completeBaseName())
                   .arg(size.width())
                   .arg(size.height())
                   .arg(extension);
    }
    QCOMPARE(example, names);
    for (const QString& name : names) {
      const QString picture = listed[names.indexOf(name)];
      const QString reference = folder.filePath("cli-" + name);
      const vt::CliRun run = vt::RunCli("render " + vt::Quoted(picture) + " -o " +
                                        vt::Quoted(reference) + " " + options.toStdString());
      QVERIFY2(run.status == 0, run.output.c_str());
      const QByteArray written = vt::FileBytes(out + "/" + name);
      QVERIFY2(!written.isEmpty(), qPrintable(name));
      QVERIFY2(written == vt::FileBytes(reference), qPrintable(name));
    }
    // The file lists chosen (all three by default) describe the run.
    for (const char* list : {"index.html", "manifest.csv", "manifest.json"}) {
      QVERIFY2(QFile::exists(out + "/" + list), list);
    }
    QVERIFY(vt::FileBytes(out + "/manifest.csv").contains("tall.png"));
  }

  // A file that cannot be read fails with its reason; the others are written; the end
  // lists the failure and offers the output folder.
  void FailingFileIsListedWithItsReason() {
    QTemporaryDir folder;
    QStringList pictures = Copies(folder, {"first.png", "last.png"});
    const QString broken = folder.filePath("broken.png");
    WriteText(broken, "this is no PNG file at all");
    pictures.insert(1, broken);
    gui::BatchChoices choices;
    choices.lists = {false, false, true};
    gui::BatchWindow window(nullptr, choices);
    window.AddPaths(pictures);
    const QString out = folder.filePath("out");
    Child<QLineEdit>(window, "outputFolder")->setText(out);
    QVERIFY2(Start(window), qPrintable(window.Problem()));
    gui::BatchProgressWindow progress(nullptr, window.Planned());
    QVERIFY(RunToEnd(progress));
    QCOMPARE(progress.Summary().done, 2);
    QCOMPARE(progress.Summary().failed, 1);
    const QStringList failures = progress.Failures();
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0].startsWith(broken + ": cannot read"), qPrintable(failures[0]));
    QListWidget* shown = Child<QListWidget>(progress, "failures");
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->count(), 1);
    QCOMPARE(shown->item(0)->text(), failures[0]);
    // A long reason wraps, and shows whole when pointed at.
    QVERIFY(shown->wordWrap());
    QCOMPARE(shown->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(shown->item(0)->toolTip(), failures[0]);
    QVERIFY(QFile::exists(out + "/first.jpg") && QFile::exists(out + "/last.jpg"));
    QVERIFY(!QFile::exists(out + "/broken.jpg"));
    // Only the list kinds chosen are written.
    QVERIFY(QFile::exists(out + "/manifest.json"));
    QVERIFY(!QFile::exists(out + "/index.html") && !QFile::exists(out + "/manifest.csv"));

    LinkSink links;
    QDesktopServices::setUrlHandler("file", &links, "Open");
    QPushButton* open = Child<QPushButton>(progress, "openFolder");
    QVERIFY(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(links.opened, QList<QUrl>{QUrl::fromLocalFile(out)});
    {
      // Where the desktop has no program for folders, the folder's path is shown.
      vt::ShownMessages messages;
      QTest::mouseClick(open, Qt::LeftButton);
      QCOMPARE(messages.texts.size(), size_t{1});
      QVERIFY2(QString::fromStdString(messages.texts.front()).contains(out),
               messages.texts.front().c_str());
    }
    QCOMPARE(Child<QPushButton>(progress, "cancel")->text(), QString("Close"));
  }

  // Cancel, or closing the window, mid-run: the pictures under way are finished, no
  // other starts, and every file in the folder is whole. Running again with the skip
  // policy finishes the rest.
  void StoppingMidRunLeavesOnlyWholeFiles_data() {
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("Cancel") << false;
    QTest::newRow("closing the window") << true;
  }
  void StoppingMidRunLeavesOnlyWholeFiles() {
    QFETCH(bool, byClosing);
    QTemporaryDir folder;
    constexpr int kCount = 24;
    *app::GetTargetSize() = {200, 150};
    const QStringList pictures = NoisePictures(folder, kCount);
    QCOMPARE(pictures.size(), kCount);
    const QString source = folder.filePath("noise.bmp");
    gui::BatchChoices choices;
    gui::BatchWindow window(nullptr, choices);
    window.AddPaths(pictures);
    const QString out = folder.filePath("out");
    Child<QLineEdit>(window, "outputFolder")->setText(out);
    QVERIFY(Start(window));
    {
      gui::BatchProgressWindow progress(nullptr, window.Planned(), 1);
      QSignalSpy news(&progress, &gui::BatchProgressWindow::Progressed);
      progress.show();
      QVERIFY(news.wait(60000));
      if (byClosing) {
        progress.close();
        QVERIFY(progress.Finished());
      } else {
        QTest::mouseClick(Child<QPushButton>(progress, "cancel"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return progress.Finished(); }, 60000));
      }
      QVERIFY(progress.Summary().stopped);
      QVERIFY(progress.Summary().done < kCount);
      QCOMPARE(progress.Summary().done + progress.Summary().skipped, kCount);
    }

    const QString reference = folder.filePath("reference.jpg");
    const vt::CliRun run = vt::RunCli("render " + vt::Quoted(source) + " -o " +
                                      vt::Quoted(reference) + " --size 200x150");
    QVERIFY2(run.status == 0, run.output.c_str());
    const QByteArray whole = vt::FileBytes(reference);
    const QStringList written = QDir(out).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : written) {
      if (name == "index.html" || name.startsWith("manifest.")) continue;
      QVERIFY2(name.endsWith(".jpg") && !name.startsWith('.'), qPrintable(name));
      QVERIFY2(vt::FileBytes(out + "/" + name) == whole, qPrintable(name));
    }

    // Again with "Skip the picture": the rest is written, nothing is written twice.
    gui::BatchWindow again(nullptr, choices);
    Child<QComboBox>(again, "ifExists")->setCurrentIndex(1);
    QVERIFY(Start(again));
    gui::BatchProgressWindow rest(nullptr, again.Planned());
    QVERIFY(RunToEnd(rest));
    QCOMPARE(rest.Summary().failed, 0);
    QCOMPARE(rest.Summary().done + rest.Summary().skipped, kCount);
    QVERIFY(rest.Summary().skipped > 0);
    QCOMPARE(QDir(out).entryList({"*.jpg"}, QDir::Files).size(), kCount);
  }

  // The main window's dialogs are modal to it alone: a running batch's Cancel stops the
  // run while the Options dialog is still open.
  void CancelWorksWhileAMainWindowDialogIsOpen() {
    QTemporaryDir folder;
    gui::MainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    *app::GetTargetSize() = {200, 150};
    gui::BatchChoices choices;
    gui::BatchWindow window(&main, choices);
    window.AddPaths(NoisePictures(folder, 24));
    Child<QLineEdit>(window, "outputFolder")->setText(folder.filePath("out"));
    QVERIFY(Start(window));
    gui::BatchProgressWindow progress(&main, window.Planned(), 1);
    QSignalSpy news(&progress, &gui::BatchProgressWindow::Progressed);
    progress.show();
    QVERIFY(QTest::qWaitForWindowExposed(&progress));
    QVERIFY(news.wait(60000));
    bool dialogWasOpen = false;
    QTimer::singleShot(0, &main, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      dialogWasOpen = qobject_cast<gui::OptionsDialog*>(dialog) != nullptr;
      // Clicked through the window system, which holds back input from blocked windows.
      QPushButton* cancel = Child<QPushButton>(progress, "cancel");
      QTest::mouseClick(progress.windowHandle(), Qt::LeftButton, {},
                        cancel->mapTo(&progress, cancel->rect().center()));
      // Checked after the dialog has closed: a failure here would leave it open.
      [[maybe_unused]] const bool ended =
          QTest::qWaitFor([&] { return progress.Finished(); }, 60000);
      if (dialog != nullptr) dialog->close();
    });
    gui::RunOptionsDialog(&main);
    QVERIFY(dialogWasOpen);
    QVERIFY(progress.Finished());
    QVERIFY(progress.Summary().stopped);
  }

  // "Save Job..." writes the main window's job with the batch choices; velmora-cli batch
  // reads it back and writes the same files under the same names.
  void SavedJobRunsTheSameBatchOnTheCommandLine() {
    QTemporaryDir folder;
    gui::MainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.OpenFile(Landscape());
    QTest::mouseClick(main.findChild<QWidget*>(QString::number(gui::kIdSharpen)), Qt::LeftButton);
    QTest::mouseClick(main.findChild<QWidget*>(QString::number(gui::kIdTurnLeft)), Qt::LeftButton);
    const QStringList pictures = Copies(folder, {"One.png", "Two.png"});
    gui::BatchChoices choices;
    gui::BatchWindow window(&main, choices);
    window.AddPaths(pictures);
    Child<QLineEdit>(window, "nameTemplate")->setText("{n:2} {name}");
    Child<QSpinBox>(window, "counterStart")->setValue(7);
    Child<QSpinBox>(window, "counterStep")->setValue(3);
    Child<QComboBox>(window, "letterCase")->setCurrentIndex(1);  // lower case
    Child<QCheckBox>(window, "replaceSpaces")->setChecked(true);
    Child<QLineEdit>(window, "spaces")->setText("_");
    const QString fromWindow = folder.filePath("window");
    Child<QLineEdit>(window, "outputFolder")->setText(fromWindow);
    const QString job = folder.filePath("job.json");
    window.askJobPath = [&] { return job; };
    QTest::mouseClick(Child<QPushButton>(window, "saveJob"), Qt::LeftButton);
    QVERIFY2(QFile::exists(job), qPrintable(window.Problem()));
    QVERIFY(Start(window));
    gui::BatchProgressWindow progress(&main, window.Planned());
    QVERIFY(RunToEnd(progress));

    QVERIFY(SameFilesAsTheCommandLine(job, pictures, fromWindow, {"07_one.jpg", "10_two.jpg"}));
  }

  // "Load Job..." makes a job file (here one velmora-cli saved) the main window's job,
  // settings it leaves out back at their defaults, the open picture with the job's crop
  // state, and the batch choices the window's; the batch it runs is the command line's,
  // byte for byte. A file that can't be used changes nothing and names its fault.
  void LoadedJobBecomesTheWindowsJob() {
    QTemporaryDir folder;
    const QString job = folder.filePath("job.json");
    const vt::CliRun saved = vt::RunCli(
        "batch --save-job " + vt::Quoted(job) +
        " --size 150x100 --sharpen --smart-crop --turn 1 --format png --name '{n:3} {name}'"
        " --counter-start 5 --case upper --spaces _ --if-exists skip --list csv");
    QVERIFY2(saved.status == 0, saved.output.c_str());
    const QString unknown = folder.filePath("unknown.json");
    WriteText(unknown, R"({"velmora-job": 1, "render": {"size": "90x90", "sparkle": true}})");
    const QString tiff = folder.filePath("tiff.json");
    WriteText(tiff, R"({"velmora-job": 1, "render": {"size": "90x90", "format": "tiff"}})");
    const QString webp = folder.filePath("webp.json");
    WriteText(webp, R"({"velmora-job": 1, "render": {"size": "90x90", "format": "webp"}})");

    gui::MainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.OpenFile(Landscape());
    watermark::GetWatermarkSettings()->watermarkText = "left from before";
    const QStringList pictures = Copies(folder, {"one.png", "two  words.png"});
    gui::BatchChoices choices;
    gui::BatchWindow window(&main, choices);
    window.loadJob = [&](const QString& path, gui::LoadedJob& loaded, QString& error) {
      return main.LoadJob(path, loaded, error);
    };
    window.AddPaths(pictures);
    QString asked;
    window.askJobToLoad = [&] { return asked; };
    const auto load = [&](const QString& path) {
      asked = path;
      QTest::mouseClick(Child<QPushButton>(window, "loadJob"), Qt::LeftButton);
    };

    const int32_t widthBefore = app::GetTargetSize()->width;
    for (const auto& [file, fault] :
         {std::pair{unknown, "sparkle"}, std::pair{tiff, "--format takes"}}) {
      load(file);
      QVERIFY2(window.Problem().contains(fault), qPrintable(window.Problem()));
      QCOMPARE(app::GetTargetSize()->width, widthBefore);
      QCOMPARE(watermark::GetWatermarkSettings()->watermarkText, std::string("left from before"));
    }

    // WebP is the window's sixth entry now.
    load(webp);
    QVERIFY2(window.Problem().isEmpty(), qPrintable(window.Problem()));
    QCOMPARE(main.findChild<QComboBox*>(QString::number(gui::kIdFormatList))->currentIndex(), 5);

    load(job);
    QVERIFY2(window.Problem().isEmpty(), qPrintable(window.Problem()));
    QCOMPARE(app::GetTargetSize()->width, 150);
    QCOMPARE(app::GetTargetSize()->height, 100);
    QVERIFY(watermark::GetWatermarkSettings()->watermarkText.empty());
    QVERIFY(main.findChild<QCheckBox*>(QString::number(gui::kIdSharpen))->isChecked());
    QVERIFY(main.findChild<QCheckBox*>(QString::number(gui::kIdSmartCropping))->isChecked());
    QCOMPARE(main.findChild<QComboBox*>(QString::number(gui::kIdFormatList))->currentIndex(), 2);
    QCOMPARE(app::GetSourceList()->Current()->quarterTurns, 1);
    QCOMPARE(Child<QLineEdit>(window, "nameTemplate")->text(), QString("{n:3} {name}"));
    QCOMPARE(Child<QSpinBox>(window, "counterStart")->value(), 5);
    QCOMPARE(Child<QComboBox>(window, "letterCase")->currentIndex(), 2);
    QVERIFY(Child<QCheckBox>(window, "replaceSpaces")->isChecked());
    QCOMPARE(Child<QComboBox>(window, "ifExists")->currentIndex(), 1);
    QVERIFY(!Child<QCheckBox>(window, "listHtml")->isChecked());
    QVERIFY(Child<QCheckBox>(window, "listCsv")->isChecked());
    QCOMPARE(window.ExampleNames(), (QStringList{"005_ONE.png", "006_TWO__WORDS.png"}));

    const QString fromWindow = folder.filePath("window");
    Child<QLineEdit>(window, "outputFolder")->setText(fromWindow);
    QVERIFY(Start(window));
    gui::BatchProgressWindow progress(&main, window.Planned());
    QVERIFY(RunToEnd(progress));
    QVERIFY(SameFilesAsTheCommandLine(job, pictures, fromWindow,
                                      {"005_ONE.png", "006_TWO__WORDS.png"}));
  }

  // From the main window, the batch window asks the main window's questions (so no
  // file dialog opens under a test), Start hands over to a progress window that is not
  // modal (the main window's controls work while it runs), and closing that mid-run
  // ends the run cleanly and the window with it.
  void RunsFromTheMainWindowAndClosesMidRun() {
    QTemporaryDir folder;
    gui::MainWindow main;
    main.askOpenPath = [] { return Landscape(); };
    main.askSavePath = [&](int32_t) { return folder.filePath("saved.jpg"); };
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    gui::SessionBatchChoices() = gui::BatchChoices{};
    QStringList seen;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* window = qobject_cast<gui::BatchWindow*>(modal)) {
        if (seen.contains("batch")) return;
        seen << "batch";
        QTest::mouseClick(Child<QPushButton>(*window, "addFiles"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(*window, "browseOutput"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(*window, "start"), Qt::LeftButton);
      } else if (qobject_cast<gui::BatchProgressWindow*>(modal) != nullptr) {
        seen << "modal progress";
      }
    });
    driver.start();
    QTest::keyClick(&main, Qt::Key_B, Qt::ControlModifier);
    driver.stop();
    QCOMPARE(seen, QStringList{"batch"});
    QPointer<gui::BatchProgressWindow> progress = main.findChild<gui::BatchProgressWindow*>();
    QVERIFY(progress != nullptr);
    QVERIFY(progress->isVisible());
    QVERIFY(!progress->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    const int32_t sharpened = app::GetSharpenSettings()->enabled;
    QTest::mouseClick(main.findChild<QWidget*>(QString::number(gui::kIdSharpen)), Qt::LeftButton);
    QCOMPARE(app::GetSharpenSettings()->enabled, 1 - sharpened);
    progress->close();
    QVERIFY(progress == nullptr || progress->Finished());
    QTRY_VERIFY(progress == nullptr);
    const std::vector<batch::InputItem>& pictures = gui::SessionBatchChoices().pictures;
    QCOMPARE(pictures.size(), size_t{1});
    QCOMPARE(QString::fromStdString(pictures[0].path), Landscape());
    QCOMPARE(gui::SessionBatchChoices().outputFolder, folder.filePath("batch"));
    // The one picture was either written whole or not started.
    const QString written = folder.filePath("batch/landscape.jpg");
    QVERIFY(!QFile::exists(written) || !QImage(written).isNull());
  }

  // A two-worker batch renders the job the main window had when it started: the main
  // window's controls used while it runs (sharpening, turns, Smart-Cropping, the size)
  // leave its files with the bytes of the same batch run with nothing touched.
  void MainWindowChangesDoNotReachARunningBatch() {
    QTemporaryDir folder;
    gui::MainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.OpenFile(Landscape());
    const QStringList pictures = Copies(folder, {"a.png", "b.png", "c.png", "d.png", "e.png"});
    const auto plan = [&](const QString& out) {
      gui::BatchChoices choices;
      gui::BatchWindow window(&main, choices);
      window.AddPaths(pictures);
      Child<QLineEdit>(window, "outputFolder")->setText(out);
      return Start(window) ? window.Planned() : gui::PlannedBatch{};
    };
    const QString quiet = folder.filePath("quiet");
    gui::PlannedBatch planned = plan(quiet);
    QCOMPARE(planned.items.size(), size_t{5});
    {
      gui::BatchProgressWindow progress(&main, std::move(planned), 2);
      QVERIFY(RunToEnd(progress));
    }
    const QString busy = folder.filePath("busy");
    planned = plan(busy);
    QCOMPARE(planned.items.size(), size_t{5});
    gui::BatchProgressWindow progress(&main, std::move(planned), 2);
    progress.show();
    const int ids[] = {gui::kIdSharpen, gui::kIdTurnRight, gui::kIdSmartCropping,
                       gui::kIdTurnLeft};
    int clicks = 0;
    while (!progress.Finished() && clicks < 2000) {
      QTest::mouseClick(main.findChild<QWidget*>(QString::number(ids[clicks % 4])),
                        Qt::LeftButton);
      app::GetTargetSize()->width = 100 + clicks % 200;
      ++clicks;
      QTest::qWait(1);
    }
    QVERIFY(QTest::qWaitFor([&] { return progress.Finished(); }, 120000));
    QCOMPARE(progress.Summary().done, 5);
    for (const QString& picture : pictures) {
      const QString name = QFileInfo(picture).completeBaseName() + ".jpg";
      const QByteArray written = vt::FileBytes(busy + "/" + name);
      QVERIFY2(!written.isEmpty(), qPrintable(name));
      QVERIFY2(written == vt::FileBytes(quiet + "/" + name), qPrintable(name));
    }
  }

  // Ctrl+B and "Batch..." in the preview's menu open the batch window as a modal window
  // that close() ends.
  void OpensFromTheMainWindow_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Ctrl+B") << false;
    QTest::newRow("preview menu") << true;
  }
  void OpensFromTheMainWindow() {
    QFETCH(bool, fromMenu);
    gui::MainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    bool opened = false;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (QAction* action : menu->actions()) {
          if (action->text() == "Batch...") menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* batchWindow = qobject_cast<gui::BatchWindow*>(modal)) {
        opened = batchWindow->isVisible();
        batchWindow->close();
      }
    });
    closer.start();
    if (fromMenu) {
      QWidget* preview = main.findChild<QWidget*>(QString::number(gui::kIdPreview));
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                              preview->mapToGlobal(QPoint(20, 20)));
      QApplication::sendEvent(preview, &event);
    } else {
      QTest::keyClick(&main, Qt::Key_B, Qt::ControlModifier);
    }
    closer.stop();
    QVERIFY(opened);
    QVERIFY(QApplication::activeModalWidget() == nullptr ||
            QApplication::activeModalWidget() == &main);
  }
};

QTEST_MAIN(BatchWindowTest)
#include "batch_window_test.moc"
