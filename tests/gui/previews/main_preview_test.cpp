// The main preview shows a transparent picture as saving in the selected format would
// write it: over the checkerboard where the format keeps transparency, on white where it
// cannot, over the style's colour when a style frames it. On a screen of two device
// pixels per pixel (the second run of these tests, QT_SCALE_FACTOR=2) what it draws
// itself and what it reduces has the device's pixels; a result shown at its own size is
// its saved pixels, magnified.
#include "app/gui/previews/main_preview.h"

#include <QTemporaryDir>
#include <QtTest>

#include "app/job_settings.h"
#include "app/source_crop.h"
#include "host/drawing_services.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"
#include "tests/gui/staged_host.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/previews/file_preview.h"
#include "app/gui/previews/mask_preview.h"
#include "app/gui/previews/view_options.h"

using namespace velmora;

namespace {

// 64 x 48: transparent ground, an opaque blue square, a red disc of alpha 128.
const char* const kDisc = VELMORA_SOURCE_DIR "/tests/pipeline/fixtures/disc.png";

struct Freer {
  void operator()(DibImage* image) const { host::Raster()->FreeImage32(image); }
};
using Picture = std::unique_ptr<DibImage, Freer>;

// Pixel (x, y) of an image as a colour without alpha.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

// Whether the picture is made of r x r blocks of one colour each: what a picture drawn
// at one pixel per window pixel becomes on a screen of r device pixels per pixel.
bool OnlyBlocks(const QImage& image, const QRect& area, int r) {
  for (int y = area.top(); y + r <= area.bottom() + 1; y += r) {
    for (int x = area.left(); x + r <= area.right() + 1; x += r) {
      for (int k = 0; k < r * r; ++k) {
        if (At(image, x + k % r, y + k / r) != At(image, x, y)) return false;
      }
    }
  }
  return true;
}

// A 1200 x 900 picture of fine diagonal stripes, written to `folder`.
QString Stripes(const QTemporaryDir& folder) {
  const QString path = folder.filePath("lines.png");
  QImage lines(1200, 900, QImage::Format_RGB32);
  for (int y = 0; y < lines.height(); ++y) {
    for (int x = 0; x < lines.width(); ++x) {
      lines.setPixel(x, y, (x + y) % 6 < 3 ? qRgb(20, 40, 160) : qRgb(250, 240, 200));
    }
  }
  return lines.save(path) ? path : QString();
}

// The job that shows the picture as it is, at the target size.
void PlainJob(int32_t width, int32_t height, const char* path) {
  app::ResetJobSettings();
  imaging::ResetStyleSettings();
  imaging::GetStyleSelection()->styleIndex = 0;
  imaging::GetStyleSelection()->effectFlags = imaging::kEffectOriginal;
  app::GetTargetSize()->width = width;
  app::GetTargetSize()->height = height;
  app::SourceList* sources = app::GetSourceList();
  sources->Clear();
  app::ImageSource* source = sources->Add(path);
  sources->SetCurrentIndex(0);
  source->selected = 1;
  app::RefreshPictureSize(*source);
}

}  // namespace

class MainPreviewTest : public QObject {
  Q_OBJECT

 private:
  // The preview of the disc with the format list's entry `format`; plain, at its own
  // size (nothing is resampled), or with the default style at the window's 320 x 240.
  QImage Preview(int32_t format, bool plain) {
    app::ResetJobSettings();
    imaging::ResetStyleSettings();
    app::GetTargetSize()->width = plain ? 64 : 320;
    app::GetTargetSize()->height = plain ? 48 : 240;
    app::GetOutputFormatSettings()->formatIndex = format;
    if (plain) {
      imaging::GetStyleSelection()->styleIndex = 0;
      imaging::GetStyleSelection()->effectFlags = imaging::kEffectOriginal;
    }
    app::SourceList* sources = app::GetSourceList();
    sources->Clear();
    app::ImageSource* source = sources->Add(kDisc);
    sources->SetCurrentIndex(0);
    source->selected = 1;
    app::RefreshPictureSize(*source);
    velmora::gui::previews::ViewOptions options;
    velmora::gui::previews::MainPreview preview(&options, nullptr);
    preview.resize(400, 300);  // room for 320 x 240: shown as rendered
    preview.SetSource(kDisc);
    return preview.Rendered();
  }

  // The fixture laid over the checkerboard, or flattened on a colour.
  QImage Expected(bool checkerboard, uint32_t colour) {
    int32_t err = 0;
    Picture picture(host::ReadImage(kDisc, nullptr, &err));
    if (!picture) return {};
    if (checkerboard) {
      host::LayOverCheckerboard(picture.get());
    } else {
      host::Raster()->FlattenOnColour(picture.get(), colour);
    }
    return velmora::gui::framework::ToQImage(picture.get(), true);
  }

 private slots:
  void initTestCase() { QVERIFY(velmora::testing::StartStagedHost()); }

  void FormatsThatKeepTransparencyShowTheCheckerboard() {
    const uint32_t white = MakePixel(255, 255, 255);
    const struct {
      int32_t format;
      bool checkerboard;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, true}};
    for (const auto& c : cases) {
      const QImage shown = Preview(c.format, true);
      QVERIFY2(!shown.isNull(), QByteArray::number(c.format));
      QCOMPARE(shown.size(), QSize(64, 48));
      QVERIFY2(shown == Expected(c.checkerboard, white), QByteArray::number(c.format));
    }
    // An 8-bit PNG holds no alpha: on white.
    app::GetOutputFormatSettings()->formatIndex = 2;
    app::GetOutputFormatSettings()->pngColourMode = 1;
    {
      velmora::gui::previews::ViewOptions options;
      velmora::gui::previews::MainPreview preview(&options, nullptr);
      preview.resize(300, 240);
      preview.SetSource(kDisc);
      QVERIFY(preview.Rendered() == Expected(false, white));
    }
  }

  void TheDecorationsHaveTheScreensPixels() {
    velmora::gui::previews::ViewOptions options;
    velmora::gui::previews::MainPreview preview(&options, nullptr);
    preview.resize(400, 300);
    const int r = static_cast<int>(preview.devicePixelRatioF());
    if (r < 2) QSKIP("needs two device pixels per pixel: the run with QT_SCALE_FACTOR=2");
    const QImage grabbed = preview.grab().toImage();
    QCOMPARE(grabbed.size(), QSize(400, 300) * r);
    // The rounded corners (10 x 10) and the "no picture" picture in the middle show
    // detail finer than a window pixel.
    const QRect corners[] = {QRect(0, 0, 10, 10), QRect(390, 0, 10, 10), QRect(0, 290, 10, 10),
                             QRect(390, 290, 10, 10)};
    for (const QRect& corner : corners) {
      const QRect device(corner.topLeft() * r, corner.size() * r);
      QVERIFY2(!OnlyBlocks(grabbed, device, r), qPrintable(QString("corner at %1, %2")
                                                               .arg(corner.x())
                                                               .arg(corner.y())));
    }
    QVERIFY(!OnlyBlocks(grabbed, QRect(QPoint(20, 20) * r, QSize(360, 260) * r), r));
  }

  // A result larger than the preview is reduced for the screen's device pixels and
  // shown with them one to one; it keeps its place and size on the preview, and the
  // guide lines stay one window pixel wide beside it. The same for the source compared.
  void AReducedResultHasTheScreensPixels() {
    QTemporaryDir folder;
    const QString path = Stripes(folder);
    QVERIFY(!path.isEmpty());
    const std::string file = path.toStdString();
    PlainJob(1200, 900, file.c_str());
    velmora::gui::previews::ViewOptions options;
    velmora::gui::previews::MainPreview preview(&options, nullptr);
    preview.resize(400, 300);
    preview.SetSource(file);
    const int r = static_cast<int>(preview.devicePixelRatioF());

    QVERIFY(preview.IsReduced());
    // 1200 x 900 fitted into 380 x 280: 373 x 280, whatever the screen.
    QCOMPARE(preview.RenderedSize(), QSize(373, 280));
    QCOMPARE(preview.ShownScaleX(), 373.0 / 1200);
    QCOMPARE(preview.Rendered().size(), QSize(373, 280) * r);

    const QImage grabbed = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = QPoint(200 - 373 / 2, 150 - 280 / 2) * r;
    QVERIFY(grabbed.copy(QRect(origin, preview.Rendered().size())) ==
            preview.Rendered().convertToFormat(QImage::Format_RGB32));

    // The left guide line: at 200 - 373 / 2 - 2 = 12, two window pixels off the picture.
    const QRgb guide = qRgb(180, 180, 180);
    const int row = 150 * r;
    for (int x = 12 * r; x < 13 * r; ++x) QCOMPARE(At(grabbed, x, row), guide);
    QVERIFY(At(grabbed, 12 * r - 1, row) != guide);
    QVERIFY(At(grabbed, 13 * r, row) != guide);

    // Space held: the source, fitted the same way, with the screen's pixels too.
    preview.SetComparing(true);
    QCOMPARE(preview.ShownSize(), QSize(373, 280));
    QCOMPARE(preview.Shown().size(), QSize(373, 280) * r);
    const QImage compared = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(compared.copy(QRect(origin, preview.Shown().size())) ==
            preview.Shown().convertToFormat(QImage::Format_RGB32));
  }

  // The open dialog's preview reduces a picture for the screen in the same way; one
  // that fits is shown at its own size.
  void TheOpenDialogsPreviewHasTheScreensPixels() {
    QTemporaryDir folder;
    const QString path = Stripes(folder);
    QVERIFY(!path.isEmpty());
    velmora::gui::previews::FilePreview preview;
    preview.resize(156, 130);
    const int r = static_cast<int>(preview.devicePixelRatioF());
    preview.Show(path.toStdString());
    QVERIFY(preview.HasPicture());
    // 1200 x 900 fitted into 152 x 126: 152 x 114.
    QCOMPARE(preview.ThumbnailSize(), QSize(152, 114));
    QCOMPARE(preview.Thumbnail().size(), QSize(152, 114) * r);
    const QImage grabbed = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(grabbed.copy(QRect(QPoint(78 - 76, 65 - 57) * r, preview.Thumbnail().size())) ==
            preview.Thumbnail().convertToFormat(QImage::Format_RGB32));

    preview.Show(kDisc);
    QCOMPARE(preview.ThumbnailSize(), QSize(64, 48));
    QCOMPARE(preview.Thumbnail().size(), QSize(64, 48));
  }

  // The masks editor's preview renders the sample for the screen's device pixels, so
  // the mask's edge is sharp; on the pane it keeps its size.
  void TheMaskPreviewHasTheScreensPixels() {
    const auto& masks = imaging::GetMaskList();
    QVERIFY(masks.size() > 1);
    QImage sample(160, 120, QImage::Format_RGB32);
    sample.fill(qRgb(40, 120, 200));
    Picture picture(velmora::gui::framework::FromQImage(sample));
    QVERIFY(picture != nullptr);
    velmora::gui::previews::MaskPreview preview(picture.get());
    preview.resize(290, 220);
    const int r = static_cast<int>(preview.devicePixelRatioF());
    imaging::MaskSettings options;
    preview.Update(masks[1].path, options, 0x30A050);
    // 160 x 120 fitted into the 270 x 200 box: 266 x 200, and fitted again 266 x 199.
    QCOMPARE(preview.ShownSize(), QSize(266, 199));
    const QSize device = QSize(266, 199) * r;
    QVERIFY2(std::abs(preview.Shown().width() - device.width()) <= 2 &&
                 std::abs(preview.Shown().height() - device.height()) <= 2,
             qPrintable(QString("%1 x %2").arg(preview.Shown().width()).arg(preview.Shown().height())));
  }

  // A result that fits is its saved pixels, each shown as r x r device pixels.
  void AResultAtItsOwnSizeIsItsPixelsMagnified() {
    PlainJob(64, 48, kDisc);
    app::GetOutputFormatSettings()->formatIndex = 2;
    velmora::gui::previews::ViewOptions options;
    velmora::gui::previews::MainPreview preview(&options, nullptr);
    preview.resize(400, 300);
    preview.SetSource(kDisc);
    const int r = static_cast<int>(preview.devicePixelRatioF());
    QVERIFY(!preview.IsReduced());
    QCOMPARE(preview.Rendered().size(), QSize(64, 48));
    QCOMPARE(preview.RenderedSize(), QSize(64, 48));
    const QImage grabbed = preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage magnified = preview.Rendered()
                                 .scaled(QSize(64, 48) * r, Qt::IgnoreAspectRatio,
                                         Qt::FastTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
    QVERIFY(grabbed.copy(QRect(QPoint(200 - 32, 150 - 24) * r, magnified.size())) == magnified);
  }

  void AStyleLaysThePictureOverItsColour() {
    // The default style with the PNG format: solid, the ground the style's grey.
    const QImage shown = Preview(2, false);
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.size(), QSize(316, 240));
    // Below the square, left of the disc; and the middle of the disc.
    QCOMPARE(QColor(shown.pixel(60, 190)), QColor(220, 220, 220));
    QCOMPARE(QColor(shown.pixel(195, 126)), QColor(237, 109, 109));
  }
};

QTEST_MAIN(MainPreviewTest)
#include "main_preview_test.moc"
