// The watermarks as every render stamps them: through the render pipeline of the staged
// installation, with logos read by the format libraries and the shipped box caps.
#include <gtest/gtest.h>

#include <cstring>

#include "app/render_pipeline.h"
#include "imaging/watermark/watermark_settings.h"
#include "tests/pipeline/staged_install.h"

namespace velmora {
namespace {

using testing::Picture;
using testing::PixelAt;
using imaging::watermark::WatermarkSettings;

// The picture every test renders, found under the source tree that the build names.
const std::string kLandscape = VELMORA_SOURCE_DIR "/tests/pipeline/fixtures/landscape.png";

// Each test opens the fixture as the main window does, and starts and ends with default settings
// in the shared object GetWatermarkSettings returns, so one test's watermark cannot carry into the
// next render.
class PipelineWatermarks : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::OpenLikeTheMainWindow(kLandscape);
    *imaging::watermark::GetWatermarkSettings() = WatermarkSettings();
  }
  void TearDown() override { *imaging::watermark::GetWatermarkSettings() = WatermarkSettings(); }

  // RenderJob takes only the path, so the settings reach it through the shared object, written
  // first; a status other than kDone fails the test, and the caller still checks the picture.
  static Picture Render(const WatermarkSettings& settings) {
    *imaging::watermark::GetWatermarkSettings() = settings;
    app::RenderStatus status;
    Picture picture(app::RenderJob(kLandscape, &status));
    EXPECT_EQ(status, app::RenderStatus::kDone);
    return picture;
  }
  // Equal sizes are checked before memcmp runs, so it never reads past the smaller picture; the
  // width is widened to size_t before multiplying by the 4 bytes of each pixel.
  static bool Same(const DibImage* a, const DibImage* b) {
    return Width(a) == Width(b) && Height(a) == Height(b) &&
           std::memcmp(Pixels(a), Pixels(b), size_t(Width(a)) * Height(a) * 4) == 0;
  }
};

// Exactly "Example Text" renders the same as no text at all, while the same words in another case
// are stamped.
TEST_F(PipelineWatermarks, ExampleTextIsNeverStamped) {
  const Picture plain = Render(WatermarkSettings());
  ASSERT_TRUE(plain);
  WatermarkSettings settings;
  settings.watermarkText = "Example Text";
  EXPECT_TRUE(Same(Render(settings).get(), plain.get()));
  settings.watermarkText = "Example text";
  EXPECT_FALSE(Same(Render(settings).get(), plain.get()));
}

TEST_F(PipelineWatermarks, LogoReadThroughTheFormatLibraries) {
  const std::string logoPath = (testing::StagedInstall::Folder() / "logo.png").string();
  {
    // An 8 x 4 red logo is written as a file and freed before the render, which reads it back from
    // disk.
    Picture logo(host::Raster()->CreateImage32(8, 4, nullptr));
    host::Raster()->FillImage32(logo.get(), MakePixel(255, 0, 0));
    ASSERT_EQ(host::WriteImage(logoPath, logo.get()), 0);
  }
  WatermarkSettings settings;
  settings.logoPath = logoPath;
  settings.logoOpacity = 100;
  settings.logoAnchor = imaging::watermark::kAnchorLeftTop;
  settings.logoOffsetX = 3;
  settings.logoOffsetY = 2;
  const Picture result = Render(settings);
  ASSERT_TRUE(result);
  // At offset (3, 2) the 8 x 4 logo covers x 3 to 10 and y 2 to 5; the next column and the next
  // row must differ.
  EXPECT_EQ(PixelAt(result.get(), 3, 2), MakePixel(255, 0, 0));
  EXPECT_EQ(PixelAt(result.get(), 10, 5), MakePixel(255, 0, 0));
  EXPECT_NE(PixelAt(result.get(), 11, 5), MakePixel(255, 0, 0));
  EXPECT_NE(PixelAt(result.get(), 10, 6), MakePixel(255, 0, 0));
}

TEST_F(PipelineWatermarks, RoundedEndsComeFromTheShippedCaps) {
  const Picture plain = Render(WatermarkSettings());
  ASSERT_TRUE(plain);
  WatermarkSettings settings;
  settings.watermarkText = "Ann";
  settings.textAnchor = imaging::watermark::kAnchorLeftTop;
  settings.backgroundColor = imaging::watermark::ColourValue(0, 0, 255);
  settings.backgroundOpacity = 1.0f;
  // The text at (20, 20): the box's top-left corner is at (14, 18).
  settings.textOffsetX = settings.textOffsetY = 20;
  const Picture rounded = Render(settings);
  // The same settings with square ends, to compare the corner with and without caps.
  settings.roundCorners = 0;
  const Picture square = Render(settings);
  ASSERT_TRUE(rounded && square);
  EXPECT_EQ(PixelAt(square.get(), 14, 18), MakePixel(0, 0, 255));
  EXPECT_EQ(PixelAt(rounded.get(), 14, 18), PixelAt(plain.get(), 14, 18)) << "corner cut away";
  EXPECT_EQ(PixelAt(rounded.get(), 30, 18), MakePixel(0, 0, 255)) << "the box past the cap";
}

}  // namespace
}  // namespace velmora

// The staged install is registered as a global environment, which googletest sets up before the
// first test and owns from then on.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
