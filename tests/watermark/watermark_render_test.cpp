// The watermark steps on real pictures, made by the raster services: logos, icons,
// relief, the text with its box and rounded ends.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "imaging/watermark/logo_watermark.h"
#include "imaging/watermark/stamp_watermarks.h"
#include "imaging/watermark/text_watermark.h"
#include "plugins/rasterkit/rasterkit.h"

namespace velmora::imaging::watermark {
namespace {

// Three-argument MakePixel colours are opaque; the emboss test checks for alpha 255 on such a
// fill.
constexpr uint32_t kWhite = MakePixel(255, 255, 255);

// Fixtures of this directory, under the source tree that the build names.
std::string Fixture(const std::string& name) {
  return std::string(VELMORA_SOURCE_DIR) + "/tests/watermark/fixtures/" + name;
}

// A PNG file read with libpng into a picture of the raster services (so the tests do not
// depend on the PNG format library).
DibImage* ReadPng(RasterServices* raster, const std::string& path) {
  // Begin reads the header for the size; the simplified API then converts whatever the file holds
  // to BGRA, straight into the picture's pixels. If the finish fails, both the libpng state and
  // the picture are released and null is returned.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return nullptr;
  image.format = PNG_FORMAT_BGRA;
  DibImage* picture = raster->CreateImage32(image.width, image.height, nullptr);
  // The picture stores its bottom row first, as At's Height - 1 - y shows; a negative stride makes
  // libpng fill the buffer from its last row upwards.
  const int stride = -static_cast<int>(image.width) * 4;  // bottom row first
  if (picture == nullptr ||
      !png_image_finish_read(&image, nullptr, Pixels(picture), stride, nullptr)) {
    png_image_free(&image);
    if (picture != nullptr) raster->FreeImage32(picture);
    return nullptr;
  }
  return picture;
}

class WatermarkRender : public ::testing::Test {
 protected:
  // Each test gets the rasterkit services, the staged Data folder, where the rounded caps are
  // looked for, and a readImage hook that logs every path it is asked for.
  void SetUp() override {
    services_.raster = rasterkit::Services();
    ASSERT_NE(services_.raster, nullptr);
    services_.dataFolder = std::string(VELMORA_STAGE_DIR) + "/Data";
    services_.readImage = [this](const std::string& path) -> DibImage* {
      reads_.push_back(path);
      // This fake path yields a new 4 x 2 red picture at alpha 200 without any file; other paths
      // go through libpng.
      if (path == "fake:logo") return Picture(4, 2, MakePixel(255, 0, 0, 200));
      return ReadPng(services_.raster, path);
    };
    // The process id keeps parallel test runs from sharing a folder.
    folder_ =
        std::filesystem::temp_directory_path() / ("velmora-watermark-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // Every picture passed through Keep is freed here; the folder is removed with an error code so
    // that a failure does not throw.
    for (DibImage* image : made_) services_.raster->FreeImage32(image);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A picture freed after the test.
  DibImage* Picture(int32_t width, int32_t height, uint32_t fill) {
    DibImage* image = services_.raster->CreateImage32(width, height, nullptr);
    services_.raster->FillImage32(image, fill);
    return image;
  }
  DibImage* Keep(DibImage* image) {
    // Null results are passed back unrecorded, so tests can still check for them.
    if (image != nullptr) made_.push_back(image);
    return image;
  }
  // (x, y) from the top-left.
  static uint32_t At(const DibImage* image, int32_t x, int32_t y) {
    // Rows are stored bottom-up, so top-down y maps to row Height - 1 - y; in a 30-high picture, y
    // 18 is row 11.
    return Pixels(image)[static_cast<size_t>(Height(image) - 1 - y) * Width(image) + x];
  }
  // Bounding box (top-down) of the pixels that differ from `fill`; width 0 when none.
  static BoxPlacement Changed(const DibImage* image, uint32_t fill) {
    // The box starts inverted, with left at the width and right at -1, so a single differing pixel
    // at (26, 18) gives {26, 18, 1, 1}.
    int32_t left = Width(image), top = Height(image), right = -1, bottom = -1;
    for (int32_t y = 0; y < Height(image); ++y) {
      for (int32_t x = 0; x < Width(image); ++x) {
        if (At(image, x, y) == fill) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
  }

  // Hooks handed to every watermark call: raster functions, data folder and image reader.
  WatermarkServices services_;
  // Paths asked of readImage, to show which logos bypass it.
  std::vector<std::string> reads_;
  // Pictures freed in TearDown.
  std::vector<DibImage*> made_;
  std::filesystem::path folder_;
};

TEST_F(WatermarkRender, LoadLogoReadsPicturesAndIcons) {
  WatermarkSettings settings;
  // An empty logo path loads nothing and asks the reader for nothing.
  EXPECT_EQ(LoadLogo(settings, services_), nullptr) << "no logo path";
  EXPECT_TRUE(reads_.empty());

  settings.logoPath = "fake:logo";
  settings.logoOpacity = 100;
  DibImage* logo = Keep(LoadLogo(settings, services_));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(At(logo, 0, 0), MakePixel(255, 0, 0, 200)) << "100 % keeps alpha as read";
  settings.logoOpacity = 0;
  logo = Keep(LoadLogo(settings, services_));
  // The colour bytes stay red; only the alpha goes to 0.
  EXPECT_EQ(At(logo, 3, 1), MakePixel(255, 0, 0, 0)) << "0 % clears it";

  // A capital .ICO is still an icon, read here and not by the file services.
  const std::string icon = (folder_ / "LOGO.ICO").string();
  std::filesystem::copy_file(Fixture("several.ico"), icon);
  settings.logoPath = icon;
  settings.logoOpacity = 100;
  reads_.clear();
  // Entry 1 is 32 pixels wide and entry 0 is 16; index 9 also gives a 16-pixel picture.
  for (const auto& [index, width] : {std::pair{1, 32}, std::pair{0, 16}, std::pair{9, 16}}) {
    settings.logoIconIndex = index;
    logo = Keep(LoadLogo(settings, services_));
    ASSERT_NE(logo, nullptr) << index;
    EXPECT_EQ(Width(logo), width) << "entry " << index;
  }
  settings.logoIconIndex = 4;  // 256 x 256: width byte 0
  EXPECT_EQ(LoadLogo(settings, services_), nullptr);
  // Every icon above was read by LoadLogo itself, none through readImage.
  EXPECT_TRUE(reads_.empty());

  settings.logoPath = (folder_ / "missing.ico").string();
  // A missing icon file gives null.
  EXPECT_EQ(LoadLogo(settings, services_), nullptr);
}

TEST_F(WatermarkRender, ApplyLogoAtTheAnchoredPlace) {
  WatermarkSettings settings;  // Right-Bottom, 10, 10, 80 %
  settings.logoPath = "fake:logo";
  DibImage* logo = Keep(LoadLogo(settings, services_));
  DibImage* image = Keep(Picture(40, 30, kWhite));
  ApplyLogo(settings, services_, image, logo);
  // 40 - 10 - 4 = 26, 30 - 10 - 2 = 18; alpha 200 at 80 % is 159.
  const BoxPlacement changed = Changed(image, kWhite);
  EXPECT_EQ(changed.x, 26);
  EXPECT_EQ(changed.y, 18);
  EXPECT_EQ(changed.width, 4);
  EXPECT_EQ(changed.height, 2);
  // White's green and blue fall toward the logo's 0 by 159/255: 255 x 96 / 255 = 96; red stays 255
  // and the result is opaque.
  const uint32_t other = (255 * (255 - 159)) / 255;
  EXPECT_EQ(At(image, 26, 18), MakePixel(255, other, other, 255));

  DibImage* untouched = Keep(Picture(40, 30, kWhite));
  // A null logo or a null picture leaves everything as it was.
  ApplyLogo(settings, services_, untouched, nullptr);
  ApplyLogo(settings, services_, nullptr, logo);
  EXPECT_EQ(Changed(untouched, kWhite).width, 0);

  settings.logoOpacity = 0;
  // The same fake logo at 0 % carries alpha 0 everywhere.
  DibImage* invisible = Keep(LoadLogo(settings, services_));
  ApplyLogo(settings, services_, untouched, invisible);
  EXPECT_EQ(Changed(untouched, kWhite).width, 0) << "0 % stamps nothing";
}

// Both logos are real PNG files, read back through libpng by the reader hook.
TEST_F(WatermarkRender, EmbossPressesTheEdgesOnly) {
  const std::string flatPath = (folder_ / "flat.png").string();
  const std::string edgedPath = (folder_ / "edged.png").string();
  // Flat and edged logos written as PNG through libpng, 8 x 8.
  auto write = [&](const std::string& path, std::function<uint32_t(int, int)> colour) {
    std::vector<uint32_t> bgra(64);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) bgra[y * 8 + x] = colour(x, y);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = 8;
    image.format = PNG_FORMAT_BGRA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, bgra.data(), 32, nullptr));
  };
  write(flatPath, [](int, int) { return MakePixel(30, 200, 90); });
  // A bright diagonal line on dark: one flank of it lightens, the other darkens.
  write(edgedPath, [](int x, int y) { return std::abs(x - y) <= 1 ? kWhite : MakePixel(0, 0, 0); });

  const uint32_t grey = MakePixel(100, 100, 100);
  WatermarkSettings settings;
  // With emboss on, the logo is used for relief rather than pasted; placed at (2, 2), its 8 x 8
  // area spans 2 to 9 each way.
  settings.logoEmboss = 1;
  settings.logoOpacity = 100;
  settings.logoAnchor = kAnchorLeftTop;
  settings.logoOffsetX = settings.logoOffsetY = 2;

  settings.logoPath = flatPath;
  DibImage* map = Keep(LoadLogo(settings, services_));
  ASSERT_NE(map, nullptr);
  DibImage* image = Keep(Picture(12, 12, grey));
  ApplyLogo(settings, services_, image, map);
  EXPECT_EQ(Changed(image, grey).width, 0) << "a flat logo leaves no relief";

  settings.logoPath = edgedPath;
  map = Keep(LoadLogo(settings, services_));
  ASSERT_NE(map, nullptr);
  image = Keep(Picture(12, 12, grey));
  ApplyLogo(settings, services_, image, map);
  bool lighter = false, darker = false;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      const uint32_t pixel = At(image, x, y);
      // Every pixel stays opaque.
      EXPECT_EQ(pixel >> 24, 255u);
      const bool inside = x >= 3 && x < 9 && y >= 3 && y < 9;  // the map's interior
      if (!inside) {
        EXPECT_EQ(pixel, grey) << x << "," << y;
        continue;
      }
      // Grey has equal channels, so the lowest byte alone shows lightening or darkening.
      lighter = lighter || (pixel & 0xFF) > 100;
      darker = darker || (pixel & 0xFF) < 100;
    }
  }
  EXPECT_TRUE(lighter);
  EXPECT_TRUE(darker);

  // Half outside the picture: only the inside changes, nothing is written outside.
  settings.logoOffsetX = settings.logoOffsetY = -5;
  image = Keep(Picture(12, 12, grey));
  ApplyLogo(settings, services_, image, map);
  const BoxPlacement changed = Changed(image, grey);
  EXPECT_GE(changed.x, 0);
  EXPECT_LE(changed.x + changed.width, 3);
}

// Square ends and an opaque blue box make the box's extent exact.
TEST_F(WatermarkRender, TextWithBoxAtTheDefaults) {
  WatermarkSettings settings;
  settings.watermarkText = "Ann";
  settings.roundCorners = 0;
  settings.backgroundOpacity = 1.0f;
  settings.backgroundColor = ColourValue(0, 0, 255);
  const uint32_t grey = MakePixel(90, 90, 90);
  DibImage* image = Keep(Picture(200, 100, grey));
  // No source file: the text holds no date fields.
  DrawTextWatermark(settings, services_, image, "");
  const auto extent = MeasureWatermarkText(settings, "Ann");
  ASSERT_GT(extent.width, 0);
  const MarkPoint at = TextPosition(settings, 200, 100, "Ann", extent);
  EXPECT_EQ(at.x, 200 - 10 - extent.width);
  const BoxPlacement changed = Changed(image, grey);
  // The box reaches 6 left of the text and 2 above it, and is 12 wider and 5 higher: the default
  // margins, with square ends.
  EXPECT_EQ(changed.x, at.x - 6);
  EXPECT_EQ(changed.y, at.y - 2);
  EXPECT_EQ(changed.width, extent.width + 12);
  EXPECT_EQ(changed.height, extent.height + 5);
  // Opaque blue box; black text at 80 % darkens it where the letters are.
  EXPECT_EQ(At(image, changed.x, changed.y), MakePixel(0, 0, 255));
  bool inked = false;
  for (int y = at.y; y < at.y + extent.height; ++y) {
    for (int x = at.x; x < at.x + extent.width; ++x) {
      inked = inked || (At(image, x, y) & 0xFF) < 255;
    }
  }
  EXPECT_TRUE(inked);
}

TEST_F(WatermarkRender, UnobtainableDateStampsNothing) {
  WatermarkSettings settings;
  // The default date source is the file, and that file is missing, so the date cannot be filled
  // in.
  settings.watermarkText = "#dd#MM#yyyy";
  const uint32_t grey = MakePixel(90, 90, 90);
  DibImage* image = Keep(Picture(200, 100, grey));
  DrawTextWatermark(settings, services_, image, (folder_ / "missing.jpg").string());
  EXPECT_EQ(Changed(image, grey).width, 0) << "not even the box";
  settings.watermarkText = "";
  // Empty text draws nothing either.
  DrawTextWatermark(settings, services_, image, "");
  EXPECT_EQ(Changed(image, grey).width, 0);
}

TEST_F(WatermarkRender, FitToWidthBoxSpansThePicture) {
  WatermarkSettings settings;
  settings.watermarkText = "Ann";
  settings.fitToWidth = 1;
  settings.roundCorners = 0;
  // Centred text still gets a box from column 0 across all 150 columns.
  settings.textAnchor = kAnchorCenter;
  const uint32_t grey = MakePixel(90, 90, 90);
  DibImage* image = Keep(Picture(150, 60, grey));
  DrawTextWatermark(settings, services_, image, "");
  const BoxPlacement changed = Changed(image, grey);
  EXPECT_EQ(changed.x, 0);
  EXPECT_EQ(changed.width, 150);
}

TEST_F(WatermarkRender, BoxAlphaAndRoundedEnds) {
  WatermarkSettings settings;
  // Zero margins make the box exactly the 40 x 16 asked for.
  settings.marginLeft = settings.marginRight = settings.marginTop = settings.marginBottom = 0;
  DibImage* image = Keep(Picture(100, 100, kWhite));

  // Caps as high as the text and half as wide: cut corners, a full middle.
  DibImage* box = Keep(MakeTextBox(settings, services_, image, 40, 16));
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(Width(box), 40);
  ASSERT_EQ(Height(box), 16);
  // Opacity 0.5 gives alpha 127, over the default white.
  EXPECT_EQ(At(box, 20, 0) >> 24, 127u) << "opacity 0.5";
  EXPECT_EQ(At(box, 20, 8), MakePixel(255, 255, 255, 127));
  for (const auto& [x, y] :
       {std::pair{0, 0}, std::pair{39, 0}, std::pair{0, 15}, std::pair{39, 15}}) {
    EXPECT_EQ(At(box, x, y) >> 24, 0u) << "corner " << x << "," << y;
  }
  // Caps 16 high are 8 wide, so column 8 is the first column of the plain middle.
  EXPECT_GT(At(box, 0, 8) >> 24, 100u) << "the arc reaches the middle of the end";
  EXPECT_EQ(At(box, 8, 0) >> 24, 127u) << "past the cap, the box is whole";

  // No caps to read: both ends stay square.
  WatermarkServices noCaps = services_;
  noCaps.dataFolder = (folder_ / "nothing here").string();
  box = Keep(MakeTextBox(settings, noCaps, image, 40, 16));
  EXPECT_EQ(At(box, 0, 0) >> 24, 127u);

  // A box one pixel high gets caps of width 0: square too.
  box = Keep(MakeTextBox(settings, services_, image, 10, 1));
  ASSERT_NE(box, nullptr);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(At(box, x, 0) >> 24, 127u);

  // Full and zero opacity give alpha 255 and 0 in the middle.
  for (const auto& [opacity, alpha] : {std::pair{1.0f, 255u}, std::pair{0.0f, 0u}}) {
    settings.backgroundOpacity = opacity;
    box = Keep(MakeTextBox(settings, services_, image, 40, 16));
    EXPECT_EQ(At(box, 20, 8) >> 24, alpha);
  }
  // No picture, or a box of width 0, gives null.
  EXPECT_EQ(MakeTextBox(settings, services_, nullptr, 40, 16), nullptr);
  EXPECT_EQ(MakeTextBox(settings, services_, image, 0, 16), nullptr);
}

TEST_F(WatermarkRender, TextImageCarriesColourAndCoverage) {
  WatermarkSettings settings;
  settings.textColor = ColourValue(10, 20, 30);
  settings.textOpacity = 100;
  DibImage* image = Keep(Picture(10, 10, kWhite));
  // Full opacity and colour (10, 20, 30): every pixel carries that colour, and only the alpha
  // varies.
  DibImage* text = Keep(MakeTextImage(settings, services_, image, "Hi"));
  ASSERT_NE(text, nullptr);
  const auto extent = MeasureWatermarkText(settings, "Hi");
  EXPECT_EQ(Width(text), extent.width);
  EXPECT_EQ(Height(text), extent.height);
  uint32_t highest = 0, lowest = 255;
  for (int y = 0; y < Height(text); ++y) {
    for (int x = 0; x < Width(text); ++x) {
      // Masking off the alpha byte compares the colour alone.
      EXPECT_EQ(At(text, x, y) & 0xFFFFFF, MakePixel(10, 20, 30, 0));
      highest = std::max(highest, At(text, x, y) >> 24);
      lowest = std::min(lowest, At(text, x, y) >> 24);
    }
  }
  EXPECT_EQ(highest, 254u) << "100 % over full coverage";
  EXPECT_EQ(lowest, 0u) << "no coverage, no alpha";

  // The coverage picture: white on black, every alpha 15, red = coverage.
  const auto font = imaging::text::TextRenderer::Open(settings.textFont);
  ASSERT_TRUE(font);
  DibImage* white = Keep(RenderTextBitmap(services_, *font, image, "Hi", 0xFFFFFF, 0));
  const imaging::text::Coverage coverage = font->Render("Hi");
  for (int y = 0; y < Height(white); ++y) {
    for (int x = 0; x < Width(white); ++x) {
      const uint32_t v = coverage.At(x, y);
      EXPECT_EQ(At(white, x, y), MakePixel(v, v, v, 15));
    }
  }
  // No picture or no text gives null.
  EXPECT_EQ(RenderTextBitmap(services_, *font, nullptr, "Hi", 0, 0), nullptr);
  EXPECT_EQ(RenderTextBitmap(services_, *font, image, "", 0, 0), nullptr);
}

TEST_F(WatermarkRender, TextLargerThanThePictureIsClipped) {
  WatermarkSettings settings;
  settings.watermarkText = "A line far wider than the picture";
  settings.textAnchor = kAnchorLeftTop;
  settings.textOffsetX = settings.textOffsetY = 0;
  DibImage* image = Keep(Picture(12, 6, kWhite));
  // The text starts at the origin and is far wider than 12 x 6; the part that fits is still drawn.
  DrawTextWatermark(settings, services_, image, "");
  EXPECT_GT(Changed(image, kWhite).width, 0);
}

TEST_F(WatermarkRender, ExtremeOffsetsStampNothingOutside) {
  const uint32_t grey = MakePixel(90, 90, 90);
  // Offsets at and near both ends of the 32-bit range, for every anchor, with logo and text
  // together.
  for (const int32_t offset : {INT32_MAX, INT32_MIN, INT32_MIN + 1, 1 << 30}) {
    for (int32_t anchor = 0; anchor < kAnchorCount; ++anchor) {
      WatermarkSettings settings;
      settings.watermarkText = "Ann";
      settings.logoPath = "fake:logo";
      settings.logoAnchor = settings.textAnchor = anchor;
      settings.logoOffsetX = settings.logoOffsetY = offset;
      settings.textOffsetX = settings.textOffsetY = offset;
      DibImage* image = Keep(Picture(50, 40, grey));
      // The same picture is stamped twice, the second time with the logo embossed; neither pass
      // may change a pixel.
      StampWatermarks(settings, services_, image, "");
      settings.logoEmboss = 1;
      StampWatermarks(settings, services_, image, "");
      EXPECT_EQ(Changed(image, grey).width, 0) << "anchor " << anchor << " offset " << offset;
    }
  }
}

TEST_F(WatermarkRender, ExampleTextIsNeverStamped) {
  const uint32_t grey = MakePixel(90, 90, 90);
  struct Case {
    const char* text;
    bool stamped;
  };
  // Only the exact string is skipped: another case or a trailing space is stamped, and empty text
  // stamps nothing.
  for (const Case c : {Case{"Example Text", false}, Case{"Example text", true},
                       Case{"Example Text ", true}, Case{"", false}}) {
    WatermarkSettings settings;
    settings.watermarkText = c.text;
    DibImage* image = Keep(Picture(200, 60, grey));
    StampWatermarks(settings, services_, image, "");
    EXPECT_EQ(Changed(image, grey).width > 0, c.stamped) << '"' << c.text << '"';
  }
  // The logo is stamped either way.
  WatermarkSettings settings;
  settings.watermarkText = "Example Text";
  settings.logoPath = "fake:logo";
  DibImage* image = Keep(Picture(200, 60, grey));
  StampWatermarks(settings, services_, image, "");
  // The width 4 is the fake logo's, so only the logo changed the picture.
  EXPECT_EQ(Changed(image, grey).width, 4);
}

}  // namespace
}  // namespace velmora::imaging::watermark
