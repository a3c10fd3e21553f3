// "Contact Sheet..." of the main window on the offscreen platform: the dialog typed into
// and confirmed as a user does, the sheet written in the window's output format, the
// open original refused, and nothing offered for a still picture.
#include "app/gui/contact_sheet_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <functional>

#include "app/gui/batch_progress_window.h"
#include "app/gui/batch_window.h"
#include "app/gui/main_window.h"
#include "app/gui/previews/main_preview.h"
#include "host/abi/image_info.h"
#include "host/image_file_services.h"
#include "tests/gui/gui_fixture.h"

using velmora::gui::ContactSheetDialog;
using velmora::gui::MainWindow;
namespace app = velmora::app;
namespace gui = velmora::gui;
namespace job = velmora::job;
namespace vt = velmora::testing;

namespace {

void TypeInto(QSpinBox* spin, const QString& text) {
  spin->setFocus();
  spin->selectAll();
  QTest::keyClicks(spin, text);
}

// Opens the preview's menu and chooses "Contact Sheet..."; whether the entry was enabled.
// `onDialog` answers the contact sheet dialog when it opens.
bool ChooseContactSheet(MainWindow& window,
                        const std::function<void(ContactSheetDialog*)>& onDialog) {
  bool enabled = false;
  QTimer driver;
  driver.setInterval(10);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* action : menu->actions()) {
        if (action->text() == "Contact Sheet...") {
          enabled = action->isEnabled();
          if (enabled) menu->setActiveAction(action);
        }
      }
      if (enabled) {
        QTest::keyClick(menu, Qt::Key_Return);
      } else {
        menu->close();
      }
    } else if (auto* dialog =
                   qobject_cast<ContactSheetDialog*>(QApplication::activeModalWidget())) {
      onDialog(dialog);
    }
  });
  driver.start();
  QWidget* preview = window.findChild<QWidget*>(QString::number(gui::kIdPreview));
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                          preview->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(preview, &event);
  driver.stop();
  return enabled;
}

// The size of the picture file at `path`, or 0 x 0.
QSize PictureSize(const QString& path) {
  velmora::ImageInfo info{};
  if (velmora::host::GetImageInfo(path.toStdString(), &info) != 0) return {};
  return {info.width, info.height};
}

class ContactSheetDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    vt::StartStagedProgram();
    QVERIFY(folder_.isValid());
    video_ = folder_.filePath("clip.mp4");
    const QString command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25 -frames:v 100 "
        "-c:v libx264 -g 10 -pix_fmt yuv420p '" +
        video_ + "'";
    QCOMPARE(std::system(command.toLocal8Bit().constData()), 0);
  }

  void init() { vt::ResetJob(); }

  // The dialog as a user fills it in; then the sheet in the window's format (PNG) with the grid and
  // width chosen, and the next sheet starting from those choices.
  void DialogChoicesMakeTheSheet() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(video_);
    QVERIFY(window.IsVideoOpen());
    // The window's list: JPEG, GIF, PNG, ...
    window.findChild<QComboBox*>(QString::number(gui::kIdFormatList))->setCurrentIndex(2);
    const QString out = folder_.filePath("sheet.png");
    int asked = 0;
    window.askSavePath = [&](int32_t index) {
      ++asked;
      return index == 2 ? out : folder_.filePath("wrong-format.jpg");
    };
    QStringList seen;
    vt::ShownMessages messages;
    QVERIFY(ChooseContactSheet(window, [&](ContactSheetDialog* dialog) {
      seen << "dialog";
      QCOMPARE(dialog->columns()->value(), 4);
      TypeInto(dialog->columns(), "3");
      TypeInto(dialog->rows(), "2");
      TypeInto(dialog->width(), "400");
      QTest::mouseClick(dialog->timestamps(), Qt::LeftButton, {},
                        QPoint(4, dialog->timestamps()->height() / 2));
      QVERIFY(dialog->timestamps()->isChecked());
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }));
    QVERIFY2(messages.texts.empty(), messages.texts.empty() ? "" : messages.texts[0].c_str());
    QCOMPARE(seen, QStringList{"dialog"});
    QCOMPARE(asked, 1);
    // 3 columns at a 2-pixel gap: cells 130 x 98 (160 x 120 scaled), two rows.
    QCOMPARE(PictureSize(out), QSize(400, 202));

    // Opened again it starts from those choices; cancelled, nothing is asked or written.
    QVERIFY(ChooseContactSheet(window, [&](ContactSheetDialog* dialog) {
      seen << "again";
      QCOMPARE(dialog->Settings().columns, 3);
      QCOMPARE(dialog->Settings().width, 400);
      QVERIFY(dialog->Settings().timestamps);
      dialog->reject();
    }));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(asked, 1);
  }

  // Saving onto the open video is refused and leaves it as it was; a write that fails
  // says so; a still picture gets no sheet at all.
  void RefusalsAndStillPictures() {
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(video_);
    const QByteArray before = [&] {
      QFile file(video_);
      file.open(QIODevice::ReadOnly);
      return file.readAll();
    }();
    {
      vt::ShownMessages messages;
      QVERIFY(!window.SaveContactSheetTo(video_, app::SheetSettings{}));
      QCOMPARE(messages.texts.size(), size_t{1});
      QVERIFY(QString::fromStdString(messages.texts[0]).contains("replace the original"));
    }
    QFile file(video_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    {
      vt::ShownMessages messages;
      QVERIFY(!window.SaveContactSheetTo(folder_.filePath("missing/sheet.png"), {}));
      QCOMPARE(messages.texts.size(), size_t{1});
      QVERIFY(QString::fromStdString(messages.texts[0]).startsWith("Can't save the image"));
    }

    window.OpenFile(vt::kFixtures + "/landscape.png");
    QVERIFY(!window.IsVideoOpen());
    bool asked = false;
    window.askSheetSettings = [&](app::SheetSettings&) { return asked = true; };
    window.askSavePath = [&](int32_t) {
      asked = true;
      return folder_.filePath("still-sheet.png");
    };
    QVERIFY(!ChooseContactSheet(window, [&](ContactSheetDialog*) { asked = true; }));
    // Nor does the command itself, however it comes.
    emit window.Preview()->ContextCommand(gui::kCommandContactSheet);
    QVERIFY(!asked);
    QVERIFY(!QFileInfo::exists(folder_.filePath("still-sheet.png")));
  }

  // The batch window's "Contact sheets of videos": the video becomes a sheet of the
  // default grid and width, the picture beside it is rendered by the job as before, and
  // a saved job keeps the choice.
  void BatchWindowMakesSheetsOfVideos() {
    gui::BatchChoices choices;
    gui::BatchWindow window(nullptr, choices);
    window.AddPaths({video_, vt::kFixtures + "/landscape.png"});
    const QString out = folder_.filePath("batch");
    window.findChild<QLineEdit*>("outputFolder")->setText(out);
    auto* sheets = window.findChild<QCheckBox*>("sheets");
    QTest::mouseClick(sheets, Qt::LeftButton, {}, QPoint(4, sheets->height() / 2));
    QVERIFY(sheets->isChecked());
    QTest::mouseClick(window.findChild<QPushButton*>("start"), Qt::LeftButton);
    QCOMPARE(window.result(), int(QDialog::Accepted));
    gui::BatchProgressWindow progress(nullptr, window.Planned());
    progress.show();
    QVERIFY(QTest::qWaitFor([&] { return progress.Finished(); }, 120000));
    QCOMPARE(progress.Summary().done, int64_t{2});
    // 4 x 4 cells of 390 x 293 (160 x 120 scaled) with 8-pixel gaps.
    QCOMPARE(PictureSize(out + "/clip.jpg"), QSize(1600, 4 * 293 + 5 * 8));
    const QSize picture = PictureSize(out + "/landscape.jpg");
    QVERIFY(picture.isValid() && picture.width() <= 320 && picture.height() <= 240);

    job::JobDocument document;
    gui::AddBatchChoices(choices, document);
    bool kept = false;
    for (const job::JobSetting& setting : document.batch) kept = kept || setting.key == "sheet";
    QVERIFY(kept);
  }

 private:
  QTemporaryDir folder_;
  QString video_;
};

}  // namespace

QTEST_MAIN(ContactSheetDialogTest)
#include "contact_sheet_dialog_test.moc"
