// The small dialogs of the desktop program (format settings, Options, About, the
// full-size view) and the format preview, driven with real mouse and key events on the
// offscreen platform against the staged installation folder. What a dialog hands to a
// writer is seen in the files that writer makes afterwards.
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/gui/about_box.h"
#include "app/gui/bmp_settings_dialog.h"
#include "app/gui/format_settings.h"
#include "app/gui/full_size_dialog.h"
#include "app/gui/gif_settings_dialog.h"
#include "app/gui/jpeg_settings_dialog.h"
#include "app/gui/options_dialog.h"
#include "app/gui/png_settings_dialog.h"
#include "app/gui/site_addresses.h"
#include "app/job_settings.h"
#include "app/registry.h"
#include "app/source_crop.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/styles/scratch_folder.h"
#include "imaging/styles/style_settings.h"
#include "tests/gui/gui_fixture.h"
#include "app/gui/controls/float_slider.h"
#include "app/gui/controls/internet_link.h"
#include "app/gui/controls/label_control.h"
#include "app/gui/previews/format_preview.h"
#include "app/gui/previews/full_size_view.h"

namespace app = velmora::app;
namespace gui = velmora::gui;
namespace host = velmora::host;
namespace imaging = velmora::imaging;
namespace vt = velmora::testing;
using velmora::DibImage;

namespace {

// Runs `act` on the modal dialog of type T as soon as the dialog's own event loop
// starts. The act ends the dialog; a dialog it leaves open is a failure, and is
// closed so that the test does not hang.
template <typename T>
void WhenOpen(std::function<void(T*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<T*>(modal);
    if (dialog == nullptr) {
      QTest::qFail("the expected dialog is not open", __FILE__, __LINE__);
    } else {
      act(dialog);
    }
    if (modal != nullptr && modal->isVisible()) {
      QTest::qFail("the dialog is still open", __FILE__, __LINE__);
      if (auto* open = qobject_cast<QDialog*>(modal)) open->reject();
    }
  });
}

template <typename T>
T* Control(QWidget* dialog, const QString& name) {
  T* control = dialog->findChild<T*>(name);
  if (control == nullptr) qWarning("no control named %s", qPrintable(name));
  return control;
}
template <typename T>
T* Control(QWidget* dialog, int id) {
  return Control<T>(dialog, QString::number(id));
}

void Click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Drags a slider's thumb to `offset` pixels from the left end of its track.
void DragThumb(velmora::gui::controls::FloatSlider* slider, int offset) {
  const QPoint from = slider->ThumbRect().center();
  const QPoint to(slider->TrackRect().left() + offset, from.y());
  QTest::mousePress(slider, Qt::LeftButton, {}, from);
  QTest::mouseMove(slider, to);
  QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
}

std::string Landscape() { return (vt::kFixtures + "/landscape.png").toStdString(); }

// A gradient of many colours, so that the writers' settings show in what they write.
DibImage* MakeGradient(int width, int height) {
  DibImage* picture = host::Raster()->CreateImage32(width, height, nullptr);
  uint32_t* pixels = velmora::Pixels(picture);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[y * width + x] = velmora::MakePixel(x * 255 / width, y * 255 / height,
                                                 (x + y) * 127 / (width + height), 255);
    }
  }
  return picture;
}

// The bytes the writer of `extension` makes of the gradient now.
QByteArray WrittenNow(const QTemporaryDir& folder, const QString& extension) {
  const QString path = folder.filePath("written." + extension);
  QFile::remove(path);
  DibImage* picture = MakeGradient(64, 48);
  host::WriteImage(path.toStdString(), picture);
  host::Raster()->FreeImage32(picture);
  return vt::FileBytes(path);
}

// Colour table entries of a GIF file, from the packed byte of its screen descriptor.
int GifTableSize(const QByteArray& gif) {
  if (gif.size() < 13 || !gif.startsWith("GIF89a")) return -1;
  return 1 << ((uint8_t(gif[10]) & 7) + 1);
}

// Catches the addresses handed to the desktop's "open" instead of starting programs.
class OpenedAddresses : public QObject {
  Q_OBJECT

 public:
  OpenedAddresses() {
    for (const char* scheme : {"file", "mailto", "https"}) {
      QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
  }
  ~OpenedAddresses() override {
    for (const char* scheme : {"file", "mailto", "https"}) {
      QDesktopServices::unsetUrlHandler(scheme);
    }
  }
  QList<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls.append(url); }
};

// Replaces the registry file's contents for one test; the installation folder stays.
class RegistryText {
 public:
  explicit RegistryText(const QByteArray& values) {
    path_ = QString::fromStdString(app::RegistryFilePath());
    saved_ = vt::FileBytes(path_);
    Write("InstallPath=" VELMORA_STAGE_DIR "\n" + values);
  }
  ~RegistryText() { Write(saved_); }

 private:
  void Write(const QByteArray& bytes) {
    QFile file(path_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
  }
  QString path_;
  QByteArray saved_;
};

// The names of files made and removed in a folder while it is watched.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder) {
    fd_ = inotify_init1(IN_NONBLOCK);
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
  }
  ~FolderWatch() {
    if (fd_ >= 0) close(fd_);
  }
  bool Valid() const { return fd_ >= 0; }

  // "made NAME" when a file is written or renamed into place, "delete NAME", in order.
  std::vector<std::string> Events() {
    std::vector<std::string> events;
    alignas(inotify_event) char buffer[4096];
    ssize_t size;
    while ((size = read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* at = buffer; at < buffer + size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        const std::string name = event->len > 0 ? event->name : "";
        if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) events.push_back("made " + name);
        if (event->mask & IN_DELETE) events.push_back("delete " + name);
        at += sizeof(inotify_event) + event->len;
      }
    }
    return events;
  }

 private:
  int fd_ = -1;
};

// A picture of width x height written as PNG into `folder`, opened as the main window
// opens a file.
std::string OpenPictureOfSize(const QTemporaryDir& folder, int width, int height) {
  const std::string path = folder.filePath("source.png").toStdString();
  DibImage* picture = MakeGradient(width, height);
  host::WriteImage(path, picture);
  host::Raster()->FreeImage32(picture);
  app::ImageSource* source = app::GetSourceList()->Add(path);
  source->selected = 1;
  app::RefreshPictureSize(*source);
  return path;
}

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { vt::StartStagedProgram(); }
  void init() { vt::ResetJob(); }

  // ---- GIF ----

  void GifDialogSelectsTheStoredCount_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("256") << 256 << "256";
    QTest::newRow("4") << 4 << "4";
    QTest::newRow("128") << 128 << "128";
    QTest::newRow("2") << 2 << "2";
    QTest::newRow("a count the list lacks") << 100 << "2";
    QTest::newRow("0") << 0 << "2";
  }
  void GifDialogSelectsTheStoredCount() {
    QFETCH(int, stored);
    QFETCH(QString, shown);
    gui::GifSettingsDialog dialog(nullptr, stored, Landscape());
    QCOMPARE(dialog.windowTitle(), QString("GIF Format Settings"));
    QCOMPARE(Control<QComboBox>(&dialog, "colors")->currentText(), shown);
    QCOMPARE(dialog.Colours(), stored);  // until the user picks another entry
  }

  // The writer is first set to something else, so that the table size can only come
  // from what the dialog hands over when it closes.
  void GifDialogStoresOnOkAndAlwaysHandsOver_data() {
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("table");
    QTest::newRow("OK with 16") << true << 16 << 16;
    QTest::newRow("Cancel keeps 256") << false << 256 << 256;
  }
  void GifDialogStoresOnOkAndAlwaysHandsOver() {
    QFETCH(bool, confirm);
    QFETCH(int, stored);
    QFETCH(int, table);
    QTemporaryDir folder;
    host::SetGifColours(4);
    QCOMPARE(GifTableSize(WrittenNow(folder, "gif")), 4);

    WhenOpen<gui::GifSettingsDialog>([confirm](gui::GifSettingsDialog* dialog) {
      auto* list = Control<QComboBox>(dialog, "colors");
      QCOMPARE(list->currentText(), QString("256"));
      list->setFocus();
      QTest::keyClick(list, Qt::Key_Home);
      for (int i = 0; i < 3; ++i) QTest::keyClick(list, Qt::Key_Down);
      QCOMPARE(list->currentText(), QString("16"));
      QCOMPARE(dialog->Colours(), 16);
      Click(confirm ? dialog->OkButton() : dialog->CancelButton());
    });
    QCOMPARE(gui::RunFormatSettings(nullptr, 1, Landscape()), confirm);
    QCOMPARE(app::GetOutputFormatSettings()->gifColours, stored);
    QCOMPARE(GifTableSize(WrittenNow(folder, "gif")), table);
  }

  // ---- PNG ----

  void PngDialogShowsTheStoredValues_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("interlaced");
    QTest::addColumn<QString>("shown");
    QTest::newRow("8-bit") << 1 << 0 << "8-bit";
    QTest::newRow("24-bit interlaced") << 2 << 1 << "24-bit";
    QTest::newRow("alpha") << 3 << 0 << "24-bit with alpha-channel";
    QTest::newRow("an unknown mode shows 24-bit") << 9 << 1 << "24-bit";
  }
  void PngDialogShowsTheStoredValues() {
    QFETCH(int, mode);
    QFETCH(int, interlaced);
    QFETCH(QString, shown);
    gui::PngSettingsDialog dialog(nullptr, mode, interlaced, 1, Landscape());
    QCOMPARE(dialog.windowTitle(), QString("PNG Format Settings"));
    QCOMPARE(Control<QComboBox>(&dialog, "colors")->currentText(), shown);
    QCOMPARE(Control<QCheckBox>(&dialog, "interlaced")->isChecked(), interlaced != 0);
  }

  // Stored: alpha, interlaced. The user picks "8-bit" and clears "Interlaced"; OK keeps
  // that, Cancel hands the stored values to the writer again.
  void PngDialogOkStoresAndCancelHandsTheStoredValuesAgain_data() {
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("interlaced");
    QTest::addColumn<int>("colourType");  // of the PNG written afterwards
    QTest::addColumn<int>("interlace");
    QTest::newRow("OK") << true << 1 << 0 << 3 << 0;
    QTest::newRow("Cancel") << false << 3 << 1 << 6 << 1;
  }
  void PngDialogOkStoresAndCancelHandsTheStoredValuesAgain() {
    QFETCH(bool, confirm);
    QFETCH(int, mode);
    QFETCH(int, interlaced);
    QFETCH(int, colourType);
    QFETCH(int, interlace);
    app::OutputFormatSettings* settings = app::GetOutputFormatSettings();
    settings->pngColourMode = 3;
    settings->pngInterlaced = 1;
    settings->pngFourth = 7;
    const app::OutputFormatSettings before = *settings;
    host::SetPngSettings(2, 0, 1);
    QTemporaryDir folder;

    WhenOpen<gui::PngSettingsDialog>([confirm](gui::PngSettingsDialog* dialog) {
      auto* list = Control<QComboBox>(dialog, "colors");
      auto* box = Control<QCheckBox>(dialog, "interlaced");
      QCOMPARE(list->currentText(), QString("24-bit with alpha-channel"));
      QVERIFY(box->isChecked());
      list->setFocus();
      QTest::keyClick(list, Qt::Key_Home);
      QCOMPARE(list->currentText(), QString("8-bit"));
      Click(box);
      QVERIFY(!box->isChecked());
      Click(confirm ? dialog->OkButton() : dialog->CancelButton());
    });
    QCOMPARE(gui::RunFormatSettings(nullptr, 2, Landscape()), confirm);
    QCOMPARE(settings->pngColourMode, mode);
    QCOMPARE(settings->pngInterlaced, interlaced);
    QCOMPARE(settings->pngReserved, before.pngReserved);
    QCOMPARE(settings->pngFourth, 7);
    QCOMPARE(settings->gifColours, before.gifColours);

    const QByteArray png = WrittenNow(folder, "png");
    QVERIFY(png.size() > 29);
    QCOMPARE(int(uint8_t(png[25])), colourType);
    QCOMPARE(int(uint8_t(png[28])), interlace);
  }

  // ---- JPEG ----

  void JpegDialogOpensWithTheStoredQuality() {
    gui::JpegSettingsDialog dialog(nullptr, 95, Landscape());
    QCOMPARE(dialog.windowTitle(), QString("JPEG Format Settings"));
    QCOMPARE(dialog.Slider()->Value(), 0.95f);
    QCOMPARE(Control<QLineEdit>(&dialog, gui::JpegSettingsDialog::kQualityFieldId)->text(),
             QString("95"));
    // A press that does not move the thumb leaves the quality, though 0.95 x 100 in
    // floats is just under 95.
    QTest::mouseClick(dialog.Slider(), Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(dialog.Quality(), 95);
  }

  // The box edits the quality: the slider follows; what is no quality from 1 to 100
  // goes back to the quality held.
  void JpegBoxEditsTheQuality_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("quality");
    QTest::newRow("80") << "80" << 80;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("100") << "100" << 100;
    QTest::newRow("0 is refused") << "0" << 95;
    QTest::newRow("101 is refused") << "101" << 95;
    QTest::newRow("letters are refused") << "high" << 95;
  }
  void JpegBoxEditsTheQuality() {
    QFETCH(QString, typed);
    QFETCH(int, quality);
    gui::JpegSettingsDialog dialog(nullptr, 95, Landscape());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* field = Control<QLineEdit>(&dialog, gui::JpegSettingsDialog::kQualityFieldId);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, typed);
    dialog.Slider()->setFocus();  // leaving the box ends the editing
    QCOMPARE(dialog.Quality(), quality);
    QCOMPARE(field->text(), QString::number(quality));
    QCOMPARE(dialog.Slider()->Value(), static_cast<float>(quality * 0.01L));
  }

  // The track is 200 pixels long, so the thumb's offset / 200 is the slider's value;
  // the quality is that float x 100, truncated.
  void JpegSliderTruncatesTheQuality_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("quality");
    QTest::newRow("0.29 is just under: 28") << 58 << 28;
    QTest::newRow("0.57 is just under: 56") << 114 << 56;
    QTest::newRow("0.5") << 100 << 50;
    QTest::newRow("left end: 1, as labelled") << 0 << 1;
    QTest::newRow("right end: 100") << 200 << 100;
    QTest::newRow("past the right end") << 260 << 100;
  }
  void JpegSliderTruncatesTheQuality() {
    QFETCH(int, offset);
    QFETCH(int, quality);
    gui::JpegSettingsDialog dialog(nullptr, 95, Landscape());
    dialog.show();
    QCOMPARE(dialog.Slider()->TrackRect().width(), 200);
    DragThumb(dialog.Slider(), offset);
    QCOMPARE(dialog.Quality(), quality);
    QCOMPARE(Control<QLineEdit>(&dialog, gui::JpegSettingsDialog::kQualityFieldId)->text(),
             QString::number(quality));
  }

  void JpegOkStoresAndHandsTheQualityOver() {
    QTemporaryDir folder;
    host::SetJpegQuality(29);
    const QByteArray at29 = WrittenNow(folder, "jpg");
    host::SetJpegQuality(28);
    const QByteArray at28 = WrittenNow(folder, "jpg");
    QVERIFY(at28 != at29);
    host::SetJpegQuality(95);

    WhenOpen<gui::JpegSettingsDialog>([](gui::JpegSettingsDialog* dialog) {
      DragThumb(dialog->Slider(), 58);
      Click(dialog->OkButton());
    });
    QVERIFY(gui::RunFormatSettings(nullptr, 0, Landscape()));
    QCOMPARE(app::GetOutputFormatSettings()->jpegQuality, 28);
    QCOMPARE(WrittenNow(folder, "jpg"), at28);
  }

  // ---- BMP ----

  void BmpDialogChecksTheStoredDepth_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("checkedId");  // 0: none
    QTest::newRow("8") << 8 << 1116;
    QTest::newRow("24") << 24 << 1114;
    QTest::newRow("32") << 32 << 1115;
    QTest::newRow("16 checks none") << 16 << 0;
  }
  void BmpDialogChecksTheStoredDepth() {
    QFETCH(int, stored);
    QFETCH(int, checkedId);
    gui::BmpSettingsDialog dialog(nullptr, stored, Landscape());
    QCOMPARE(dialog.windowTitle(), QString("BMP Format Settings"));
    for (int id : {1116, 1114, 1115}) {
      QCOMPARE(Control<QRadioButton>(&dialog, id)->isChecked(), id == checkedId);
    }
  }

  void BmpRadioChoiceIsStoredAndWritten_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("clickedId");  // 0: no click
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("bits");         // stored afterwards
    QTest::addColumn<int>("writtenBits");  // of the BMP written afterwards
    QTest::newRow("24, click 32-bit, OK") << 24 << 1115 << true << 32 << 32;
    QTest::newRow("24, click 8-bit, OK") << 24 << 1116 << true << 8 << 8;
    QTest::newRow("32, click 24-bit, Cancel") << 32 << 1114 << false << 32 << 32;
    QTest::newRow("none checked keeps 16; the writer keeps its 24") << 16 << 0 << true << 16 << 24;
  }
  void BmpRadioChoiceIsStoredAndWritten() {
    QFETCH(int, stored);
    QFETCH(int, clickedId);
    QFETCH(bool, confirm);
    QFETCH(int, bits);
    QFETCH(int, writtenBits);
    app::GetOutputFormatSettings()->bmpBits = stored;
    host::SetBmpBits(24);
    QTemporaryDir folder;
    WhenOpen<gui::BmpSettingsDialog>([clickedId, confirm](gui::BmpSettingsDialog* dialog) {
      if (clickedId != 0) Click(Control<QRadioButton>(dialog, clickedId));
      Click(confirm ? dialog->OkButton() : dialog->CancelButton());
    });
    QCOMPARE(gui::RunFormatSettings(nullptr, 3, Landscape()), confirm);
    QCOMPARE(app::GetOutputFormatSettings()->bmpBits, bits);
    const QByteArray bmp = WrittenNow(folder, "bmp");
    QVERIFY(bmp.size() > 30 && bmp.startsWith("BM"));
    QCOMPARE(int(uint8_t(bmp[28])), writtenBits);
  }

  void TgaHasNoSettingsDialog() {
    const app::OutputFormatSettings before = *app::GetOutputFormatSettings();
    QVERIFY(!gui::RunFormatSettings(nullptr, 4, Landscape()));
    QVERIFY(!gui::RunFormatSettings(nullptr, -1, Landscape()));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(app::GetOutputFormatSettings()->jpegQuality, before.jpegQuality);
  }

  // At 6 x 6 dialog units the preview has no room for a picture, so it neither writes
  // nor hands anything over while the dialog is open.
  void DialogPreviewIsHiddenAndEmpty() {
    app::GetSourceList()->Add(Landscape())->selected = 1;
    gui::GifSettingsDialog dialog(nullptr, 256, Landscape());
    QVERIFY(dialog.Preview()->isHidden());
    QCOMPARE(dialog.Preview()->size(), QSize(9, 9));
    QVERIFY(dialog.Preview()->BasePicture() == nullptr);
  }

  // ---- format preview ----

  void FormatPreviewGoesThroughAScratchFileOutsideTheInstallation_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("JPEG") << int(velmora::gui::previews::FormatPreview::kJpeg) << "tmp.jpg";
    QTest::newRow("GIF") << int(velmora::gui::previews::FormatPreview::kGif) << "tmp.gif";
    QTest::newRow("PNG") << int(velmora::gui::previews::FormatPreview::kPng) << "tmp.png";
    QTest::newRow("BMP") << int(velmora::gui::previews::FormatPreview::kBmp) << "tmp.bmp";
    QTest::newRow("TGA") << int(velmora::gui::previews::FormatPreview::kTga) << "tmp.tga";
  }
  void FormatPreviewGoesThroughAScratchFileOutsideTheInstallation() {
    QFETCH(int, format);
    QFETCH(QString, name);
    app::GetTargetSize()->width = 320;
    app::GetTargetSize()->height = 240;
    app::GetSourceList()->Add(Landscape())->selected = 1;
    app::RefreshPictureSize(*app::GetSourceList()->Current());
    const std::string scratch = imaging::ProcessScratchFolder();
    QVERIFY(!scratch.empty());
    FolderWatch scratchWatch(scratch), installWatch(VELMORA_STAGE_DIR);
    QVERIFY(scratchWatch.Valid() && installWatch.Valid());

    velmora::gui::previews::FormatPreview preview;
    preview.resize(200, 200);
    preview.SetFormat(format);
    preview.SetGifColours(2);
    preview.SetSource(Landscape());
    // 320 x 240 does not fit into 180 x 180: the picture is fitted into that.
    QVERIFY(preview.BasePicture() != nullptr);
    QCOMPARE(velmora::Width(preview.BasePicture()), 180);
    preview.Update(true);
    QVERIFY(preview.ShownPicture() != nullptr);

    const std::string file = name.toStdString();
    const std::vector<std::string> events = scratchWatch.Events();
    QVERIFY(std::find(events.begin(), events.end(), "made " + file) != events.end());
    QCOMPARE(events.back(), "delete " + file);
    QVERIFY(installWatch.Events().empty());
    QVERIFY(!QFile::exists(QString::fromStdString(scratch + "/" + file)));
    QVERIFY(!preview.grab().isNull());
  }

  // What is shown is what reading the file back gives: a 2-colour GIF has 2 colours.
  void FormatPreviewShowsWhatTheWriterMade() {
    app::GetSourceList()->Add(Landscape())->selected = 1;
    app::RefreshPictureSize(*app::GetSourceList()->Current());
    velmora::gui::previews::FormatPreview preview;
    preview.resize(200, 200);
    preview.SetFormat(velmora::gui::previews::FormatPreview::kGif);
    preview.SetGifColours(2);
    preview.SetSource(Landscape());
    preview.Update(false);
    const DibImage* shown = preview.ShownPicture();
    QVERIFY(shown != nullptr);
    std::set<uint32_t> colours;
    const int64_t count = int64_t{velmora::Width(shown)} * velmora::Height(shown);
    for (int64_t i = 0; i < count; ++i) colours.insert(velmora::Pixels(shown)[i] & 0xFFFFFF);
    QVERIFY(colours.size() <= 2);
  }

  void FormatPreviewWithoutASourceDoesNothing() {
    velmora::gui::previews::FormatPreview preview;
    preview.resize(200, 200);
    preview.SetSource("");
    preview.Update(true);
    QVERIFY(preview.ShownPicture() == nullptr);
    preview.SetSource("/no/such/picture.png");
    preview.Update(true);
    QVERIFY(preview.ShownPicture() == nullptr);
    QVERIFY(!preview.grab().isNull());
  }

  // ---- Options ----

  void OptionsStoreTheOpacityOnlyOnOk_data() {
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<float>("opacity");
    QTest::newRow("OK") << true << 0.5f;
    QTest::newRow("Cancel after moving") << false << 0.12f;
  }
  void OptionsStoreTheOpacityOnlyOnOk() {
    QFETCH(bool, confirm);
    QFETCH(float, opacity);
    QCOMPARE(app::GetSharpenSettings()->opacity, 0.12f);
    WhenOpen<gui::OptionsDialog>([confirm](gui::OptionsDialog* dialog) {
      QCOMPARE(dialog->windowTitle(), QString("Options"));
      auto* slider = Control<velmora::gui::controls::FloatSlider>(dialog, gui::OptionsDialog::kOpacitySliderId);
      QCOMPARE(slider->Value(), 0.12f);
      DragThumb(slider, slider->TrackRect().width() / 2);
      QCOMPARE(dialog->Opacity(), 0.5f);
      Click(confirm ? dialog->OkButton() : dialog->CancelButton());
    });
    QCOMPARE(gui::RunOptionsDialog(nullptr), confirm);
    QCOMPARE(app::GetSharpenSettings()->opacity, opacity);
  }

  // ---- About ----

  void AboutBoxShowsTheRegistryVersion_data() {
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QString>("line");
    QTest::newRow("1 and 0") << QByteArray("Major=1\nMinor=0\n") << "Version 1.0";
    QTest::newRow("Minor missing") << QByteArray("Major=3\n") << "Version 3.0";
    QTest::newRow("both missing") << QByteArray() << "Version 0.0";
    QTest::newRow("not a number") << QByteArray("Major=x\nMinor=12\n") << "Version 0.12";
  }
  void AboutBoxShowsTheRegistryVersion() {
    QFETCH(QByteArray, values);
    QFETCH(QString, line);
    RegistryText registry(values);
    gui::AboutBox box(nullptr);
    QCOMPARE(box.windowTitle(), QString("About Velmora Free"));
    QCOMPARE(Control<velmora::gui::controls::LabelControl>(&box, gui::AboutBox::kVersionId)->Text(), line);
  }

  // Without a home page set in the build, both links lead to the guide's About
  // section; where the desktop opens nothing, a message shows the path instead.
  void AboutBoxOpensHelpAndTheGuidesAboutPage() {
    gui::AboutBox box(nullptr);
    box.show();
    auto* mail = Control<velmora::gui::controls::InternetLink>(&box, gui::AboutBox::kMailLinkId);
    auto* web = Control<velmora::gui::controls::InternetLink>(&box, gui::AboutBox::kWebLinkId);
    QCOMPARE(mail->DisplayText(), QString("About Velmora, in the user guide"));
    QCOMPARE(mail->cursor().shape(), Qt::PointingHandCursor);
    const QString guide = VELMORA_STAGE_DIR "/Velmora Pro.html";
    QUrl about = QUrl::fromLocalFile(guide);
    about.setFragment("about");
    {
      OpenedAddresses opened;
      Click(Control<QPushButton>(&box, gui::AboutBox::kHelpId));
      Click(mail);
      Click(web);
      // The staged folder holds the guide under the help file's name and as an .html
      // twin, which is what desktops open in a browser.
      QVERIFY(QFileInfo::exists(VELMORA_STAGE_DIR "/Velmora Pro.chm"));
      QCOMPARE(opened.urls, (QList<QUrl>{QUrl::fromLocalFile(guide), about, about}));
    }
    vt::ShownMessages messages;
    Click(web);  // the offscreen platform has no program to open it
    QCOMPARE(messages.texts.size(), size_t{1});
    QVERIFY2(QString::fromStdString(messages.texts.front()).contains(guide),
             messages.texts.front().c_str());
    QVERIFY(box.isVisible());
  }

  void AboutBoxEndsWithCloseOrEscape() {
    for (bool escape : {false, true}) {
      WhenOpen<gui::AboutBox>([escape](gui::AboutBox* box) {
        if (escape) {
          QTest::keyClick(box, Qt::Key_Escape);
        } else {
          Click(Control<QPushButton>(box, gui::AboutBox::kCloseId));
        }
      });
      gui::RunAboutBox(nullptr);
    }
  }

  // ---- full-size view ----

  void FullSizeViewIsTheResultPlusAnEvenMargin_data() {
    QTest::addColumn<QSize>("result");
    QTest::addColumn<QSize>("window");
    QTest::newRow("301 x 200") << QSize(301, 200) << QSize(310, 210);
    QTest::newRow("300 x 199") << QSize(300, 199) << QSize(310, 208);
  }
  void FullSizeViewIsTheResultPlusAnEvenMargin() {
    QFETCH(QSize, result);
    QFETCH(QSize, window);
    QTemporaryDir folder;
    // Masks without a mask leave the resized picture as it is.
    imaging::SetStyleKind(imaging::kStyleKindMasks);
    app::GetTargetSize()->width = result.width();
    app::GetTargetSize()->height = result.height();
    const std::string path = OpenPictureOfSize(folder, result.width() * 2, result.height() * 2);

    WhenOpen<gui::FullSizeDialog>([result, window](gui::FullSizeDialog* dialog) {
      QCOMPARE(dialog->View()->PictureSize(), result);
      QCOMPARE(dialog->size(), window);
      const QRect screen = QGuiApplication::primaryScreen()->geometry();
      QCOMPARE(dialog->pos(), QPoint(screen.width() / 2 - window.width() / 2,
                                     screen.height() / 2 - window.height() / 2));
      QCOMPARE(dialog->View()->geometry(), QRect(QPoint(2, 2), window - QSize(4, 4)));
      // The background colour shows round the centred picture.
      const QImage shown = dialog->View()->grab().toImage();
      QCOMPARE(QColor(shown.pixel(2, shown.height() / 2)), QColor(220, 220, 220));
      QVERIFY(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)) != QColor(220, 220, 220));
      Click(dialog->View());
    });
    gui::RunFullSizeView(nullptr, path);
  }

  void FullSizeViewWithoutAPictureIsEightByEight() {
    WhenOpen<gui::FullSizeDialog>([](gui::FullSizeDialog* dialog) {
      QVERIFY(!dialog->View()->HasPicture());
      QCOMPARE(dialog->size(), QSize(8, 8));
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    gui::RunFullSizeView(nullptr, Landscape());  // no source opened
  }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
