// The Watermarks dialog, its two position previews, Insert Date and the icon entry
// chooser, driven with real mouse and key events on the offscreen platform against the
// staged installation folder.
#include "app/gui/watermarks/watermarks_dialog.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/gui/icon_entry_dialog.h"
#include "app/gui/insert_date_dialog.h"
#include "app/job_settings.h"
#include "app/render_pipeline.h"
#include "app/source_crop.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/watermark/icon_file.h"
#include "imaging/watermark/mark_position.h"
#include "imaging/watermark/text_watermark.h"
#include "tests/gui/gui_fixture.h"
#include "app/gui/controls/float_slider.h"
#include "app/gui/controls/spin_control.h"
#include "app/gui/controls/tab_strip.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/previews/logo_pos_control.h"
#include "app/gui/previews/text_pos_control.h"

namespace app = velmora::app;
namespace gui = velmora::gui;
namespace watermarks = velmora::gui::watermarks;
namespace vt = velmora::testing;
namespace wm = velmora::imaging::watermark;
using velmora::DibImage;

namespace {

// Paths of two fixtures: the landscape picture in the test fixtures folder, and an icon file with
// several entries in the source tree.
QString Landscape() { return vt::kFixtures + "/landscape.png"; }
QString SeveralIcon() { return VELMORA_SOURCE_DIR "/tests/watermark/fixtures/several.ico"; }

// Makes path the only, current and selected source. Its picture size is refreshed after it is
// added, so the dialogs and the render pipeline see the real dimensions.
void OpenSource(const QString& path) {
  app::SourceList* sources = app::GetSourceList();
  sources->Clear();
  app::ImageSource* source = sources->Add(path.toStdString());
  sources->SetCurrentIndex(0);
  source->selected = 1;
  app::RefreshPictureSize(*source);
}

// A solid, opaque logo of w x h written as PNG.
QString WriteLogo(const QTemporaryDir& folder, int w, int h, QRgb colour = qRgb(255, 0, 0)) {
  // Writes a fully opaque, single-colour PNG through the host writer. The name carries the size,
  // so logo-31x21.png and logo-90x40.png sit side by side, and a second call with the same size
  // overwrites. The host image is freed whether or not the write worked. An empty path means
  // failure, and callers check for it.
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  const QString path = folder.filePath(QStringLiteral("logo-%1x%2.png").arg(w).arg(h));
  DibImage* picture = velmora::gui::framework::FromQImage(image);
  const bool written = velmora::host::WriteImage(path.toStdString(), picture) == 0;
  velmora::host::Raster()->FreeImage32(picture);
  return written ? path : QString();
}

// An icon file of 32-bit entries of the given sizes (a size of 256 is written as 0).
QString WriteIcon(const QTemporaryDir& folder, const QString& name, const std::vector<int>& sides) {
  // Bytes are written little-endian, as the icon format requires. The header is reserved 0, type
  // 1, then the entry count. Each entry has a 16-byte directory record, so image data begins after
  // 6 + 16 × count bytes: 54 for three entries.
  QByteArray bytes;
  auto put16 = [&](int v) { bytes.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.append(char((v >> (8 * i)) & 0xFF));
  };
  put16(0), put16(1), put16(static_cast<int>(sides.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(sides.size());
  std::vector<uint32_t> sizes;
  for (int side : sides) {
    // The AND mask's rows are padded to whole 32-bit words, so side 16 gives 4 bytes a row and
    // side 48 gives 8. An entry's size is the 40-byte header, plus side × side × 4 colour bytes,
    // plus the mask: 40 + 1024 + 64 = 1128 for side 16.
    const uint32_t maskRow = ((side + 31) / 32) * 4;
    const uint32_t size = 40 + side * side * 4 + maskRow * side;
    // Width and height keep only their low byte, so 256 is stored as 0. Colour count and reserved
    // are 0, followed by planes 1, 32 bits per pixel, the size and the offset; the offset then
    // moves past this entry's data.
    bytes.append(char(side & 0xFF)).append(char(side & 0xFF)).append(char(0)).append(char(0));
    put16(1), put16(32), put32(size), put32(offset);
    offset += size;
    sizes.push_back(size);
  }
  for (int side : sides) {
    // A 40-byte bitmap header whose height is doubled to cover both colour rows and mask rows,
    // with one plane, 32 bits and six zero fields. Then every pixel gets the same 32-bit value,
    // and the mask is all zeros.
    put32(40), put32(side), put32(side * 2), put16(1), put16(32);
    for (int i = 0; i < 6; ++i) put32(0);
    for (int i = 0; i < side * side; ++i) put32(0xFF2060A0);
    bytes.append(QByteArray(((side + 31) / 32) * 4 * side, '\0'));
  }
  const QString path = folder.filePath(name);
  QFile file(path);
  // Returns an empty path when the file cannot be opened or is written short.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  return path;
}

// Runs `act` on the modal dialog of type T as soon as its own event loop starts; a
// dialog the act leaves open is a failure and is closed.
template <typename T>
void WhenOpen(std::function<void(T*)> act) {
  // The zero-delay timer runs at the first event-loop turn after the opening click, which is
  // inside the modal dialog's exec, so WhenOpen must be called before that click. A missing or
  // unexpected dialog fails the test. A dialog still visible after act is rejected, so its exec
  // returns instead of hanging the run.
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

// Finds the child whose object name is the decimal id, or null when there is none. The tests use 1
// for the button that accepts a dialog and 2 for the one that cancels it.
template <typename T>
T* Control(QWidget* parent, int id) {
  return parent->findChild<T*>(QString::number(id));
}

// Select-all and Delete empty the box first, so the typed text replaces what was there. Every key
// goes through the box's own handlers, as a user's would.
void TypeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Clicks the middle of the tab's rectangle as the strip reports it.
void ClickTab(watermarks::WatermarksDialog& dialog, int index) {
  QTest::mouseClick(dialog.Tabs(), Qt::LeftButton, Qt::NoModifier,
                    dialog.Tabs()->TabRect(index).center());
}

// A drag on the preview ending at `to`, a point on the picture.
void DragTo(velmora::gui::previews::MarkPosControl* preview, QPoint to) {
  // The press lands 7 across and 4 down from the target. Then come a move halfway, a move onto the
  // target and the release, so the drop point decides, not the press. With the picture origin at
  // (10, 10) and a target of (57, 40), the press is at (74, 54), the middle move at (70, 52) and
  // the release at (67, 50).
  QWidget* view = preview->viewport();
  const QPoint start = preview->ImageOrigin() + to + QPoint(7, 4);
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
  QTest::mouseMove(view, (start + preview->ImageOrigin() + to) / 2);
  QTest::mouseMove(view, preview->ImageOrigin() + to);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, preview->ImageOrigin() + to);
}

// The raw pixel bytes, 4 per pixel, for comparing pictures exactly. A null picture gives an empty
// array.
QByteArray Bytes(const DibImage* picture) {
  return picture == nullptr ? QByteArray()
                            : QByteArray(reinterpret_cast<const char*>(Pixels(picture)),
                                         Width(picture) * Height(picture) * 4);
}

// Read back in the same 32-bit format ToQImage gives, so a saved file compares equal with a
// preview image.
QImage SavedPicture(const QString& path) {
  return QImage(path).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class WatermarksDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // One solid red logo of 31 by 21 is written at the start and shared by the tests. The sizes 31
  // and 21 recur below in the position arithmetic.
  void initTestCase() {
    vt::StartStagedProgram();
    QVERIFY(folder_.isValid());
    logo_ = WriteLogo(folder_, 31, 21);
    QVERIFY(!logo_.isEmpty());
  }
  // Every test starts from a reset job, with the landscape picture as the only source, a 200 by
  // 150 target and no file or font chooser lent.
  void init() {
    vt::ResetJob();
    OpenSource(Landscape());
    app::GetTargetSize()->width = 200;
    app::GetTargetSize()->height = 150;
    watermarks::LogoPage::SetFileChooserForTesting({});
    watermarks::TextPage::SetFontChooserForTesting({});
  }

  // Dropping the logo anywhere and pressing OK saves the picture with the logo there:
  // its centre on the pointer (its left edge across, for the centred top and bottom
  // anchors), the same bytes as typing the offsets, and what the preview showed.
  void DraggedLogoIsSavedWhereDropped_data() {
    // One drop point per anchor, each well inside the picture.
    QTest::addColumn<int>("anchor");
    QTest::addColumn<QPoint>("drop");
    QTest::newRow("Center") << int(wm::kAnchorCenter) << QPoint(57, 40);
    QTest::newRow("Left-Top") << int(wm::kAnchorLeftTop) << QPoint(30, 25);
    QTest::newRow("Right-Top") << int(wm::kAnchorRightTop) << QPoint(120, 33);
    QTest::newRow("Left-Bottom") << int(wm::kAnchorLeftBottom) << QPoint(44, 101);
    QTest::newRow("Right-Bottom") << int(wm::kAnchorRightBottom) << QPoint(150, 110);
    QTest::newRow("Bottom-Center") << int(wm::kAnchorBottomCenter) << QPoint(70, 95);
    QTest::newRow("Top-Center") << int(wm::kAnchorTopCenter) << QPoint(101, 20);
  }
  void DraggedLogoIsSavedWhereDropped() {
    QFETCH(int, anchor);
    QFETCH(QPoint, drop);
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->logoPath = logo_.toStdString();
    settings->logoAnchor = anchor;
    settings->logoOpacity = 100;
    settings->watermarkText = "Velmora";
    const std::string source = Landscape().toStdString();

    QImage shown;
    {
      watermarks::WatermarksDialog dialog(nullptr, source);
      dialog.show();
      ClickTab(dialog, watermarks::WatermarksDialog::kLogoTab);
      QVERIFY(dialog.Logo()->isVisible());
      velmora::gui::previews::LogoPosControl* preview = dialog.Logo()->LogoPreview();
      QVERIFY(preview->Working() != nullptr);
      DragTo(preview, drop);
      // The offset boxes show the same values the preview derived from the drop.
      QCOMPARE(Control<QLineEdit>(dialog.Logo(), watermarks::kIdOffsetX)->text(),
               QString::number(preview->Marks().logoOffsetX));
      QCOMPARE(Control<QLineEdit>(dialog.Logo(), watermarks::kIdOffsetY)->text(),
               QString::number(preview->Marks().logoOffsetY));
      shown = velmora::gui::framework::ToQImage(preview->Working(), true);
      // Button 1 is OK. The settings it writes are all that RenderAndWrite uses below.
      QTest::mouseClick(Control<QPushButton>(dialog.Logo(), 1), Qt::LeftButton);
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    const int W = shown.width(), H = shown.height();
    // MarkPosition gives the logo's top-left corner for the stored anchor and offsets. The centre
    // is 15 and 10 pixels in (31 / 2 and 21 / 2 with integer division), so a Center drop at (57,
    // 40) puts the corner within a pixel of (42, 30). For Bottom-Center and Top-Center, the
    // corner's x equals the drop's x exactly.
    const wm::MarkPoint at =
        wm::MarkPosition(anchor, settings->logoOffsetX, settings->logoOffsetY, W, H, 31, 21);
    if (anchor == wm::kAnchorBottomCenter || anchor == wm::kAnchorTopCenter) {
      QCOMPARE(at.x, drop.x());
    } else {
      QVERIFY2(std::abs(at.x + 31 / 2 - drop.x()) <= 1, qPrintable(QString::number(at.x)));
    }
    QVERIFY2(std::abs(at.y + 21 / 2 - drop.y()) <= 1, qPrintable(QString::number(at.y)));

    const QString dragged = folder_.filePath("dragged.png");
    // Rendered after the dialog has closed, from the stored settings alone; the file must equal
    // the preview image.
    QCOMPARE(app::RenderAndWrite(source, dragged.toStdString()), app::RenderStatus::kDone);
    QCOMPARE(SavedPicture(dragged), shown);
    // The logo's pixels are where the preview put them.
    QCOMPARE(QColor(SavedPicture(dragged).pixel(at.x + 15, at.y + 10)), QColor(255, 0, 0));

    const int typedX = settings->logoOffsetX, typedY = settings->logoOffsetY;
    // Offsets are set to 3 so the typed values must replace something. OK then stores the dragged
    // offsets typed as numbers, and the two saved files must match byte for byte.
    settings->logoOffsetX = settings->logoOffsetY = 3;
    {
      watermarks::WatermarksDialog dialog(nullptr, source);
      dialog.show();
      ClickTab(dialog, watermarks::WatermarksDialog::kLogoTab);
      TypeInto(Control<QLineEdit>(dialog.Logo(), watermarks::kIdOffsetX), QString::number(typedX));
      TypeInto(Control<QLineEdit>(dialog.Logo(), watermarks::kIdOffsetY), QString::number(typedY));
      QTest::mouseClick(Control<QPushButton>(dialog.Logo(), 1), Qt::LeftButton);
    }
    const QString typed = folder_.filePath("typed.png");
    QCOMPARE(app::RenderAndWrite(source, typed.toStdString()), app::RenderStatus::kDone);
    QCOMPARE(vt::FileBytes(typed), vt::FileBytes(dragged));
  }

  // The same for the text: its anchored corner lands 5 pixels in from the pointer.
  void DraggedTextIsSavedWhereDropped_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<QPoint>("drop");
    // One row per anchor, named by its label, with its own drop point: 9 pixels further across and
    // 7 further down for each anchor.
    for (int anchor = 0; anchor < wm::kAnchorCount; ++anchor) {
      QTest::newRow(wm::AnchorLabel(anchor).data())
          << anchor << QPoint(40 + 9 * anchor, 30 + 7 * anchor);
    }
  }
  void DraggedTextIsSavedWhereDropped() {
    QFETCH(int, anchor);
    QFETCH(QPoint, drop);
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->watermarkText = "Velmora";
    settings->textAnchor = anchor;
    const std::string source = Landscape().toStdString();
    QImage shown;
    {
      watermarks::WatermarksDialog dialog(nullptr, source);
      dialog.show();
      // The text page is the one shown on opening, so no tab is clicked.
      velmora::gui::previews::TextPosControl* preview = dialog.Text()->TextPreview();
      DragTo(preview, drop);
      shown = velmora::gui::framework::ToQImage(preview->Working(), true);
      QTest::mouseClick(Control<QPushButton>(dialog.Text(), 1), Qt::LeftButton);
    }
    const int W = shown.width(), H = shown.height();
    // OffsetsFor turns the drop point into offsets for the anchor, and the stored offsets must
    // match.
    const QPoint offsets = velmora::gui::previews::TextPosControl::OffsetsFor(anchor, drop, W, H);
    QCOMPARE(QPoint(settings->textOffsetX, settings->textOffsetY), offsets);
    // Where the anchored corner of the text ends up.
    const velmora::imaging::text::TextExtent extent = wm::MeasureWatermarkText(*settings, "Velmora");
    // The measured extent of the text is needed to find its right and bottom edges.
    const wm::MarkPoint at = wm::TextPosition(*settings, W, H, "Velmora", extent);
    // Left anchors keep the text's left edge 5 pixels left of the pointer, right anchors
    // its right edge 5 pixels right of it; the same up and down.
    const bool left = anchor == wm::kAnchorLeftTop || anchor == wm::kAnchorLeftBottom;
    const bool right = anchor == wm::kAnchorRightTop || anchor == wm::kAnchorRightBottom;
    const bool top = anchor == wm::kAnchorLeftTop || anchor == wm::kAnchorRightTop ||
                     anchor == wm::kAnchorTopCenter;
    const bool bottom = anchor == wm::kAnchorLeftBottom || anchor == wm::kAnchorRightBottom ||
                        anchor == wm::kAnchorBottomCenter;
    // Center falls into none of these four cases, and the centred top and bottom anchors check
    // only the vertical edge.
    if (left) QCOMPARE(at.x, drop.x() - 5);
    if (right) QCOMPARE(at.x + extent.width, drop.x() + 5);
    if (top) QCOMPARE(at.y, drop.y() - 5);
    if (bottom) QCOMPARE(at.y + extent.height, drop.y() + 5);
    const QString dragged = folder_.filePath("text-dragged.png");
    QCOMPARE(app::RenderAndWrite(source, dragged.toStdString()), app::RenderStatus::kDone);
    QCOMPARE(SavedPicture(dragged), shown);
  }

  // A logo dragged with anchor 2 onto the picture's top-right corner sits centred on it.
  void LogoOnTopRightCorner() {
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->logoPath = logo_.toStdString();
    settings->logoAnchor = wm::kAnchorRightTop;
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    ClickTab(dialog, watermarks::WatermarksDialog::kLogoTab);
    velmora::gui::previews::LogoPosControl* preview = dialog.Logo()->LogoPreview();
    // The drop point is the picture's top-right corner: x equal to its width, y equal to 0. With
    // the logo's centre on the pointer, the Right-Top offsets come out as minus half the logo, -15
    // and -10, so half the logo lies past each edge.
    DragTo(preview, QPoint(Width(preview->Working()), 0));
    QCOMPARE(preview->Marks().logoOffsetX, -(31 / 2));
    QCOMPARE(preview->Marks().logoOffsetY, -(21 / 2));
  }

  // A target larger than the preview brings scroll bars; each anchor scrolls its part
  // of the picture into view, Right-Bottom the bottom-right corner with the margin.
  void LargeTargetScrollsToAnchor_data() {
    QTest::addColumn<int>("anchor");
    QTest::newRow("Right-Bottom") << int(wm::kAnchorRightBottom);
    QTest::newRow("Left-Top") << int(wm::kAnchorLeftTop);
    QTest::newRow("Center") << int(wm::kAnchorCenter);
  }
  void LargeTargetScrollsToAnchor() {
    QFETCH(int, anchor);
    // A 900 by 700 target is larger than the preview, so the preview scrolls both ways.
    app::GetTargetSize()->width = 900;
    app::GetTargetSize()->height = 700;
    wm::GetWatermarkSettings()->logoPath = logo_.toStdString();
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    ClickTab(dialog, watermarks::WatermarksDialog::kLogoTab);
    velmora::gui::previews::LogoPosControl* preview = dialog.Logo()->LogoPreview();
    QComboBox* anchors = Control<QComboBox>(dialog.Logo(), watermarks::kIdAnchor);
    // Picking another anchor first makes the second setCurrentIndex a real change, even when the
    // wanted anchor is already selected, so the page reacts to it.
    anchors->setCurrentIndex(anchor == 0 ? 1 : 0);
    anchors->setCurrentIndex(anchor);
    QVERIFY(preview->horizontalScrollBar()->isVisible());
    QVERIFY(preview->verticalScrollBar()->isVisible());
    const QSize client = preview->viewport()->size();
    const int W = Width(preview->Working()), H = Height(preview->Working());
    const QPoint origin = preview->ImageOrigin();
    // The expected origins treat the picture as drawn 10 pixels in from its content's corner and
    // shifted by the scroll position.
    if (anchor == wm::kAnchorRightBottom) {
      QCOMPARE(origin + QPoint(W, H), QPoint(client.width(), client.height()) - QPoint(10, 10));
    } else if (anchor == wm::kAnchorLeftTop) {
      QCOMPARE(origin, QPoint(10, 10));
    } else {
      // Center scrolls to half the picture plus its two margins, clamped to the bar's range. With
      // W of 900, (900 + 20) / 2 = 460, which gives an origin x of -450 if the bar reaches 460.
      const int x = std::min((W + 20) / 2, preview->horizontalScrollBar()->maximum());
      const int y = std::min((H + 20) / 2, preview->verticalScrollBar()->maximum());
      QCOMPARE(origin, QPoint(10 - x, 10 - y));
    }
  }

  // Where logo and text overlap, the preview shows what saving writes (the text over
  // the logo, its date tokens expanded), on both pages.
  void PreviewShowsTheSavedOrder() {
    // A 90 by 40 blue logo and yellow text, both at full opacity, overlap; the text carries date
    // tokens taken from now.
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->logoPath = WriteLogo(folder_, 90, 40, qRgb(0, 0, 255)).toStdString();
    settings->logoOpacity = 100;
    settings->watermarkText = "Overlap #dd.#MM.#yyyy";
    settings->dateSource = wm::kDateNow;
    settings->textColor = wm::ColourValue(255, 255, 0);
    settings->textOpacity = 100;
    const std::string source = Landscape().toStdString();
    app::RenderStatus status;
    // The picture the render pipeline would save is made first, outside any dialog. Both previews
    // must match it byte for byte: the text page's on opening and the logo page's after the tab
    // switch.
    DibImage* saved = app::RenderJob(source, &status);
    QVERIFY(saved != nullptr);
    watermarks::WatermarksDialog dialog(nullptr, source);
    dialog.show();
    QCOMPARE(Bytes(dialog.Text()->Preview()->Working()), Bytes(saved));
    ClickTab(dialog, watermarks::WatermarksDialog::kLogoTab);
    QCOMPARE(Bytes(dialog.Logo()->Preview()->Working()), Bytes(saved));
    // RenderJob hands the picture to the caller, who frees it.
    velmora::host::Raster()->FreeImage32(saved);
  }

  // The placeholder is shown in the preview although saving leaves it out.
  void PreviewShowsExampleText() {
    // With the placeholder text, the text preview still differs from the bare base picture. The
    // dialog is never shown, because its previews are drawn once it is built.
    wm::GetWatermarkSettings()->watermarkText = std::string(wm::kExampleText);
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    velmora::gui::previews::MarkPosControl* preview = dialog.Text()->Preview();
    QVERIFY(Bytes(preview->Working()) != Bytes(preview->Base()));
  }

  void EmptyTextDisablesTextControls() {
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    watermarks::TextPage* page = dialog.Text();
    QLineEdit* text = Control<QLineEdit>(page, watermarks::kIdText);
    QCOMPARE(text->text(), QString());
    // Every control that places or shapes the text is disabled while the text box is empty. One
    // typed letter enables them all, and Erase empties the box and disables them again.
    const std::vector<int> ids = {watermarks::kIdOffsetX, watermarks::kIdOffsetY,       watermarks::kIdSpinX,
                                  watermarks::kIdSpinY,   watermarks::kIdOpacitySlider, watermarks::kIdOpacity,
                                  watermarks::kIdErase};
    for (int id : ids)
      QVERIFY2(!Control<QWidget>(page, id)->isEnabled(), qPrintable(QString::number(id)));
    QTest::keyClicks(text, "A");
    for (int id : ids) QVERIFY(Control<QWidget>(page, id)->isEnabled());
    QTest::mouseClick(Control<QPushButton>(page, watermarks::kIdErase), Qt::LeftButton);
    QCOMPARE(text->text(), QString());
    QVERIFY(!Control<QWidget>(page, watermarks::kIdOffsetX)->isEnabled());
  }

  // The centred bottom and top anchors put the logo against the bottom and top edges.
  void CentredAnchorsTouchTheirEdge_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<bool>("bottom");
    QTest::newRow("Bottom-Center") << int(wm::kAnchorBottomCenter) << true;
    QTest::newRow("Top-Center") << int(wm::kAnchorTopCenter) << false;
  }
  void CentredAnchorsTouchTheirEdge() {
    QFETCH(int, anchor);
    QFETCH(bool, bottom);
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->logoPath = logo_.toStdString();
    settings->logoOpacity = 100;
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    ClickTab(dialog, watermarks::WatermarksDialog::kLogoTab);
    Control<QComboBox>(dialog.Logo(), watermarks::kIdAnchor)->setCurrentIndex(anchor);
    // Offsets back to 0 put the mark right against the edge.
    TypeInto(Control<QLineEdit>(dialog.Logo(), watermarks::kIdOffsetX), "0");
    TypeInto(Control<QLineEdit>(dialog.Logo(), watermarks::kIdOffsetY), "0");
    const QImage shown = velmora::gui::framework::ToQImage(dialog.Logo()->Preview()->Working(), true);
    const int W = shown.width(), H = shown.height();
    // The logo is 21 rows high. Against the bottom edge it fills rows H - 21 to H - 1; against the
    // top edge, rows 0 to 20. The row just beyond must not be red.
    const int edgeRow = bottom ? H - 1 : 0, insideRow = bottom ? H - 21 : 20,
              outsideRow = bottom ? H - 22 : 21;
    // The logo's left edge for a centred anchor with offset 0. With W of 200 it is 100 - 15 = 85,
    // and its last column is 85 + 30 = 115.
    const int x = W / 2 - 31 / 2;
    QCOMPARE(QColor(shown.pixel(x, edgeRow)), QColor(255, 0, 0));
    QCOMPARE(QColor(shown.pixel(x + 30, insideRow)), QColor(255, 0, 0));
    QVERIFY(QColor(shown.pixel(x, outsideRow)) != QColor(255, 0, 0));
  }

  // A new anchor resets both offsets of its page to 10, whatever was typed.
  void AnchorResetsOffsets_data() {
    QTest::addColumn<bool>("logoPage");
    QTest::newRow("logo") << true;
    QTest::newRow("text") << false;
  }
  void AnchorResetsOffsets() {
    QFETCH(bool, logoPage);
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->logoPath = logo_.toStdString();
    settings->watermarkText = "Velmora";
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    if (logoPage) ClickTab(dialog, watermarks::WatermarksDialog::kLogoTab);
    QWidget* page = logoPage ? static_cast<QWidget*>(dialog.Logo()) : dialog.Text();
    // Values other than 10 are typed first so the reset to 10 can be seen. OK must then store the
    // reset values together with the new anchor.
    TypeInto(Control<QLineEdit>(page, watermarks::kIdOffsetX), "33");
    TypeInto(Control<QLineEdit>(page, watermarks::kIdOffsetY), "-7");
    Control<QComboBox>(page, watermarks::kIdAnchor)->setCurrentIndex(wm::kAnchorLeftTop);
    QCOMPARE(Control<QLineEdit>(page, watermarks::kIdOffsetX)->text(), QStringLiteral("10"));
    QCOMPARE(Control<QLineEdit>(page, watermarks::kIdOffsetY)->text(), QStringLiteral("10"));
    QTest::mouseClick(Control<QPushButton>(page, 1), Qt::LeftButton);
    if (logoPage) {
      QCOMPARE(QPoint(settings->logoOffsetX, settings->logoOffsetY), QPoint(10, 10));
      QCOMPARE(settings->logoAnchor, int(wm::kAnchorLeftTop));
    } else {
      QCOMPARE(QPoint(settings->textOffsetX, settings->textOffsetY), QPoint(10, 10));
      QCOMPARE(settings->textAnchor, int(wm::kAnchorLeftTop));
    }
  }

  // Number boxes read their leading digits; anything else counts as 0.
  void NumberBoxes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::newRow("25") << "25" << 25;
    QTest::newRow("negative") << "-12" << -12;
    QTest::newRow("trailing letters") << "40px" << 40;
    QTest::newRow("letters only") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
  }
  void NumberBoxes() {
    QFETCH(QString, typed);
    QFETCH(int, value);
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->logoPath = logo_.toStdString();
    settings->logoOffsetX = 7;
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    ClickTab(dialog, watermarks::WatermarksDialog::kLogoTab);
    // Only the Y box is typed. X keeps its stored 7, so OK writes back untouched boxes unchanged.
    TypeInto(Control<QLineEdit>(dialog.Logo(), watermarks::kIdOffsetY), typed);
    QTest::mouseClick(Control<QPushButton>(dialog.Logo(), 1), Qt::LeftButton);
    QCOMPARE(settings->logoOffsetY, value);
    QCOMPARE(settings->logoOffsetX, 7);
  }

  // Margins are clamped (left and right to 100, top and bottom to 30) and still follow
  // typing after the opacity slider has been moved.
  void MarginsAfterSlider_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::newRow("left") << int(watermarks::kIdMarginLeft) << "20" << 20;
    QTest::newRow("left clamped") << int(watermarks::kIdMarginLeft) << "150" << 100;
    QTest::newRow("right") << int(watermarks::kIdMarginRight) << "0" << 0;
    QTest::newRow("top clamped") << int(watermarks::kIdMarginTop) << "45" << 30;
    QTest::newRow("bottom negative") << int(watermarks::kIdMarginBottom) << "-4" << 0;
  }
  void MarginsAfterSlider() {
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(int, value);
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->watermarkText = "Velmora";
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    auto* slider = Control<velmora::gui::controls::FloatSlider>(dialog.Text(), watermarks::kIdOpacitySlider);
    // The opacity slider's thumb is dragged 30 pixels left before typing, and the stored opacity
    // ends below 80. The typed margin must still be read and clamped as the rows give: 150 becomes
    // 100, 45 becomes 30 and -4 becomes 0.
    const QPoint thumb = slider->ThumbRect().center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, thumb);
    QTest::mouseMove(slider, thumb - QPoint(30, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, thumb - QPoint(30, 0));
    const QByteArray before = Bytes(dialog.Text()->Preview()->Working());
    TypeInto(Control<QLineEdit>(dialog.Text(), box), typed);
    QTest::mouseClick(Control<QPushButton>(dialog.Text(), 1), Qt::LeftButton);
    QVERIFY(settings->textOpacity < 80);
    // Maps each margin box to the settings field it writes, so the row's box picks the value to
    // check.
    const std::map<int, int*> fields = {{watermarks::kIdMarginLeft, &settings->marginLeft},
                                        {watermarks::kIdMarginRight, &settings->marginRight},
                                        {watermarks::kIdMarginTop, &settings->marginTop},
                                        {watermarks::kIdMarginBottom, &settings->marginBottom}};
    QCOMPARE(*fields.at(box), value);
    (void)before;
  }

  // "©" and "®" go straight after the last character, and into the preview.
  void SignsAppended_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("expected");
    QTest::newRow("copyright") << int(watermarks::kIdCopyright) << QString::fromUtf8("Velmora\u00A9");
    QTest::newRow("registered") << int(watermarks::kIdRegistered) << QString::fromUtf8("Velmora\u00AE");
  }
  void SignsAppended() {
    QFETCH(int, button);
    QFETCH(QString, expected);
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->watermarkText = "Velmora";
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    const QByteArray before = Bytes(dialog.Text()->Preview()->Working());
    // A sign button changes the text box and redraws the preview at once, before OK.
    QTest::mouseClick(Control<QPushButton>(dialog.Text(), button), Qt::LeftButton);
    QCOMPARE(Control<QLineEdit>(dialog.Text(), watermarks::kIdText)->text(), expected);
    QVERIFY(Bytes(dialog.Text()->Preview()->Working()) != before);
    QTest::mouseClick(Control<QPushButton>(dialog.Text(), 1), Qt::LeftButton);
    QCOMPARE(QString::fromStdString(settings->watermarkText), expected);
  }

  // Text in another script, typed as UTF-8, is drawn in the preview as it will be saved.
  void OtherScriptsAreDrawn() {
    const std::string source = Landscape().toStdString();
    watermarks::WatermarksDialog dialog(nullptr, source);
    dialog.show();
    // Typed as one key event carrying the text, as an input method delivers it.
    QLineEdit* text = Control<QLineEdit>(dialog.Text(), watermarks::kIdText);
    text->setFocus();
    // One key press with no key code carries the whole text, as an input method sends it.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("Ωμέγα Ж"));
    QApplication::sendEvent(text, &typed);
    // Nothing reaches the settings before OK, although the preview already draws the text.
    QCOMPARE(wm::GetWatermarkSettings()->watermarkText, std::string());
    const QByteArray shown = Bytes(dialog.Text()->Preview()->Working());
    QVERIFY(shown != Bytes(dialog.Text()->Preview()->Base()));
    QTest::mouseClick(Control<QPushButton>(dialog.Text(), 1), Qt::LeftButton);
    app::RenderStatus status;
    // After OK the pipeline's picture equals the preview, and the settings hold the text as UTF-8.
    DibImage* saved = app::RenderJob(source, &status);
    QCOMPARE(wm::GetWatermarkSettings()->watermarkText, std::string("Ωμέγα Ж"));
    QCOMPARE(Bytes(saved), shown);
    velmora::host::Raster()->FreeImage32(saved);
  }

  // A font from the font dialog reaches the preview and the settings; Cancel of the font
  // dialog changes nothing.
  void FontChosen() {
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->watermarkText = "Velmora";
    velmora::imaging::text::FontSpec bigger = settings->textFont;
    bigger.height = -30;
    bigger.weight = velmora::imaging::text::kWeightBold;
    bool cancel = true;
    // The stub first answers nothing, as Cancel would. After the switch below it answers a bold
    // font of height -30. The preview must stay the same after the first click and change after
    // the second.
    watermarks::TextPage::SetFontChooserForTesting(
        [&](const velmora::imaging::text::FontSpec&) -> std::optional<velmora::imaging::text::FontSpec> {
          if (cancel) return std::nullopt;
          return bigger;
        });
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    const QByteArray before = Bytes(dialog.Text()->Preview()->Working());
    QTest::mouseClick(Control<QPushButton>(dialog.Text(), watermarks::kIdFont), Qt::LeftButton);
    QCOMPARE(Bytes(dialog.Text()->Preview()->Working()), before);
    cancel = false;
    QTest::mouseClick(Control<QPushButton>(dialog.Text(), watermarks::kIdFont), Qt::LeftButton);
    QVERIFY(Bytes(dialog.Text()->Preview()->Working()) != before);
    QTest::mouseClick(Control<QPushButton>(dialog.Text(), 1), Qt::LeftButton);
    QCOMPARE(settings->textFont, bigger);
  }

  void FontDialogConversion() {
    velmora::imaging::text::FontSpec spec;
    spec.faceName = "DejaVu Serif";
    spec.height = velmora::imaging::text::HeightForPoints(12);
    spec.weight = velmora::imaging::text::kWeightBold;
    spec.italic = true;
    spec.underline = true;
    // A font turned into a QFont and back must come out equal in face, height, weight, italic and
    // underline.
    QCOMPARE(watermarks::FontSpecFromQFont(watermarks::QFontFromFontSpec(spec)), spec);
  }

  // Insert Date accepted and then the whole dialog cancelled: the date source stays (the
  // previews read it), the appended template does not.
  void CancelAfterInsertDateKeepsDateSource() {
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->watermarkText = "Taken";
    settings->dateSource = wm::kDateOfFile;
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    // Set up before the click that opens Insert Date; inside that dialog it picks the current date
    // and presses OK.
    WhenOpen<gui::InsertDateDialog>([](gui::InsertDateDialog* insert) {
      QTest::mouseClick(insert->CurrentDate(), Qt::LeftButton);
      QTest::mouseClick(Control<QPushButton>(insert, 1), Qt::LeftButton);
    });
    QTest::mouseClick(Control<QPushButton>(dialog.Text(), watermarks::kIdInsertDate), Qt::LeftButton);
    // The default template is appended after a space. The date source switches to now as soon as
    // Insert Date closes, before the Watermarks dialog's own OK.
    QCOMPARE(Control<QLineEdit>(dialog.Text(), watermarks::kIdText)->text(),
             QStringLiteral("Taken #M.#d.#yy"));
    QCOMPARE(settings->dateSource, int(wm::kDateNow));
    // Button 2 cancels the whole dialog: the text goes back to what it was, but the date source
    // does not.
    QTest::mouseClick(Control<QPushButton>(dialog.Text(), 2), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(settings->watermarkText, std::string("Taken"));
    QCOMPARE(settings->dateSource, int(wm::kDateNow));
  }

  // With "Live Update" off, a held spin arrow counts in the box but the preview waits
  // for the release; a drag still redraws at once.
  void LiveUpdateOffRedrawsAtRelease() {
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->watermarkText = "Velmora";
    settings->textAnchor = wm::kAnchorLeftTop;
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    QCheckBox* live = Control<QCheckBox>(dialog.Text(), watermarks::kIdLiveUpdate);
    QVERIFY(live->isChecked());
    // Unchecking reaches the settings at once, without OK.
    QTest::mouseClick(live, Qt::LeftButton);
    QCOMPARE(settings->liveUpdate, 0);
    velmora::gui::previews::MarkPosControl* preview = dialog.Text()->Preview();
    QLineEdit* x = Control<QLineEdit>(dialog.Text(), watermarks::kIdOffsetX);
    auto* spin = Control<velmora::gui::controls::SpinControl>(dialog.Text(), watermarks::kIdSpinX);
    const QByteArray before = Bytes(preview->Working());
    // A press on the upper arrow, near the top of the spin control, is held. The box keeps
    // counting past 11 while the preview stays unchanged.
    const QPoint upper(spin->width() / 2, 2);
    QTest::mousePress(spin, Qt::LeftButton, Qt::NoModifier, upper);
    QTRY_VERIFY_WITH_TIMEOUT(x->text().toInt() > 11, 3000);
    QCOMPARE(Bytes(preview->Working()), before);
    // The release redraws, and the preview's offset equals the number in the box.
    QTest::mouseRelease(spin, Qt::LeftButton, Qt::NoModifier, upper);
    QVERIFY(Bytes(preview->Working()) != before);
    QCOMPARE(preview->Marks().textOffsetX, x->text().toInt());

    const QByteArray released = Bytes(preview->Working());
    // A drag redraws at once, even with Live Update off.
    DragTo(preview, QPoint(60, 60));
    QVERIFY(Bytes(preview->Working()) != released);
  }

  // Browsing an icon opens the chooser with the preferred entry; cancelling it changes
  // nothing, choosing an entry takes the file with that entry.
  void IconChooserFromBrowse() {
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->logoPath = logo_.toStdString();
    settings->logoIconIndex = 0;
    watermarks::LogoPage::SetFileChooserForTesting([] { return SeveralIcon(); });
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    ClickTab(dialog, watermarks::WatermarksDialog::kLogoTab);
    QPushButton* browse = Control<QPushButton>(dialog.Logo(), watermarks::kIdBrowse);
    // PickIconEntry gives the entry the chooser should mark on opening.
    const int preferred = wm::PickIconEntry(SeveralIcon().toStdString());
    WhenOpen<gui::IconEntryDialog>([&](gui::IconEntryDialog* chooser) {
      QCOMPARE(chooser->Strip()->Marked(), preferred);
      // Button 2 cancels the chooser, so the page keeps the earlier logo and entry 0.
      QTest::mouseClick(Control<QPushButton>(chooser, 2), Qt::LeftButton);
    });
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(dialog.Logo()->Values().logoPath, logo_.toStdString());
    QCOMPARE(dialog.Logo()->Values().logoIconIndex, 0);

    WhenOpen<gui::IconEntryDialog>([](gui::IconEntryDialog* chooser) {
      gui::IconStrip* strip = chooser->Strip();
      // A click on entry 1 chooses it and closes the chooser without OK. The page then takes the
      // icon file with entry 1, shows its name without folder or extension, and has no note.
      QTest::mouseClick(strip->viewport(), Qt::LeftButton, Qt::NoModifier,
                        strip->HitRect(1).center());
    });
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(dialog.Logo()->Values().logoPath, SeveralIcon().toStdString());
    QCOMPARE(dialog.Logo()->Values().logoIconIndex, 1);
    QCOMPARE(Control<QLineEdit>(dialog.Logo(), watermarks::kIdLogoName)->text(),
             QStringLiteral("several"));
    QCOMPARE(dialog.Logo()->Note(), QString());
  }

  // A logo that gives no picture leaves the page working and says why under its name.
  void UnusableLogoIsNoted_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("note");
    QTest::newRow("missing") << "gone.png" << QByteArray() << "The logo file is missing.";
    QTest::newRow("unreadable") << "junk.png" << QByteArray("not a picture")
                                << "The logo file cannot be read.";
    // A file holding only an icon header: reserved 0, type 1, zero entries.
    QTest::newRow("icon without a usable entry")
        << "empty.ico" << QByteArray("\0\0\1\0\0\0", 6) << "No usable picture in this icon file.";
  }
  void UnusableLogoIsNoted() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, note);
    const QString path = folder_.filePath(file);
    // The file is removed first, so the missing row really has none and the other rows write it
    // fresh; empty content writes nothing.
    QFile::remove(path);
    if (!content.isEmpty()) {
      QFile out(path);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(content);
    }
    wm::GetWatermarkSettings()->logoPath = path.toStdString();
    wm::GetWatermarkSettings()->watermarkText = "Velmora";
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    ClickTab(dialog, watermarks::WatermarksDialog::kLogoTab);
    QCOMPARE(dialog.Logo()->Note(), note);
    // The page still works: the text is still drawn, the anchor still applies.
    QVERIFY(Bytes(dialog.Logo()->Preview()->Working()) != Bytes(dialog.Logo()->Preview()->Base()));
    Control<QComboBox>(dialog.Logo(), watermarks::kIdAnchor)->setCurrentIndex(wm::kAnchorCenter);
    // Erase clears the logo and its note and disables the anchor box; OK then stores an empty logo
    // path.
    QTest::mouseClick(Control<QPushButton>(dialog.Logo(), watermarks::kIdErase), Qt::LeftButton);
    QCOMPARE(dialog.Logo()->Note(), QString());
    QVERIFY(!Control<QWidget>(dialog.Logo(), watermarks::kIdAnchor)->isEnabled());
    QTest::mouseClick(Control<QPushButton>(dialog.Logo(), 1), Qt::LeftButton);
    QCOMPARE(wm::GetWatermarkSettings()->logoPath, std::string());
  }

  // Enter in a box accepts the whole dialog (it never erases the mark); Escape cancels.
  void EnterAndEscape_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("text page, Enter") << 0 << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("logo page, Enter") << 1 << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("text page, Escape") << 0 << int(Qt::Key_Escape) << int(QDialog::Rejected);
  }
  void EnterAndEscape() {
    QFETCH(int, tab);
    QFETCH(int, key);
    QFETCH(int, result);
    wm::WatermarkSettings* settings = wm::GetWatermarkSettings();
    settings->watermarkText = "Velmora";
    settings->logoPath = logo_.toStdString();
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    // Key clicks reach the box only once the dialog is the active window.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    ClickTab(dialog, tab);
    QWidget* page = tab == 1 ? static_cast<QWidget*>(dialog.Logo()) : dialog.Text();
    QLineEdit* x = Control<QLineEdit>(page, watermarks::kIdOffsetX);
    TypeInto(x, "21");
    // Enter or Escape goes to the box just typed into, and Enter must accept the dialog rather
    // than press Erase.
    QTest::keyClick(x, Qt::Key(key));
    QCOMPARE(dialog.result(), result);
    QCOMPARE(settings->watermarkText, std::string("Velmora"));
    QCOMPARE(settings->logoPath, logo_.toStdString());
    const int saved = tab == 1 ? settings->logoOffsetX : settings->textOffsetX;
    // The typed 21 is stored only on Enter; after Escape the offset stays at the 10 the reset job
    // leaves.
    QCOMPARE(saved, result == QDialog::Accepted ? 21 : 10);
  }

  // Switching tabs hands each preview the other page's current mark.
  void TabsShareTheOtherMark() {
    wm::GetWatermarkSettings()->logoPath = logo_.toStdString();
    watermarks::WatermarksDialog dialog(nullptr, Landscape().toStdString());
    dialog.show();
    // Text typed on the text page reaches the logo page's preview after the switch, and the logo
    // offset typed there comes back to the text page.
    QTest::keyClicks(Control<QLineEdit>(dialog.Text(), watermarks::kIdText), "Shared");
    ClickTab(dialog, watermarks::WatermarksDialog::kLogoTab);
    QVERIFY(!dialog.Text()->isVisible());
    QCOMPARE(dialog.Logo()->Preview()->Marks().watermarkText, std::string("Shared"));
    TypeInto(Control<QLineEdit>(dialog.Logo(), watermarks::kIdOffsetX), "44");
    ClickTab(dialog, watermarks::WatermarksDialog::kTextTab);
    QCOMPARE(dialog.Text()->Preview()->Marks().logoOffsetX, 44);
    // Both previews draw both marks from the same values, so their pictures match byte for byte.
    QCOMPARE(Bytes(dialog.Text()->Preview()->Working()),
             Bytes(dialog.Logo()->Preview()->Working()));
  }

  // Insert Date: the list shows each template expanded for the chosen date; typing a
  // template selects its entry, anything else "Custom..."; a new date source rebuilds
  // the texts and keeps the selection.
  void InsertDateList() {
    // A fixed clock at noon on 5 March 2004, so the expanded dates are known in advance.
    const auto fifthOfMarch = [] {
      return std::chrono::sys_days{std::chrono::year{2004} / 3 / 5} + std::chrono::hours{12};
    };
    gui::InsertDateDialog dialog(nullptr, folder_.filePath("no-such-file.png").toStdString(),
                                 wm::kDateNow, fifthOfMarch);
    QComboBox* list = dialog.TemplateList();
    // Thirteen entries, with Custom... last; entry 2 is selected at first. Each entry reads as the
    // expanded template, then " - ", then the template itself. #M, #d and #yy give 3, 5 and 04;
    // #MM, #dd and #yyyy give 03, 05 and 2004.
    QCOMPARE(list->count(), 13);
    QCOMPARE(list->currentIndex(), 2);
    QCOMPARE(list->itemText(2), QStringLiteral("3.5.04 - #M.#d.#yy"));
    QCOMPARE(list->itemText(4), QStringLiteral("03.05.2004 - #MM.#dd.#yyyy"));
    QCOMPARE(list->itemText(12), QStringLiteral("Custom..."));
    QCOMPARE(dialog.Preview()->text(), QStringLiteral("3.5.04"));
    QVERIFY(dialog.CurrentDate()->isChecked());

    // A typed template that matches an entry selects it (here entry 1), and the preview shows it
    // expanded. One that matches no entry selects Custom..., index 12.
    TypeInto(dialog.TemplateEdit(), "#MM.#dd");
    QCOMPARE(list->currentIndex(), 1);
    QCOMPARE(dialog.Preview()->text(), QStringLiteral("03.05"));
    TypeInto(dialog.TemplateEdit(), "#dd/#MM");
    QCOMPARE(list->currentIndex(), 12);
    // Choosing an entry writes its template into the edit, and choosing Custom... empties it.
    list->setCurrentIndex(3);
    QCOMPARE(dialog.TemplateEdit()->text(), QStringLiteral("#MM.#dd.#yy"));
    list->setCurrentIndex(12);
    QCOMPARE(dialog.TemplateEdit()->text(), QString());
    list->setCurrentIndex(3);

    // The file does not exist: every token expands to nothing.
    QTest::mouseClick(dialog.FileDate(), Qt::LeftButton);
    // For a file that does not exist, every token expands to nothing, so "#MM.#dd.#yy" shows as
    // "..". The list keeps its 13 entries, entry 3 stays selected and the template is unchanged.
    QCOMPARE(dialog.DateSource(), int(wm::kDateOfFile));
    QCOMPARE(list->count(), 13);
    QCOMPARE(list->currentIndex(), 3);
    QCOMPARE(list->itemText(3), QStringLiteral(".. - #MM.#dd.#yy"));
    QCOMPARE(dialog.Preview()->text(), QStringLiteral(".."));
    QCOMPARE(dialog.Template(), std::string("#MM.#dd.#yy"));
  }

  // The icon chooser: a centred row when it fits, captions "width x height x bits", an
  // entry without a picture still choosable, and a release anywhere choosing the entry
  // pressed.
  void IconStripLayout() {
    const QString three = WriteIcon(folder_, "three.ico", {16, 32, 48});
    QVERIFY(!three.isEmpty());
    gui::IconEntryDialog dialog(nullptr, three.toStdString(), 2);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    gui::IconStrip* strip = dialog.Strip();
    // The viewport is kStripWidth wide, and the row is centred in 445 pixels. Cells step 52 pixels
    // (CellLeft(2) is 104 past CellLeft(0)), the three-entry row is 152 wide, and (445 - 152) / 2
    // = 146 is the first cell's left edge.
    QCOMPARE(strip->viewport()->width(), gui::IconEntryDialog::kStripWidth);
    QCOMPARE(int(strip->Entries().size()), 3);
    QCOMPARE(strip->RowWidth(), 152);
    QCOMPARE(strip->CellLeft(0), (445 - 152) / 2);
    QCOMPARE(strip->CellLeft(2), (445 - 152) / 2 + 104);
    // Captions read width x height x bits. Entry 2, the one preferred on opening, is marked, and
    // its picture is 48 by 48.
    QCOMPARE(strip->Entries()[1].Caption(), QStringLiteral("32x32x32"));
    QCOMPARE(strip->Entries()[2].picture.size(), QSize(48, 48));
    QCOMPARE(strip->Marked(), 2);
    QVERIFY(!strip->horizontalScrollBar()->isVisible());
  }

  void IconStripScrollsWhenTooWide() {
    const QString many = WriteIcon(folder_, "many.ico", std::vector<int>(10, 16));
    gui::IconEntryDialog dialog(nullptr, many.toStdString(), 0);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    gui::IconStrip* strip = dialog.Strip();
    // Ten 52-pixel cells do not fit, so the row starts 6 pixels in instead of centred, and it
    // scrolls; scrolling by 48 moves each cell 48 to the left.
    QCOMPARE(strip->CellLeft(0), 6);
    QCOMPARE(strip->CellLeft(3), 6 + 3 * 52);
    QVERIFY(strip->horizontalScrollBar()->isVisible());
    strip->horizontalScrollBar()->setValue(48);
    QCOMPARE(strip->CellLeft(3), 6 + 3 * 52 - 48);
  }

  // A bitmap entry 256 pixels wide writes its width byte as 0: listed, without a
  // picture, and still choosable.
  void IconEntryWithoutPictureIsChosen() {
    const QString icon = WriteIcon(folder_, "bitmap256.ico", {16, 32, 256});
    QVERIFY(!icon.isEmpty());
    gui::IconEntryDialog dialog(nullptr, icon.toStdString(), 0);
    dialog.show();
    gui::IconStrip* strip = dialog.Strip();
    QCOMPARE(int(strip->Entries().size()), 3);
    // The 256-pixel entry's directory width byte is 0, and the caption shows that 0. The entry has
    // no picture, yet a click on it accepts the dialog with entry 2.
    QVERIFY(strip->Entries()[2].Caption().startsWith("0x0x"));
    QVERIFY(strip->Entries()[2].picture.isNull());
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, Qt::NoModifier,
                      strip->HitRect(2).center());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Chosen(), 2);
  }

  // An entry holding a PNG picture (as 256-pixel entries are stored) is captioned with
  // its own size and depth, not the letters of the PNG header.
  void IconPngEntryShowsItsSize() {
    QImage picture(256, 256, QImage::Format_ARGB32);
    picture.fill(QColor(200, 100, 50, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "PNG"));
    // An icon header for one entry, followed by its 16-byte record: width and height bytes 0, no
    // colours, reserved 0, one plane, 32 bits, the PNG's size, and offset 22 (6 header bytes plus
    // one 16-byte record).
    QByteArray icon("\0\0\1\0\1\0", 6);
    const char entry[8] = {0, 0, 0, 0, 1, 0, 32, 0};  // 256 x 256: width and height 0
    icon.append(entry, 8);
    for (uint32_t v : {uint32_t(png.size()), uint32_t(22)})
      for (int k = 0; k < 4; ++k) icon.append(char(v >> (8 * k)));
    icon.append(png);
    QFile file(folder_.filePath("png-entry.ico"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(icon);
    file.close();
    gui::IconEntryDialog dialog(nullptr, file.fileName().toStdString(), 0);
    gui::IconStrip* strip = dialog.Strip();
    QCOMPARE(int(strip->Entries().size()), 1);
    // The caption comes from the PNG's own size and depth, 256 by 256 at 32 bits.
    QCOMPARE(strip->Entries()[0].Caption(), QStringLiteral("256x256x32"));
    // Its picture is the logo's reading, which takes bitmaps only.
    QVERIFY(strip->Entries()[0].picture.isNull());
  }

  void IconReleaseOutsideChoosesPressed() {
    gui::IconEntryDialog dialog(nullptr, SeveralIcon().toStdString(), 0);
    dialog.show();
    gui::IconStrip* strip = dialog.Strip();
    QWidget* view = strip->viewport();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, strip->HitRect(1).center());
    // The release lands outside the viewport, above and left of it. The entry under the press, 1,
    // is still chosen and the dialog accepted.
    QTest::mouseMove(view, QPoint(-40, -30));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(-40, -30));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Chosen(), 1);
  }

  void IconChooserOnMissingFile() {
    gui::IconEntryDialog dialog(nullptr, folder_.filePath("absent.ico").toStdString(), 0);
    // A file that does not exist lists no entries and leaves OK disabled.
    QVERIFY(dialog.Strip()->Entries().empty());
    QVERIFY(!dialog.OkButton()->isEnabled());
  }

 private:
  // Temporary folder that holds the logos, icons and saved pictures for the whole run; it is
  // removed along with the test object.
  QTemporaryDir folder_;
  // Path of the 31 by 21 red logo written in initTestCase.
  QString logo_;
};

QTEST_MAIN(WatermarksDialogTest)
#include "watermarks_dialog_test.moc"
