// The Styles and Masks dialog and its parts, driven with real mouse and key events on the
// offscreen platform, against the staged installation folder and its masks and styles.
#include "app/gui/styles_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>
#include <cmath>
#include <set>

#include "app/job_settings.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/fit.h"
#include "imaging/sharpen.h"
#include "imaging/styles/mask_render.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"
#include "imaging/styles/thumbnail_style.h"
#include "tests/gui/gui_fixture.h"
#include "app/gui/controls/colour_panel.h"
#include "app/gui/controls/tab_strip.h"
#include "app/gui/editors/effects_row.h"
#include "app/gui/editors/mask_grid.h"
#include "app/gui/editors/shapes_row.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/previews/mask_preview.h"

using velmora::gui::StylesDialog;
namespace imaging = velmora::imaging;
namespace vt = velmora::testing;
namespace host = velmora::host;

namespace {

// Deleter for Picture: images made by the host reader or by FromQImage go back through the host
// raster's FreeImage32 when the owning pointer is reset or goes out of scope, so no test frees
// them by hand.
struct Freer {
  void operator()(velmora::DibImage* image) const { host::Raster()->FreeImage32(image); }
};
using Picture = std::unique_ptr<velmora::DibImage, Freer>;

// 160 x 120 with a different colour in every corner, so turns and flips show.
Picture MakeSample() {
  // Red rises across the picture and green rises down it, while blue stays 90. So x=0 gives red 0
  // and x=159 gives 159*255/159 = 255. The top-left corner is (0, 0, 90) and the bottom-right is
  // (255, 255, 90), so any turn or flip puts a different corner at the top-left.
  QImage image(160, 120, QImage::Format_RGB32);
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 160; ++x) image.setPixel(x, y, qRgb(x * 255 / 159, y * 255 / 119, 90));
  }
  return Picture(velmora::gui::framework::FromQImage(image));
}

// The first mask whose shape is off centre by different amounts across and down, so
// that each of the eight turn-and-flip placements looks different.
int AsymmetricMask() {
  // Starts at index 1, so entry 0 is never chosen, and callers check that the result is above 0.
  // Each mask is shrunk to 64 by 64 and its red channel is weighted by distance from the centre
  // 31.5, which gives the shape's centroid offset dx, dy. A mask qualifies when both offsets
  // exceed 2 pixels and differ by more than 2: dx 6, dy 3 passes; dx 5, dy 3 fails. Unequal
  // offsets keep a quarter turn from matching a flip.
  const auto& masks = imaging::GetMaskList();
  for (size_t i = 1; i < masks.size(); ++i) {
    int32_t err = 0;
    // A mask the host cannot read comes back null and is skipped; the error code is not looked at.
    Picture mask(host::ReadImage(masks[i].path, nullptr, &err));
    if (!mask) continue;
    const QImage small = velmora::gui::framework::ToQImage(mask.get(), true).scaled(64, 64);
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const double v = qRed(small.pixel(x, y));
        sum += v;
        sx += v * (x - 31.5);
        sy += v * (y - 31.5);
      }
    }
    // An all-black mask has no centroid, and skipping it avoids dividing by zero below.
    if (sum == 0) continue;
    const double dx = std::fabs(sx / sum), dy = std::fabs(sy / sum);
    if (dx > 2 && dy > 2 && std::fabs(dx - dy) > 2) return static_cast<int>(i);
  }
  // -1 when no mask is off centre enough; the callers' checks then fail.
  return -1;
}

// Index of the first non-null style whose kind matches, or -1; null slots in the style list are
// passed over.
int StyleOfKind(int32_t kind) {
  const auto& styles = imaging::GetStyleList();
  for (size_t i = 0; i < styles.size(); ++i) {
    if (styles[i] && styles[i]->kind == kind) return static_cast<int>(i);
  }
  return -1;
}

// Holds the four global job values the dialog can write on OK. Take copies them by value, so a
// later change to the globals leaves the snapshot as it was, and == then shows whether anything
// moved.
struct JobSnapshot {
  int32_t kind;
  imaging::StyleSelection selection;
  imaging::MaskSettings mask;
  int32_t maskIndex;
  static JobSnapshot Take() {
    return {*imaging::GetStyleKind(), *imaging::GetStyleSelection(), *imaging::GetMaskSettings(),
            *imaging::GetMaskIndex()};
  }
  // Only styleIndex and effectFlags of the selection are compared. The mask settings are compared
  // byte for byte, so a change to any of their fields counts as a difference.
  bool operator==(const JobSnapshot& o) const {
    return kind == o.kind && selection.styleIndex == o.selection.styleIndex &&
           selection.effectFlags == o.selection.effectFlags && maskIndex == o.maskIndex &&
           std::memcmp(&mask, &o.mask, sizeof mask) == 0;
  }
};

// Left click with no modifier at a point in the widget's own coordinates, as the cell and tab
// rectangles give them.
void ClickAt(QWidget* widget, QPoint point) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point);
}

}  // namespace

class StylesDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Loads the staged installation once for the whole run. Later tests click style and mask cells
  // by index, so both lists need enough entries.
  void initTestCase() {
    vt::StartStagedProgram();
    QVERIFY(host::Raster() != nullptr);
    QVERIFY(imaging::GetStyleList().size() >= 2);
    QVERIFY(imaging::GetMaskList().size() >= 20);
  }
  // Every test begins from a reset job with no colour chooser lent, so a chooser set by one test
  // cannot answer another.
  void init() {
    vt::ResetJob();
    velmora::gui::controls::SetColourChooserForTesting({});
  }

  // The text is read in pairs, and the first pair goes into the lowest byte: "12aBcD" gives 0x12,
  // 0xAB, 0xCD, that is 0xCDAB12. A lone last digit is padded on the right, so "FF8" reads FF then
  // 80, giving 0x0080FF. A pair with a non-hex letter reads 0: "zz1g34" gives 00, 10, 34, so
  // 0x341000. Text past six characters is dropped.
  void WebTextParsesPairsAndShowsUpperCase_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("colour");
    QTest::newRow("ff") << "ff" << 0x0000FFu;
    QTest::newRow("FF8") << "FF8" << 0x0080FFu;
    QTest::newRow("empty") << "" << 0u;
    QTest::newRow("full") << "12aBcD" << 0xCDAB12u;
    QTest::newRow("not hex counts 0") << "zz1g34" << 0x341000u;
    QTest::newRow("longer is cut") << "00ff00ff" << 0x00FF00u;
  }
  // Writing a colour, parsing that text and writing again must give the same text. The last check
  // fixes the output as upper case with the lowest byte first, so 0x0080FF gives "FF8000".
  void WebTextParsesPairsAndShowsUpperCase() {
    QFETCH(QString, text);
    QFETCH(uint, colour);
    QCOMPARE(velmora::gui::controls::ParseWebColour(text.toStdString()), colour);
    QCOMPARE(
        QString::fromStdString(velmora::gui::controls::WebColourText(colour)),
        QString::fromStdString(velmora::gui::controls::WebColourText(velmora::gui::controls::ParseWebColour(velmora::gui::controls::WebColourText(colour)))));
    QCOMPARE(QString::fromStdString(velmora::gui::controls::WebColourText(0x0080FFu)), QString("FF8000"));
  }

  void TypingInWebKeepsTheTextAndReachesEverything() {
    Picture sample = MakeSample();
    StylesDialog dialog(nullptr, sample.get());
    dialog.show();
    QLineEdit* web = dialog.ColourBar()->WebField();
    // The last effect cell is drawn in the current colour, so its image from before typing shows
    // whether the typed colour reaches the effect thumbnails.
    const QImage effectBefore = dialog.Effects()->CellImage(dialog.Effects()->Count() - 1);
    web->selectAll();
    QTest::keyClicks(web, "ff");
    // Each key takes effect at once: after "ff" both the bar and the dialog hold 0x0000FF, with no
    // Enter pressed.
    QCOMPARE(dialog.ColourBar()->Colour(), 0x0000FFu);
    QCOMPARE(dialog.Colour(), 0x0000FFu);
    web->selectAll();
    QTest::keyClicks(web, "FF8");
    QCOMPARE(dialog.Colour(), 0x0080FFu);
    QCOMPARE(web->text(), QString("FF8"));  // kept as typed
    // The mask tab's own colour bar follows the same colour but writes it in full six-digit form.
    QCOMPARE(dialog.MaskColourBar()->WebField()->text(), QString("FF8000"));
    QCOMPARE(dialog.MaskColourBar()->Panel()->Colour(), 0x0080FFu);
    QVERIFY(dialog.Effects()->CellImage(dialog.Effects()->Count() - 1) != effectBefore);
    // "..." sets it from elsewhere: now the field shows the colour.
    uint32_t offered = 0;
    // The stub records the colour the chooser was opened with and answers 0x123456. The web field
    // then reads "563412", lowest byte first.
    velmora::gui::controls::SetColourChooserForTesting([&](uint32_t start) -> std::optional<uint32_t> {
      offered = start;
      return 0x123456u;
    });
    QTest::mouseClick(dialog.ColourBar()->ChooseButton(), Qt::LeftButton);
    QCOMPARE(offered, 0x0080FFu);  // preset to the current colour
    QCOMPARE(web->text(), QString("563412"));
    QCOMPARE(dialog.Colour(), 0x123456u);
    // Cancel in the colour dialog changes nothing.
    velmora::gui::controls::SetColourChooserForTesting([](uint32_t) -> std::optional<uint32_t> { return {}; });
    // A click on the colour panel also opens the chooser. An empty answer stands for Cancel and
    // must leave the colour alone.
    QTest::mouseClick(dialog.ColourBar()->Panel(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QCOMPARE(dialog.Colour(), 0x123456u);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    // OK stores the dialog colour as the mask background.
    QCOMPARE(imaging::GetMaskSettings()->background, 0x123456u);
  }

  void CustomColoursStartAsTheProgramsSet() {
    const auto& custom = velmora::gui::controls::CustomColours();
    // Entries 0, 8 and 15 of the custom colour list are checked against the fixed values the
    // program starts with.
    QCOMPARE(custom[0], 13828050u);
    QCOMPARE(custom[8], 90u);
    QCOMPARE(custom[15], 65380u);
  }

  void EffectSelectedOnOpening_data() {
    QTest::addColumn<int>("styleKind");
    QTest::addColumn<int>("storedFlags");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("selected");
    const QStringList all{"Original", "Soft Border", "Bevel", "Shadow", "Bevel & Shadow"};
    // Stored flags 36 select Bevel and 34 select Shadow. Flags 6 match no offered effect and fall
    // back to Original. A single-mask style offers only Original, whatever the flags.
    QTest::newRow("bevel") << int(imaging::kStyleKindPieces) << 36 << all << "Bevel";
    QTest::newRow("shadow") << int(imaging::kStyleKindPieces) << 34 << all << "Shadow";
    QTest::newRow("unknown flags") << int(imaging::kStyleKindPieces) << 6 << all << "Original";
    QTest::newRow("single mask") << int(imaging::kStyleKindSingleMask) << 36
                                 << QStringList{"Original"} << "Original";
  }
  void EffectSelectedOnOpening() {
    QFETCH(int, styleKind);
    QFETCH(int, storedFlags);
    QFETCH(QStringList, offered);
    QFETCH(QString, selected);
    // The shipped templates may hold no single-mask style: lend the list one.
    auto& styles = imaging::GetStyleList();
    // When the list has no style of the wanted kind, a blank ThumbnailStyle of that kind is
    // appended. It is removed again at the end, so the shared list is back as it was for later
    // tests.
    const bool lent = StyleOfKind(styleKind) < 0;
    if (lent) {
      auto single = std::make_unique<imaging::ThumbnailStyle>();
      single->kind = styleKind;
      styles.push_back(std::move(single));
    }
    const int style = StyleOfKind(styleKind);
    QVERIFY(style >= 0);
    imaging::GetStyleSelection()->styleIndex = style;
    imaging::GetStyleSelection()->effectFlags = storedFlags;
    Picture sample = MakeSample();
    StylesDialog dialog(nullptr, sample.get());
    QStringList names;
    // Names are read in cell order, so the comparison checks the order of the offered effects as
    // well as which ones are offered.
    for (int i = 0; i < dialog.Effects()->Count(); ++i) names << dialog.Effects()->Name(i);
    QCOMPARE(names, offered);
    QCOMPARE(dialog.Effects()->Name(dialog.Effects()->Selected()), selected);
    QCOMPARE(dialog.Shapes()->Selected(), style);
    // The shapes row has one cell per style in the list, including a lent one.
    QCOMPARE(dialog.Shapes()->Count(), int(imaging::GetStyleList().size()));
    if (lent) styles.pop_back();
  }

  void ClicksChooseShapeAndEffectAndOkStoresThem() {
    const int style = StyleOfKind(imaging::kStyleKindPieces);
    Picture sample = MakeSample();
    StylesDialog dialog(nullptr, sample.get());
    dialog.show();
    // Clicks land on the centres of the cells the row reports, so the test follows the row's own
    // layout. Effect cell 3 is Shadow in the order checked above.
    ClickAt(dialog.Shapes(), dialog.Shapes()->CellRect(style).center());
    ClickAt(dialog.Effects(), dialog.Effects()->CellRect(3).center());  // "Shadow"
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(imaging::GetStyleSelection()->styleIndex, style);
    // Shadow is stored as flags 34, and OK on the styles page sets the styles kind.
    QCOMPARE(imaging::GetStyleSelection()->effectFlags, 34);
    QCOMPARE(*imaging::GetStyleKind(), imaging::kStyleKindStyles);
  }

  void MasksTabThenOkSetsTheKind() {
    Picture sample = MakeSample();
    StylesDialog dialog(nullptr, sample.get());
    dialog.show();
    QVERIFY(dialog.ColourBar()->isVisible());
    // Tab 1 is the masks tab. The colour bar belongs to the styles page and is hidden with it.
    ClickAt(dialog.Tabs(), dialog.Tabs()->TabRect(1).center());
    QVERIFY(dialog.MasksPage()->isVisible());
    QVERIFY(!dialog.StylesPage()->isVisible());
    QVERIFY(!dialog.ColourBar()->isVisible());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(*imaging::GetStyleKind(), imaging::kStyleKindMasks);
    // After the reset job the mask index is 0, and OK on the masks page keeps it.
    QCOMPARE(*imaging::GetMaskIndex(), 0);
  }

  void ResetStyleThenOkStoresStyleZeroOriginal() {
    // Opens on the masks page with a non-default style and flags, so Reset has something to change
    // on both.
    imaging::SetStyleKind(imaging::kStyleKindMasks);
    imaging::GetStyleSelection()->styleIndex = 2;
    imaging::GetStyleSelection()->effectFlags = 38;
    Picture sample = MakeSample();
    StylesDialog dialog(nullptr, sample.get());
    dialog.show();
    QVERIFY(dialog.MasksPage()->isVisible());
    // Reset switches back to the styles page; after OK the style is 0 with flags 32.
    QTest::mouseClick(dialog.ResetButton(), Qt::LeftButton);
    QVERIFY(dialog.StylesPage()->isVisible());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(*imaging::GetStyleKind(), imaging::kStyleKindStyles);
    QCOMPARE(imaging::GetStyleSelection()->styleIndex, 0);
    QCOMPARE(imaging::GetStyleSelection()->effectFlags, 32);
  }

  void CancelChangesNothing() {
    // Takes the job values and the prepared mask pointer before any change. This shows that Cancel
    // discards every edit made below, on both tabs.
    const JobSnapshot before = JobSnapshot::Take();
    const velmora::DibImage* prepared = imaging::PreparedMask();
    Picture sample = MakeSample();
    StylesDialog dialog(nullptr, sample.get());
    dialog.show();
    ClickAt(dialog.Shapes(), dialog.Shapes()->CellRect(1).center());
    ClickAt(dialog.Effects(), dialog.Effects()->CellRect(0).center());
    dialog.ColourBar()->WebField()->selectAll();
    QTest::keyClicks(dialog.ColourBar()->WebField(), "00ff00");
    ClickAt(dialog.Tabs(), dialog.Tabs()->TabRect(1).center());
    // Polls, letting events run, until the grid reports visible cells, and then clicks the last of
    // them.
    QTRY_VERIFY(!dialog.Grid()->VisibleCells().empty());
    ClickAt(dialog.Grid(), dialog.Grid()->CellRect(dialog.Grid()->VisibleCells().back()).center());
    QTest::mouseClick(dialog.FlipHorizontal(), Qt::LeftButton);
    QTest::mouseClick(dialog.Invert(), Qt::LeftButton);
    QTest::mouseClick(dialog.Fit(), Qt::LeftButton);
    dialog.Rotate()->setCurrentIndex(2);
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(JobSnapshot::Take() == before);
    // The pointer is unchanged, so no new mask was prepared.
    QVERIFY(imaging::PreparedMask() == prepared);
  }

  // Each row gives the client size and the expected box. A small client loses 20 pixels in each
  // direction, so 290 by 220 gives 270 by 200. Once the client is large enough both ways the box
  // is a fixed 500 by 500 (900 by 800, or 700 by 520). A client that is too small gives a negative
  // box: 15 by 15 gives -5 by -5.
  void PreviewBoxRule_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("box");
    QTest::newRow("small") << QSize(290, 220) << QSize(270, 200);
    QTest::newRow("wide, short") << QSize(800, 300) << QSize(780, 280);
    QTest::newRow("narrow, tall") << QSize(300, 800) << QSize(280, 780);
    QTest::newRow("tall and wide") << QSize(900, 800) << QSize(500, 500);
    QTest::newRow("tall, wide limited") << QSize(700, 520) << QSize(500, 500);
    QTest::newRow("nothing left") << QSize(15, 15) << QSize(-5, -5);
  }
  void PreviewBoxRule() {
    QFETCH(QSize, client);
    QFETCH(QSize, box);
    QCOMPARE(velmora::gui::previews::MaskPreview::PreviewBox(client), box);
  }

  // What the preview shows is what a saved thumbnail gets, for every turn and flip.
  void PreviewMaskMatchesTheRendererForEveryTurnAndFlip() {
    const int mask = AsymmetricMask();
    QVERIFY(mask > 0);
    Picture sample = MakeSample();
    const uint32_t colour = 0x30A050;
    std::set<QByteArray> shown;
    // Runs fill 1, then fill 0. Each takes four turns times four flip pairs, with bit 0 of flips
    // for horizontal and bit 1 for vertical, so 32 settings in all.
    for (int fill : {1, 0}) {
      for (int turn = 0; turn < 4; ++turn) {
        for (int flips = 0; flips < 4; ++flips) {
          imaging::MaskSettings options;
          options.fill = fill;
          options.turn = turn;
          options.flipHorizontal = flips & 1;
          options.flipVertical = (flips >> 1) & 1;
          options.background = colour;
          const QByteArray name = QByteArray::number(fill) + "/" + QByteArray::number(turn) + "/" +
                                  QByteArray::number(flips);
          // A fresh 290 by 220 preview each time, so by the box rule it draws into 270 by 200 and
          // no state carries over.
          velmora::gui::previews::MaskPreview preview(sample.get());
          preview.resize(290, 220);
          preview.Update(imaging::GetMaskList()[mask].path, options, colour);
          const QImage previewed = preview.Shown();
          QVERIFY2(!previewed.isNull(), name);

          *imaging::GetMaskSettings() = options;
          *imaging::GetMaskIndex() = mask;
          // The globals get the same mask and options as the preview, so PrepareMask and
          // RenderMask work from the same inputs.
          imaging::PrepareMask();
          // The renderer's picture is fitted to the size the preview shows, so the two can be
          // compared pixel for pixel.
          Picture rendered(imaging::FitAndResample(*host::Raster(), sample.get(), previewed.width(),
                                                   previewed.height(), false));
          // The pipeline sharpens (when the setting is on) before masking; so does the preview.
          imaging::ApplySharpen(rendered.get(), *velmora::app::GetSharpenSettings());
          imaging::RenderMask(rendered.get(), colour);
          QVERIFY2(velmora::gui::framework::ToQImage(rendered.get(), true) == previewed, name);
          // Only filled results are collected. The sixteen turn and flip settings give eight
          // placements, each reached twice, because flipping both ways equals a half turn: turn 0
          // with both flips matches turn 2 with none.
          if (fill) {
            shown.insert(QByteArray(reinterpret_cast<const char*>(previewed.constBits()),
                                    previewed.sizeInBytes()));
          }
        }
      }
    }
    // 16 settings, 8 different placements: the test sees every one of them.
    QCOMPARE(int(shown.size()), 8);
    // Releases the mask prepared in the loop, so later tests start without it.
    imaging::FreePreparedMask();
  }

  void DialogOptionsDriveThePreview() {
    // The dialog opens on the masks page with the asymmetric mask, so a vertical flip and a
    // quarter turn both visibly change the preview.
    const int mask = AsymmetricMask();
    *imaging::GetMaskIndex() = mask;
    imaging::SetStyleKind(imaging::kStyleKindMasks);
    Picture sample = MakeSample();
    StylesDialog dialog(nullptr, sample.get());
    dialog.show();
    const QImage plain = dialog.Preview()->Shown();
    QVERIFY(!plain.isNull());
    QTest::mouseClick(dialog.FlipVertical(), Qt::LeftButton);
    dialog.Rotate()->setCurrentIndex(1);
    QCOMPARE(dialog.MaskOptions().flipVertical, 1);
    QCOMPARE(dialog.MaskOptions().turn, 1);
    imaging::MaskSettings expected = dialog.MaskOptions();
    // The box comes from the preview widget's size by the same rule the preview uses, so
    // RenderMaskPreview draws at the same size.
    const QSize box = velmora::gui::previews::MaskPreview::PreviewBox(dialog.Preview()->size());
    Picture direct(velmora::gui::previews::RenderMaskPreview(sample.get(), imaging::GetMaskList()[mask].path, expected,
                                         dialog.Colour(), box.width(), box.height(), false));
    QVERIFY(velmora::gui::framework::ToQImage(direct.get(), true) == dialog.Preview()->Shown());
    QVERIFY(dialog.Preview()->Shown() != plain);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(imaging::GetMaskSettings()->flipVertical, 1);
    QCOMPARE(imaging::GetMaskSettings()->turn, 1);
    QVERIFY(imaging::PreparedMask() != nullptr);
  }

  void GridLoadsVisibleCellsOnlyAndScrolls() {
    *imaging::GetMaskIndex() = 60;
    imaging::SetStyleKind(imaging::kStyleKindMasks);
    Picture sample = MakeSample();
    StylesDialog dialog(nullptr, sample.get());
    dialog.show();
    velmora::gui::editors::MaskGrid* grid = dialog.Grid();
    // The selected cell opens in the middle of the view.
    QVERIFY(std::abs(grid->CellRect(60).center().y() - grid->height() / 2) <= 1);
    const std::vector<int> visible = grid->VisibleCells();
    QVERIFY(!visible.empty());
    // Cells load in the background; the wait allows up to 20 seconds for every cell visible at
    // opening.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(visible.begin(), visible.end(), [&](int i) { return grid->IsLoaded(i); }),
        20000);
    // Cells are requested exactly when visible: every cell shown is requested, and none outside
    // the view is.
    for (int i = 0; i < grid->Count(); ++i) {
      const bool shownNow = std::find(visible.begin(), visible.end(), i) != visible.end();
      QVERIFY2(grid->WasRequested(i) == shownNow, QByteArray::number(i));
    }
    // Columns follow the width left after the scroll bar and a 15-pixel margin, in 116-pixel
    // steps, rounded as the formula shows. A 600-pixel grid with a 15-pixel bar gives (600 - 15 -
    // 15 + 31) / 116 = 5.
    QCOMPARE(grid->Columns(), (grid->width() - grid->ScrollBar()->width() - 15 + 31) / 116);
    struct Step {
      const char* what;
      std::function<void()> act;
      int change;
    };
    const int page = grid->height();
    // Starts away from the top, and each step then expects its full change: a line is 85 pixels, a
    // page is the grid's height, and a wheel notch is 120.
    grid->ScrollBar()->setValue(100);
    const std::vector<Step> steps = {
        {"line down",
         [&] { grid->ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 85},
        {"page down", [&] { grid->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); },
         page},
        {"wheel down",
         [&] {
           // A wheel event with a vertical delta of -120, one notch toward the bottom, sent
           // straight to the grid.
           QWheelEvent wheel(QPointF(50, 50), grid->mapToGlobal(QPointF(50, 50)), QPoint(),
                             QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                             false);
           QApplication::sendEvent(grid, &wheel);
         },
         120},
    };
    for (const Step& step : steps) {
      const int before = grid->ScrollBar()->value();
      step.act();
      QVERIFY2(grid->ScrollBar()->value() - before == step.change, step.what);
      // After each move, the cells that came into view must already have been requested.
      for (int i : grid->VisibleCells()) QVERIFY2(grid->WasRequested(i), step.what);
    }
    // Clicking a cell selects it for OK.
    const int target = grid->VisibleCells().front();
    ClickAt(grid, grid->CellRect(target).center());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(*imaging::GetMaskIndex(), target);
  }

  void MissingMaskFileAndClosingWhileLoadingAreSafe() {
    auto& masks = imaging::GetMaskList();
    // Inserting at 1 moves every other mask one place on, and the entry points to a file that does
    // not exist. The readable mask now at index 2 is the one the dialog opens with.
    masks.insert(masks.begin() + 1,
                 imaging::MaskEntry{"gone.png", "/nonexistent/velmora/gone.png"});
    *imaging::GetMaskIndex() = 2;
    imaging::SetStyleKind(imaging::kStyleKindMasks);
    Picture sample = MakeSample();
    {
      StylesDialog dialog(nullptr, sample.get());
      dialog.show();
      const QImage before = dialog.Preview()->Shown();
      // Clicking the missing entry still selects it, but the preview keeps its last picture, and
      // 300 milliseconds later the cell has still not loaded.
      ClickAt(dialog.Grid(), dialog.Grid()->CellRect(1).center());
      QCOMPARE(dialog.Grid()->Selected(), 1);
      QVERIFY(dialog.Preview()->Shown() == before);  // left as it was
      QTest::qWait(300);
      QVERIFY(!dialog.Grid()->IsLoaded(1));
    }
    // Removes the inserted entry, so the list is back in its shipped order.
    masks.erase(masks.begin() + 1);
    // Opened and closed at once, many times, while the worker still loads.
    for (int round = 0; round < 5; ++round) {
      // Each dialog is scrolled to a different place to start loads and is deleted at once while
      // they run. The wait after the loop gives pending work time to finish after the dialogs are
      // gone.
      auto* dialog = new StylesDialog(nullptr, sample.get());
      dialog->show();
      dialog->Grid()->ScrollBar()->setValue(round * 400);
      delete dialog;
    }
    QTest::qWait(200);
  }
};

QTEST_MAIN(StylesDialogTest)
#include "styles_dialog_test.moc"
