// The Crop dialog and its crop frame editor driven with real mouse and key events on the
// offscreen platform, against the staged installation folder.
#include "app/gui/crop_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <vector>

#include "app/gui/main_window.h"
#include "app/job_settings.h"
#include "app/source_crop.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/crop_preview.h"
#include "tests/gui/gui_fixture.h"
#include "app/gui/controls/crop_frame_editor.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/previews/crop_preview_pane.h"
#include "app/gui/previews/style_preview_pane.h"

using velmora::gui::CropDialog;
using velmora::imaging::CropRect;
using velmora::gui::controls::CropFrameEditor;
namespace app = velmora::app;
namespace gui = velmora::gui;
namespace imaging = velmora::imaging;
namespace vt = velmora::testing;

// Checks the Crop dialog with real mouse and key events. It covers the rectangle it starts with,
// its layout, how it fits pictures, free and proportion-locked drags, Live Update, keyboard moves
// and answers, Cancel, bad stored rectangles and unreadable files, and whether a hand-cropped save
// matches the command-line render. Every dialog test first calls OpenSource, which empties the
// shared source list and adds the picture to it, so tests share global job state that init resets
// before each one. The metatype declaration lets data rows carry CropRect values, while Drag, Near
// and Text drive, compare and print rectangles.
Q_DECLARE_METATYPE(CropRect)

namespace {

// 240 x 180: shown 1:1 in the editor of a dialog at its starting size.
QString Landscape() { return vt::kFixtures + "/landscape.png"; }

// Leaves the shared list holding just this picture, current and selected, with its size read from
// the file. The returned record belongs to the list and stays valid only until the next Clear.
app::ImageSource* OpenSource(const QString& path) {
  app::SourceList* sources = app::GetSourceList();
  sources->Clear();
  app::ImageSource* source = sources->Add(path.toStdString());
  sources->SetCurrentIndex(0);
  source->selected = 1;
  app::RefreshPictureSize(*source);
  return source;
}

// A drag with the left button: press, the moves, release at the last point.
void Drag(QWidget* widget, QPoint from, const std::vector<QPoint>& moves) {
  QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
  // Starting at `from` makes a drag with no moves release where it pressed.
  QPoint last = from;
  for (const QPoint point : moves) {
    QTest::mouseMove(widget, point);
    last = point;
  }
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, last);
}

// An absolute tolerance of 1e-5 is far below one pixel of a 240-pixel picture (about 0.004), so it
// absorbs only float rounding.
bool Near(float a, float b) { return std::fabs(a - b) < 1e-5f; }
bool Near(const CropRect& a, const CropRect& b) {
  return Near(a.left, b.left) && Near(a.top, b.top) && Near(a.right, b.right) &&
         Near(a.bottom, b.bottom);
}
// Nine significant digits round-trip a float, so this text serves as a failure message and as the
// exact --crop argument given to the command line.
QByteArray Text(const CropRect& r) {
  return QByteArray::number(r.left, 'g', 9) + "," + QByteArray::number(r.top, 'g', 9) + "," +
         QByteArray::number(r.right, 'g', 9) + "," + QByteArray::number(r.bottom, 'g', 9);
}

// A picture of the given size written as PNG into `folder`.
QString WritePicture(const QTemporaryDir& folder, int width, int height) {
  // Every pixel's colour depends on its position, so crops of different regions render to
  // different previews and files.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
  }
  const QString path = folder.filePath(QString("picture-%1x%2.png").arg(width).arg(height));
  // A failed conversion yields an empty path, which callers reject with QVERIFY.
  velmora::DibImage* picture = velmora::gui::framework::FromQImage(image);
  if (picture == nullptr) return {};
  const bool written = velmora::host::WriteImage(path.toStdString(), picture) == 0;
  // The picture is freed by the raster service whether or not the write returned 0 (success).
  velmora::host::Raster()->FreeImage32(picture);
  return written ? path : QString();
}

}  // namespace

class CropDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { vt::StartStagedProgram(); }
  // Runs before every test function, so target size and source list changes do not carry over
  // between tests.
  void init() { vt::ResetJob(); }

  void StartingRectangle_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("selector");
    QTest::addColumn<CropRect>("stored");
    QTest::addColumn<CropRect>("expected");
    // Rows treat a default-constructed CropRect as the uncropped picture.
    const CropRect whole;
    // d = trunc(W * 0.8) / 2 with integer halves.
    QTest::newRow("uncropped 240 x 180: 80 %")
        << 240 << 180 << 0 << whole
        << CropRect{24 / 240.0f, 18 / 180.0f, 216 / 240.0f, 162 / 180.0f};
    // Width 5: trunc(4.0) / 2 = 2 around the integer centre 2 gives 0..4; height 3: trunc(2.4) / 2
    // = 1 around centre 1 gives 0..2.
    QTest::newRow("uncropped 5 x 3: halves truncate")
        << 5 << 3 << 0 << whole << CropRect{0.0f, 0.0f, 4 / 5.0f, 2 / 3.0f};
    // A stored rectangle that is not the whole picture comes back unchanged instead of shrinking
    // to 80 %.
    const CropRect kept{0.25f, 0.5f, 0.75f, 0.625f};
    QTest::newRow("a stored manual rectangle stays") << 240 << 180 << 0 << kept << kept;
    // Under selector 1 no 80 % shrink happens: the whole smart rectangle is expected back as it
    // is.
    QTest::newRow("smart selector: the smart rectangle, even whole")
        << 240 << 180 << 1 << whole << whole;
  }
  void StartingRectangle() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, selector);
    QFETCH(CropRect, stored);
    QFETCH(CropRect, expected);
    app::ImageSource source;
    source.info.width = width;
    source.info.height = height;
    source.cropSelector = selector;
    (selector == 1 ? source.smartRect : source.manualRect) = stored;
    // StartingRect is static and reads only the record, so no file or dialog is needed here.
    const CropRect start = CropDialog::StartingRect(source);
    QCOMPARE(start.left, expected.left);
    QCOMPARE(start.top, expected.top);
    QCOMPARE(start.right, expected.right);
    QCOMPARE(start.bottom, expected.bottom);
  }

  // The opened dialog shows the 80 % rectangle on the picture, 1:1 and centred.
  void OpensWithTheCentredRectangleOnThePicture() {
    app::ImageSource* source = OpenSource(Landscape());
    CropDialog dialog(nullptr, *source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CropFrameEditor* editor = dialog.Editor();
    // The editor is expected inset 10 pixels from the top-left, leaving 250 pixels of width and 27
    // of height to the rest of the dialog.
    QCOMPARE(editor->geometry(), QRect(10, 10, dialog.width() - 250, dialog.height() - 27));
    const QRect place = editor->PicturePlacement();
    QCOMPARE(place.size(), QSize(240, 180));
    // Centring uses integer halves of the editor size, minus half of 240 x 180.
    QCOMPARE(place.topLeft(), QPoint(editor->width() / 2 - 120, editor->height() / 2 - 90));
    // 240 x 0.9f truncates to 215: the right and bottom edges land a pixel short.
    QCOMPARE(editor->ScreenRect(), QRect(place.topLeft() + QPoint(24, 18), QSize(192, 144)));
    // Live Update starts checked, and both previews are already rendered when the dialog opens.
    QVERIFY(dialog.findChild<QCheckBox*>(CropDialog::kLiveUpdateName)->isChecked());
    QVERIFY(!dialog.CropPreview()->Shown().isNull());
    QVERIFY(!dialog.StylePreview()->Shown().isNull());
  }

  void LayoutFollowsTheSizeAndHasAFloor() {
    app::ImageSource* source = OpenSource(Landscape());
    CropDialog dialog(nullptr, *source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.resize(700, 500);
    // Polls until the resize has taken effect before any geometry is checked.
    QTRY_COMPARE(dialog.size(), QSize(700, 500));
    // At 700 x 500 the right column starts at x 475. Both panes are 210 wide, ending at 685, and
    // the buttons, 80 x 24, end 30 pixels from the right and 13 from the bottom.
    QCOMPARE(dialog.findChild<QPushButton*>("1")->geometry(), QRect(500, 463, 80, 24));
    QCOMPARE(dialog.findChild<QPushButton*>("2")->geometry(), QRect(590, 463, 80, 24));
    QCOMPARE(dialog.StylePreview()->geometry(), QRect(475, 26, 210, 180));
    QCOMPARE(dialog.CropPreview()->geometry(), QRect(475, 233, 210, 180));
    QCOMPARE(dialog.findChild<QCheckBox*>(CropDialog::kLiveUpdateName)->geometry(),
             QRect(490, 424, 110, 16));
    // The floor holds whatever size was requested.
    QCOMPARE(dialog.minimumSize(), QSize(320, 240));
    // Each navigation button must exist and be hidden; a missing button leaves `found` false and
    // fails.
    for (const char* hidden : {"<< Previous Image", "Next Image >>"}) {
      bool found = false;
      for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == hidden) found = !button->isVisible();
      }
      QVERIFY2(found, hidden);
    }
  }

  // Bigger than the editor less 16 pixels: fitted; smaller: shown at its own size.
  void DisplayFit_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("fits: 1:1") << 300 << 200 << QSize(300, 200);
    // The editor is 530 x 533, so the fit area is 514 x 517. 1200 x 900 scaled by 514/1200 gives a
    // height of 385.5, truncated to 385; 400 x 1000 scaled by 517/1000 gives a width of 206.8,
    // truncated to 206.
    QTest::newRow("too wide: fitted into 514 x 517") << 1200 << 900 << QSize(514, 385);
    QTest::newRow("too high") << 400 << 1000 << QSize(206, 517);
  }
  void DisplayFit() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, shown);
    QTemporaryDir folder;
    const QString path = WritePicture(folder, width, height);
    QVERIFY(!path.isEmpty());
    app::ImageSource* source = OpenSource(path);
    CropDialog dialog(nullptr, *source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Pins the editor size at the starting dialog size, since the fit area in the rows is derived
    // from it.
    QCOMPARE(dialog.Editor()->size(), QSize(530, 533));
    QCOMPARE(dialog.Editor()->PicturePlacement().size(), shown);
  }

  // Unlocked drags on the 1:1 picture; the picture's top-left is at `origin`.
  void DragsOfAFreeRectangle_data() {
    QTest::addColumn<QPoint>("press");  // relative to the picture
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<CropRect>("expected");
    // w0 is the width of the starting 80 % rectangle in fractions, 0.8.
    const float w0 = 0.9f - 0.1f;
    // The press at (230, 174) lies outside the starting frame (24..215, 18..161), so it starts a
    // new rectangle rather than moving the old one.
    QTest::newRow("new rectangle drawn right to left is ordered at release")
        << QPoint(230, 174) << QList<QPoint>{{100, 100}, {35, 24}}
        << CropRect{35 / 240.0f, 24 / 180.0f, 230 / 240.0f, 174 / 180.0f};
    // The press at (215, 161) is the frame's bottom-right pixel; the move to (300, 300) leaves the
    // 240 x 180 picture and is clamped to 1.
    QTest::newRow("bottom-right corner past the picture stops at 1")
        << QPoint(215, 161) << QList<QPoint>{{300, 300}} << CropRect{0.1f, 0.1f, 1.0f, 1.0f};
    QTest::newRow("top-left corner past the picture stops at 0")
        << QPoint(24, 18) << QList<QPoint>{{-50, -50}} << CropRect{0.0f, 0.0f, 0.9f, 0.9f};
    // The centre press moves the frame. +140 pixels would put the right edge at 0.9 + 0.583, so it
    // is held at 1 and the left edge at 1 - 0.8.
    QTest::newRow("moved against the right border keeps its size")
        << QPoint(120, 90) << QList<QPoint>{{200, 90}, {260, 90}}
        << CropRect{1.0f - w0, 0.1f, 1.0f, 0.9f};
    // Only x follows when an edge is pulled: the 5-pixel vertical move is ignored.
    QTest::newRow("left edge pulled")
        << QPoint(24, 90) << QList<QPoint>{{50, 95}} << CropRect{50 / 240.0f, 0.1f, 0.9f, 0.9f};
    // The bottom edge moves to y 9, above the top edge at 18; at release the two swap, making the
    // top 9/180 and the bottom 0.1.
    QTest::newRow("bottom edge pulled past the top flips at release")
        << QPoint(120, 162) << QList<QPoint>{{120, 9}} << CropRect{0.1f, 9 / 180.0f, 0.9f, 0.1f};
  }
  void DragsOfAFreeRectangle() {
    QFETCH(QPoint, press);
    QFETCH(QList<QPoint>, moves);
    QFETCH(CropRect, expected);
    app::ImageSource* source = OpenSource(Landscape());
    CropDialog dialog(nullptr, *source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CropFrameEditor* editor = dialog.Editor();
    const QPoint origin = editor->PicturePlacement().topLeft();
    // The spy expects one code at press, one per move and one at release; the test pins them to
    // 16, 18 for the first move, and 17.
    QSignalSpy codes(editor, &CropFrameEditor::Notify);
    std::vector<QPoint> points;
    for (const QPoint point : moves) points.push_back(origin + point);
    Drag(editor, origin + press, points);
    const CropRect got = editor->Rect();
    QVERIFY2(Near(got, expected), Text(got).constData());
    QCOMPARE(codes.count(), static_cast<int>(moves.size()) + 2);
    QCOMPARE(codes.first().first().toInt(), 16);
    QCOMPARE(codes.at(1).first().toInt(), 18);
    QCOMPARE(codes.last().first().toInt(), 17);
  }

  // A smart rectangle keeps the target's proportions: corners scale it, edges are dead.
  void LockedCornerKeepsTheProportions() {
    // A 100 x 100 target makes the smart rectangle a square in picture pixels.
    app::GetTargetSize()->width = 100;
    app::GetTargetSize()->height = 100;
    app::ImageSource* source = OpenSource(Landscape());
    app::GetSourceList()->SetCropSelector(app::kCropSmart);
    app::ComputeSmartCrop(*source);  // 30/240, 0, 210/240, 1: a 180 x 180 square
    CropDialog dialog(nullptr, *source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CropFrameEditor* editor = dialog.Editor();
    QVERIFY(editor->IsLocked());
    const QRect screen = editor->ScreenRect();
    const CropRect before = editor->Rect();

    // The left edge's middle: nothing starts.
    QSignalSpy codes(editor, &CropFrameEditor::Notify);
    Drag(editor, QPoint(screen.left(), screen.center().y()),
         {QPoint(screen.left() + 40, screen.center().y())});
    QCOMPARE(codes.count(), 0);
    QCOMPARE(editor->Rect(), before);

    // The top-left corner pulled straight right: both sides shrink, the square stays.
    Drag(editor, screen.topLeft(),
         {screen.topLeft() + QPoint(20, 0), screen.topLeft() + QPoint(40, 0)});
    const CropRect after = editor->Rect();
    QCOMPARE(after.right, before.right);
    QCOMPARE(after.bottom, before.bottom);
    QVERIFY(after.left > before.left);
    QVERIFY(after.top > before.top);
    // The widths are converted to pixels (× 240, × 180), so a ratio of 1 means a pixel square.
    const float ratio = (after.right - after.left) * 240 / ((after.bottom - after.top) * 180);
    QVERIFY2(std::fabs(ratio - 1.0f) < 1e-4f, QByteArray::number(ratio));
    // The projection is taken in fractions: fixed corner (0.875, 1), size 0.75 x 1, the
    // mouse at (70/240, 0): s = (0.5833 * 0.75 + 1) / 1.5625 = 0.92.
    QVERIFY2(Near(after.left, 0.185f) && Near(after.top, 0.08f), Text(after).constData());

    // The bottom-right corner pulled past the fixed top-left corner both ways: the drag
    // goes on as the top-left corner's, mirrored, and stops at the top of the picture.
    const QPoint origin = editor->PicturePlacement().topLeft();
    // The target (12, 4) is left of and above the fixed corner at about (44.4, 14.4) pixels. The
    // fixed corner therefore becomes the bottom-right, and the square is limited by the 14.4
    // pixels left above it.
    Drag(editor, editor->ScreenRect().bottomRight(), {origin + QPoint(12, 4)});
    const CropRect mirrored = editor->Rect();
    QCOMPARE(mirrored.right, after.left);
    QCOMPARE(mirrored.bottom, after.top);
    QCOMPARE(mirrored.top, 0.0f);
    const float ratio2 =
        (mirrored.right - mirrored.left) * 240 / ((mirrored.bottom - mirrored.top) * 180);
    QVERIFY2(std::fabs(ratio2 - 1.0f) < 1e-4f, Text(mirrored).constData());
  }

  // Live Update on: every step renders, fast; off: the preview waits for the release.
  // Either way the release renders from the whole picture with the choosing resampler.
  // Steps on a large picture work from its reduced copy.
  void LiveUpdateDecidesWhenThePreviewFollows_data() {
    QTest::addColumn<bool>("live");
    QTest::addColumn<QSize>("size");
    QTest::newRow("live") << true << QSize(240, 180);
    QTest::newRow("at release only") << false << QSize(240, 180);
    // 2000 x 1700 has a reduced copy expected at 1600 x 1360, the same 0.8 scale both ways, so the
    // proportions hold.
    QTest::newRow("live, large picture") << true << QSize(2000, 1700);
  }
  void LiveUpdateDecidesWhenThePreviewFollows() {
    QFETCH(bool, live);
    QFETCH(QSize, size);
    QTemporaryDir folder;
    const QString path = WritePicture(folder, size.width(), size.height());
    QVERIFY(!path.isEmpty());
    app::ImageSource* source = OpenSource(path);
    CropDialog dialog(nullptr, *source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* liveBox = dialog.findChild<QCheckBox*>(CropDialog::kLiveUpdateName);
    // The box starts checked, so one click turns Live Update off.
    if (!live) QTest::mouseClick(liveBox, Qt::LeftButton);
    QCOMPARE(liveBox->isChecked(), live);
    CropFrameEditor* editor = dialog.Editor();
    const velmora::DibImage* full = editor->FullPicture();
    const velmora::DibImage* steps = dialog.DragPicture();
    QVERIFY(full != nullptr && steps != nullptr);
    // A small picture drags on the very same image object as the full picture: the pointers
    // compare equal.
    if (size.width() > CropDialog::kDragPictureSide) {
      QCOMPARE(QSize(velmora::Width(steps), velmora::Height(steps)), QSize(1600, 1360));
    } else {
      QVERIFY(steps == full);
    }
    const QImage before = dialog.CropPreview()->Shown();
    const QImage styledBefore = dialog.StylePreview()->Shown();
    const QRect place = editor->PicturePlacement();

    // The press on the frame's bottom-right corner followed by one move, with no release, leaves
    // the editor mid-drag.
    QTest::mousePress(editor, Qt::LeftButton, Qt::NoModifier, editor->ScreenRect().bottomRight());
    const QPoint to = place.topLeft() + QPoint(place.width() * 6 / 10, place.height() * 7 / 10);
    QTest::mouseMove(editor, to);
    const CropRect during = editor->Rect();
    QVERIFY(during.right < 0.9f && during.bottom < 0.9f);
    // Rebuilds the preview the dialog should show, using the same global target size and preview
    // box. The comparisons need pixel-identical output, so the source picture and quality flag
    // must match.
    const auto render = [&](const velmora::DibImage* picture, bool quality) {
      imaging::CropPreviewRequest request;
      request.targetWidth = app::GetTargetSize()->width;
      request.targetHeight = app::GetTargetSize()->height;
      request.previewMaxWidth = app::GetPreviewBox()->maxWidth;
      request.previewMaxHeight = app::GetPreviewBox()->maxHeight;
      request.highQuality = quality;
      velmora::DibImage* result =
          imaging::RenderCropPreview(*velmora::host::Raster(), picture, editor->Rect(), request);
      const QImage image = velmora::gui::framework::ToQImage(result, true);
      velmora::host::Raster()->FreeImage32(result);
      return image;
    };
    // A live step must match a fast render from the drag picture; with Live Update off, the pane
    // must still show the opening preview.
    if (live) {
      QCOMPARE(dialog.CropPreview()->Shown(), render(steps, false));
    } else {
      QCOMPARE(dialog.CropPreview()->Shown(), before);
    }
    QCOMPARE(dialog.StylePreview()->Shown(), styledBefore);  // the styled pane waits

    // Releasing where the last move ended keeps the rectangle, then re-renders in high quality
    // from the full picture and updates the styled pane too.
    QTest::mouseRelease(editor, Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(editor->Rect(), during);
    QCOMPARE(dialog.CropPreview()->Shown(), render(full, true));
    QVERIFY(dialog.CropPreview()->Shown() != before);
    QVERIFY(dialog.StylePreview()->Shown() != styledBefore);
  }

  // Arrow keys move by one display pixel (Shift: ten) and never leave the picture;
  // Enter is OK, Escape cancels.
  void KeyboardMovesAndAnswers_data() {
    QTest::addColumn<QList<int>>("keys");  // key codes; negative: with Shift
    QTest::addColumn<int>("answer");
    QTest::addColumn<float>("dx");  // display pixels the rectangle ends up moved
    QTest::addColumn<float>("dy");
    // Both Return and Enter are expected to accept; the rows use one of each.
    QTest::newRow("right, Enter") << QList<int>{Qt::Key_Right} << int(Qt::Key_Return) << 1.0f
                                  << 0.0f;
    QTest::newRow("Shift+down twice, left, Enter")
        << QList<int>{-Qt::Key_Down, -Qt::Key_Down, Qt::Key_Left} << int(Qt::Key_Enter) << -1.0f
        << 18.0f;  // 18 pixels below is the bottom of the picture
    QTest::newRow("Shift+left three times stops at the left edge")
        << QList<int>{-Qt::Key_Left, -Qt::Key_Left, -Qt::Key_Left} << int(Qt::Key_Return) << -24.0f
        << 0.0f;
    QTest::newRow("right, Escape")
        << QList<int>{Qt::Key_Right} << int(Qt::Key_Escape) << 1.0f << 0.0f;
  }
  void KeyboardMovesAndAnswers() {
    QFETCH(QList<int>, keys);
    QFETCH(int, answer);
    QFETCH(float, dx);
    QFETCH(float, dy);
    app::ImageSource* source = OpenSource(Landscape());
    // The copy is taken before the dialog opens, so the record can be compared after the answer.
    const app::ImageSource original = *source;
    CropDialog dialog(nullptr, *source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CropFrameEditor* editor = dialog.Editor();
    // The editor must hold focus once the dialog opens; this polls until it does.
    QTRY_VERIFY(editor->hasFocus());
    QSignalSpy codes(editor, &CropFrameEditor::Notify);
    for (const int key : keys) {
      QTest::keyClick(editor, static_cast<Qt::Key>(std::abs(key)),
                      key < 0 ? Qt::ShiftModifier : Qt::NoModifier);
    }
    // Each key click produces three codes.
    QCOMPARE(codes.count(), 3 * static_cast<int>(keys.size()));
    const CropRect moved = editor->Rect();
    // The picture is shown 1:1, so one display pixel is 1/240 horizontally and 1/180 vertically.
    QVERIFY2(
        Near(moved, CropRect{0.1f + dx / 240, 0.1f + dy / 180, 0.9f + dx / 240, 0.9f + dy / 180}),
        Text(moved).constData());
    QTest::keyClick(editor, static_cast<Qt::Key>(answer));
    if (answer == Qt::Key_Escape) {
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
      QCOMPARE(source->manualRect, original.manualRect);
    } else {
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(source->manualRect, moved);
    }
    // Neither answer touches the smart rectangle.
    QCOMPARE(source->smartRect, original.smartRect);
    QVERIFY(!dialog.isVisible());
  }

  // Cancel after a drag and after Full Size leaves the record as it was.
  void CancelChangesNothing() {
    app::ImageSource* source = OpenSource(Landscape());
    // A stored manual rectangle replaces the 80 % default as the editor's start.
    source->manualRect = CropRect{0.2f, 0.2f, 0.6f, 0.7f};
    const app::ImageSource original = *source;
    CropDialog dialog(nullptr, *source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CropFrameEditor* editor = dialog.Editor();
    const QPoint origin = editor->PicturePlacement().topLeft();
    // (5, 5) lies outside the stored frame, which begins at 48 x 36 pixels, so this draws a new
    // rectangle.
    Drag(editor, origin + QPoint(5, 5), {origin + QPoint(100, 100)});
    // Full Size resets the editor to the default rectangle, the whole picture.
    QTest::mouseClick(dialog.findChild<QPushButton*>(CropDialog::kFullSizeName), Qt::LeftButton);
    QCOMPARE(editor->Rect(), CropRect{});
    QTest::mouseClick(dialog.findChild<QPushButton*>("2"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(source->manualRect, original.manualRect);
    QCOMPARE(source->smartRect, original.smartRect);
    QCOMPARE(source->cropSelector, original.cropSelector);
  }

  // A stored rectangle off the picture (or not a number) is brought onto it.
  void RectangleOffThePictureIsBroughtOnIt() {
    app::ImageSource* source = OpenSource(Landscape());
    // NaN, negative and huge values all have to be brought back to the picture's bounds.
    source->manualRect = CropRect{-3.0f, std::nanf(""), 7.5f, 1e30f};
    CropDialog dialog(nullptr, *source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.Editor()->Rect(), (CropRect{0.0f, 0.0f, 1.0f, 1.0f}));
    // The screen rectangle includes both end pixels, so fractions 0 and 1 on 240 x 180 span 0..240
    // and 0..180.
    QCOMPARE(dialog.Editor()->ScreenRect().size(), QSize(241, 181));
    // A whole-picture rectangle cannot move, so Right leaves it as it is and OK stores the whole
    // picture.
    QTest::keyClick(dialog.Editor(), Qt::Key_Right);
    QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    QCOMPARE(source->manualRect, (CropRect{0.0f, 0.0f, 1.0f, 1.0f}));
  }

  // A file that cannot be read: an empty editor without a rectangle, no crash.
  void UnreadablePictureLeavesTheEditorEmpty() {
    QTemporaryDir folder;
    const QString broken = folder.filePath("broken.png");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text content makes the .png fail to decode.
    file.write("not a picture");
    file.close();
    app::ImageSource* source = OpenSource(broken);
    CropDialog dialog(nullptr, *source);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.Editor()->FullPicture() == nullptr);
    QVERIFY(dialog.Editor()->PicturePlacement().isEmpty());
    QVERIFY(dialog.CropPreview()->Shown().isNull());
    // Drags and keys on the empty editor must be ignored, and OK must still accept.
    Drag(dialog.Editor(), QPoint(100, 100), {QPoint(200, 200)});
    QTest::keyClick(dialog.Editor(), Qt::Key_Right);
    QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  // Cropping by hand in the main window and saving writes what velmora-cli render
  // writes with that rectangle, the picture turned or not.
  void CroppedSaveMatchesTheCommandLine_data() {
    QTest::addColumn<int>("turns");
    QTest::addColumn<QString>("name");
    QTest::newRow("as it is, PNG") << 0 << "cropped.png";
    // Turns are clicks of Turn Right, and the same count is passed as --turn.
    QTest::newRow("turned right, JPEG") << 1 << "turned.jpg";
    QTest::newRow("turned twice, BMP") << 2 << "upside-down.bmp";
  }
  void CroppedSaveMatchesTheCommandLine() {
    QFETCH(int, turns);
    QFETCH(QString, name);
    QTemporaryDir folder;
    gui::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(Landscape());
    for (int i = 0; i < turns; ++i) {
      QTest::mouseClick(window.findChild<QPushButton*>(QString::number(gui::kIdTurnRight)),
                        Qt::LeftButton);
    }
    bool cropped = false;
    // A zero timer fires once the modal Crop dialog's event loop is running, so it drives the
    // dialog from inside. It sets `cropped` only if it found one.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<CropDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      CropFrameEditor* editor = dialog->Editor();
      const QRect place = editor->PicturePlacement();
      // A press 15 pixels from the top lies above the starting frame's top edge, so this draws a
      // new rectangle right to left, which is ordered at release.
      Drag(editor, place.topLeft() + QPoint(place.width() - 20, 15),
           {place.topLeft() + QPoint(40, place.height() / 2),
            place.topLeft() + QPoint(33, place.height() - 31)});
      QTest::mouseClick(dialog->findChild<QPushButton*>("1"), Qt::LeftButton);
      cropped = true;
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QString::number(gui::kIdCrop)),
                      Qt::LeftButton);
    QVERIFY(cropped);
    const CropRect rect = app::GetSourceList()->Current()->manualRect;
    // The stored rectangle must be ordered and actually cropped, or the comparison with the
    // command line would prove nothing.
    QVERIFY(rect.left < rect.right && rect.top < rect.bottom && !imaging::IsWholePicture(rect));

    const QString fromWindow = folder.filePath("window-" + name);
    QVERIFY(window.SaveTo(fromWindow));
    const QString fromCli = folder.filePath("cli-" + name);
    // The command line gets the same picture, turns and the exact rectangle text, and its file
    // must match the window's byte for byte.
    const vt::CliRun run =
        vt::RunCli("render " + vt::Quoted(Landscape()) + " -o " + vt::Quoted(fromCli) + " --turn " +
                   std::to_string(turns) + " --crop " + Text(rect).toStdString());
    QVERIFY2(run.status == 0, run.output.c_str());
    const QByteArray a = vt::FileBytes(fromWindow), b = vt::FileBytes(fromCli);
    // A non-empty file shows that the window really wrote one.
    QVERIFY(!a.isEmpty());
    QVERIFY2(a == b, qPrintable(name));
  }
};

QTEST_MAIN(CropDialogTest)
#include "crop_dialog_test.moc"
