// The main preview shows a transparent picture as saving in the selected format would
// write it: over the checkerboard where the format keeps transparency, on white where it
// cannot, over the style's colour when a style frames it.
#include "app/gui/previews/main_preview.h"

#include <QtTest>

#include "app/job_settings.h"
#include "app/source_crop.h"
#include "host/drawing_services.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/styles/style_settings.h"
#include "tests/gui/staged_host.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/previews/view_options.h"

using namespace velmora;

namespace {

// 64 x 48: transparent ground, an opaque blue square, a red disc of alpha 128.
const char* const kDisc = VELMORA_SOURCE_DIR "/tests/pipeline/fixtures/disc.png";

struct Freer {
  void operator()(DibImage* image) const { host::Raster()->FreeImage32(image); }
};
using Picture = std::unique_ptr<DibImage, Freer>;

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
