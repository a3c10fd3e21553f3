// Picture views of DibImages, window-background tiling and dialog units.
#include <QPainter>
#include <QtTest>
#include <memory>

#include "host/plugin_host.h"
#include "tests/gui/staged_host.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/window_background.h"

using namespace velmora;
using namespace velmora::gui::framework;

namespace {

// Deleter that hands a picture back to the host's raster service, so every Picture built below
// needs the staged host started first (see initTestCase).
struct Freer {
  void operator()(DibImage* picture) const {
    if (picture != nullptr) host::Raster()->FreeImage32(picture);
  }
};
using Picture = std::unique_ptr<DibImage, Freer>;

// A 3 x 2 picture whose pixels all differ; row 0 in memory is the bottom row.
Picture MakeTestPicture() {
  // Listed in memory order, bottom row first, so index 3 is the top-left pixel as seen and index 2
  // is the bottom-right. Every pixel differs, so a swapped row or column shows up.
  const uint32_t pixels[6] = {
      0x80102030, 0x80112131, 0x80122232,  // bottom row
      0xFF405060, 0x00415161, 0x7F425262,  // top row
  };
  // Width comes before height; the returned picture is owned by Picture and freed through Freer.
  return Picture(host::Raster()->CreateImage32(3, 2, pixels));
}

}  // namespace

class FrameworkTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the other slots; the raster service checked here is what MakeTestPicture and
  // Freer call.
  void initTestCase() {
    QVERIFY(testing::StartStagedHost());
    QVERIFY(host::Raster() != nullptr);
  }

  void toQImageIsUprightAndKeepsTheBytes() {
    const Picture picture = MakeTestPicture();
    QVERIFY(picture);
    // With no second argument the view is ARGB32: memory row 1 becomes image row 0, and each
    // stored value comes out unchanged, alpha included.
    const QImage image = ToQImage(picture.get());
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(image.pixel(0, 0), 0xFF405060u);
    // An alpha of zero still keeps its colour bytes, so the view does not premultiply.
    QCOMPARE(image.pixel(1, 0), 0x00415161u);
    // Image row 1 is memory row 0, so (2, 1) reads memory index 2.
    QCOMPARE(image.pixel(2, 1), 0x80122232u);
  }

  void opaqueViewIgnoresAlpha() {
    const Picture picture = MakeTestPicture();
    // Passing true asks for the opaque view: RGB32 with the alpha byte read back as full.
    const QImage image = ToQImage(picture.get(), true);
    QCOMPARE(image.format(), QImage::Format_RGB32);
    // Stored alpha 0x00 comes out as 0xFF, and the colour bytes are kept.
    QCOMPARE(image.pixel(1, 0), 0xFF415161u);
    // (0, 1) is memory index 0, whose 0x80 alpha also reads back as 0xFF.
    QCOMPARE(image.pixel(0, 1), 0xFF102030u);
  }

  void fromQImageStoresRowsBottomUp() {
    QImage image(2, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 2; ++x) image.setPixel(x, y, qRgba(10 * x, 20 * y, 7, 40 + y));
    }
    const Picture picture(FromQImage(image));
    QVERIFY(picture);
    QCOMPARE(Width(picture.get()), 2);
    QCOMPARE(Height(picture.get()), 3);
    // The top row of the image is the last row in memory.
    QCOMPARE(Pixels(picture.get())[2 * 2 + 1], uint32_t(qRgba(10, 0, 7, 40)));
    // Memory index 0 is the image's bottom-left pixel (x 0, y 2): red 10 * 0, green 20 * 2 = 40,
    // alpha 40 + 2 = 42.
    QCOMPARE(Pixels(picture.get())[0], uint32_t(qRgba(0, 40, 7, 42)));
    // Converting back must give the original image, so the two directions flip rows the same way.
    QCOMPARE(ToQImage(picture.get()), image);
  }

  // A null picture, a null image and these two arguments must give null results rather than
  // failing.
  void emptyInputGivesEmptyResults() {
    QVERIFY(ToQImage(nullptr).isNull());
    QVERIFY(FromQImage(QImage()) == nullptr);
    QVERIFY(LoadBuiltInQImage(-5).isNull());
    QVERIFY(LoadBuiltInComposedOver(99999, 0).isNull());
  }

  void tilesCoverTheAreaWithOneMoreColumnAndRow_data() {
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("covered");
    // A 100 x 100 tile: whole tiles that fit, plus one.
    QTest::newRow("less than one tile") << QSize(99, 40) << QSize(100, 100);
    QTest::newRow("exactly two tiles") << QSize(200, 100) << QSize(300, 200);
    QTest::newRow("two and a half") << QSize(250, 130) << QSize(300, 200);
    QTest::newRow("just under two") << QSize(199, 199) << QSize(200, 200);
  }
  void tilesCoverTheAreaWithOneMoreColumnAndRow() {
    QFETCH(QSize, area);
    QFETCH(QSize, covered);
    QImage tile(100, 100, QImage::Format_RGB32);
    tile.fill(Qt::black);
    tile.setPixel(1, 2, qRgb(255, 0, 0));  // marks each copy's corner
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
      // The painter lives in its own block so painting has finished before the canvas pixels are
      // read.
      QPainter painter(&canvas);
      TileBackground(painter, QRect(QPoint(0, 0), area), tile);
    }
    // The last pixel inside the expected cover must be tile black, and the first one past it
    // (below) must still be canvas white.
    QCOMPARE(canvas.pixel(covered.width() - 1, covered.height() - 1), qRgb(0, 0, 0));
    if (covered.width() < canvas.width()) {
      QCOMPARE(canvas.pixel(covered.width(), 0), qRgb(255, 255, 255));
    }
    QCOMPARE(canvas.pixel(0, covered.height()), qRgb(255, 255, 255));
    // Copies start at the area's corner.
    QCOMPARE(canvas.pixel(covered.width() - 99, covered.height() - 98), qRgb(255, 0, 0));
  }

  void tilingStartsAtTheAreaCorner() {
    QImage tile(10, 10, QImage::Format_RGB32);
    tile.fill(Qt::black);
    tile.setPixel(0, 0, qRgb(0, 255, 0));
    QImage canvas(60, 60, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
      QPainter painter(&canvas);
      // The area is 20 wide and tiles are 10, so 20 / 10 + 1 = 3 copies each way cover x 5 to 34
      // and y 7 to 36.
      TileBackground(painter, QRect(5, 7, 20, 20), tile);
      TileBackground(painter, QRect(40, 40, 10, 10), QImage());  // nothing to lay
    }
    QCOMPARE(canvas.pixel(5, 7), qRgb(0, 255, 0));
    // (25, 27) is where the third copy starts, 20 past the area's corner.
    QCOMPARE(canvas.pixel(25, 27), qRgb(0, 255, 0));
    QCOMPARE(canvas.pixel(34, 36), qRgb(0, 0, 0));
    // (35, 37) lies just past the three copies and stays white.
    QCOMPARE(canvas.pixel(35, 37), qRgb(255, 255, 255));
    // The null tile painted at (40, 40) left the canvas untouched.
    QCOMPARE(canvas.pixel(45, 45), qRgb(255, 255, 255));
  }

  void windowBackgroundTileIsTheBackgroundTexture() {
    // The built-in window tile has the 100 x 100 size that the tiling rows above model.
    QCOMPARE(WindowBackgroundTile().size(), QSize(100, 100));
  }

  void dialogUnitsTruncate_data() {
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("down");
    QTest::newRow("one") << 1 << 1 << 1;
    // The expected values fit 12 pixels across and 13 down for 8 units; 405 across would be 607.5
    // and is truncated to 607.
    QTest::newRow("eight") << 8 << 12 << 13;
    QTest::newRow("main window width") << 405 << 607 << 658;
    QTest::newRow("main window height") << 377 << 565 << 612;
    // -3 across would be -4.5 and down about -4.9, and both give -4, not -5, so truncation is
    // toward zero.
    QTest::newRow("negative truncates toward zero") << -3 << -4 << -4;
  }
  void dialogUnitsTruncate() {
    QFETCH(int, units);
    QFETCH(int, across);
    QFETCH(int, down);
    QCOMPARE(DialogUnitsToPixelsX(units), across);
    QCOMPARE(DialogUnitsToPixelsY(units), down);
  }

  void dialogRectConvertsEachField() {
    // Each field converts alone: 7 across gives 10 and 3 down gives 4, with the width and height
    // converted as in the dialog-unit rows.
    QCOMPARE(DialogRect(7, 3, 405, 377), QRect(10, 4, 607, 612));
    // Edges convert on their own, so the size can differ from a converted size.
    QCOMPARE(DialogEdgesRect(1, 1, 2, 2), QRect(1, 1, 2, 2));
    // The same one-unit square given as a position and size gives a width and height of 1, against
    // 2 from the edge form above.
    QCOMPARE(DialogRect(1, 1, 1, 1), QRect(1, 1, 1, 1));
  }

  void dialogFontsFallBackToAnInstalledFace() {
    const QFont font = LabelFont(true);
    // The label font is 7.5 points and bold when asked with true.
    QCOMPARE(font.pointSizeF(), 7.5);
    QVERIFY(font.bold());
    // The family list starts with the dialog face and ends with a face expected to be installed,
    // which Qt falls back to.
    QCOMPARE(font.families().first(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(font.families().last(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(DialogFont8().pointSizeF(), 8.0);
  }
};

// Creates the application object and runs the private slots, starting with initTestCase.
QTEST_MAIN(FrameworkTest)
#include "framework_test.moc"
