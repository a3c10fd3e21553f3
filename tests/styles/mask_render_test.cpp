// Cutting thumbnails by mask pictures: preparation (invert, turns, flips), stretch and
// fit, and the composite over the background.
#include "imaging/styles/mask_render.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <thread>
#include <vector>

#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"
#include "tests/styles/style_test_support.h"

namespace velmora::imaging {
namespace {

using styles_test::Filled;
using styles_test::PixelAt;

// RenderMask takes the background colour in this form, and the tests expect it to show in the
// pixels as kBackgroundPixel: the outer two colour bytes trade places and the top byte becomes FF.
constexpr uint32_t kBackground = 0x102030;
constexpr uint32_t kBackgroundPixel = 0xFF302010;
constexpr uint32_t kPicture = 0xFFC86432;

// Mask pictures are grey, so white marks where the picture shows through and black marks where the
// background replaces it.
uint32_t Grey(uint32_t v) { return MakePixel(v, v, v); }

class MaskRenderTest : public ::testing::Test {
 protected:
  // The style library, the settings, the mask index and the prepared mask are global, so each test
  // starts by clearing whatever an earlier test left behind.
  void SetUp() override {
    ASSERT_NE(styles_test::StagedRaster(), nullptr) << "the staged raster services are missing";
    ClearStyleLibrary();
    ResetStyleSettings();
    FreePreparedMask();
    const std::string install = styles_test::MakeTempFolder();
    ASSERT_EQ(mkdir((install + "/Data").c_str(), 0755), 0);
    auto write = [&](const char* name, const styles_test::PixelFunction& f) {
      styles_test::WriteBytes(install + "/Data/" + name, styles_test::PngBytes(8, 8, f));
    };
    write("rectangle.png", [](int, int) { return Grey(255); });
    // Mask 1: only the top-left quadrant is white, so every turn and flip shows.
    write("shape000.png", [](int x, int y) { return Grey(x < 4 && y < 4 ? 255 : 0); });
    // Mask 2: all white.
    write("shape001.png", [](int, int) { return Grey(255); });
    // The list holds rectangle.png at index 0 and the two shapes at 1 and 2; as the no-mask test
    // shows, index 0 gives no mask at all.
    LoadMaskList(install);
    ASSERT_EQ(GetMaskList().size(), 3u);
  }
  void TearDown() override {
    FreePreparedMask();
    ClearStyleLibrary();
    ResetStyleSettings();
  }

  // Settings must be set before this call, because the mask is built from the settings of the
  // moment it is prepared; later changes wait for the next preparation.
  void Prepare(int32_t index) {
    *GetMaskIndex() = index;
    PrepareMask();
  }
};

// Which quadrants of a 40 x 40 picture show the picture (1) rather than the background.
std::array<int, 4> VisibleQuadrants(const DibImage* image) {
  std::array<int, 4> visible{};
  // Each probe sits at the middle of a 20 x 20 quadrant, well away from the boundary at 20, so any
  // softening where the 8 x 8 mask is scaled up cannot reach it.
  const int probes[4][2] = {{5, 5}, {35, 5}, {5, 35}, {35, 35}};  // TL, TR, BL, BR
  for (int q = 0; q < 4; ++q) {
    const uint32_t p = PixelAt(image, probes[q][0], probes[q][1]);
    // Each probe must be exactly the picture or the background, never a mix of the two.
    EXPECT_TRUE(p == kPicture || p == kBackgroundPixel) << std::hex << p;
    visible[q] = p == kPicture;
  }
  return visible;
}

TEST_F(MaskRenderTest, InvertTurnsAndFlipsTransformTheMask) {
  struct Case {
    const char* name;
    int32_t invert, turn, flipH, flipV;
    std::array<int, 4> visible;  // TL, TR, BL, BR
  };
  // Turns run clockwise and come before the flips. For example, with invert, turn 270 and flip
  // vertical, only the top-left quadrant is hidden; the turn moves it to the bottom left and the
  // flip moves it back to the top left, giving {0, 1, 1, 1}.
  const Case cases[] = {
      {"as stored", 0, 0, 0, 0, {1, 0, 0, 0}},
      {"invert", 1, 0, 0, 0, {0, 1, 1, 1}},
      {"turn 90", 0, 1, 0, 0, {0, 1, 0, 0}},
      {"turn 180", 0, 2, 0, 0, {0, 0, 0, 1}},
      {"turn 270", 0, 3, 0, 0, {0, 0, 1, 0}},
      {"flip horizontal", 0, 0, 1, 0, {0, 1, 0, 0}},
      {"flip vertical", 0, 0, 0, 1, {0, 0, 1, 0}},
      {"both flips", 0, 0, 1, 1, {0, 0, 0, 1}},
      {"turn 90 then flip horizontal", 0, 1, 1, 0, {1, 0, 0, 0}},
      {"invert, turn 270, flip vertical", 1, 3, 0, 1, {0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaskSettings& settings = *GetMaskSettings();
    settings.invert = c.invert;
    settings.turn = c.turn;
    settings.flipHorizontal = c.flipH;
    settings.flipVertical = c.flipV;
    // Each case prepares the mask again, so the settings just written are the ones applied.
    Prepare(1);
    ASSERT_NE(PreparedMask(), nullptr);
    // A fresh picture is needed for each case because RenderMask draws into the image it is given.
    DibImagePtr image = Filled(40, 40, kPicture);
    RenderMask(image.get(), kBackground);
    EXPECT_EQ(VisibleQuadrants(image.get()), c.visible);
    EXPECT_TRUE(styles_test::AllOpaque(image.get()));
  }
}

// With the default settings the 8 x 8 mask is stretched to 60 x 20, so its white quadrant covers x
// < 30 and y < 10; the probes fall on either side of those bounds.
TEST_F(MaskRenderTest, StretchCoversThePictureWhateverItsProportions) {
  Prepare(1);
  DibImagePtr image = Filled(60, 20, kPicture);
  RenderMask(image.get(), kBackground);
  EXPECT_EQ(PixelAt(image.get(), 10, 3), kPicture);
  EXPECT_EQ(PixelAt(image.get(), 50, 3), kBackgroundPixel);
  EXPECT_EQ(PixelAt(image.get(), 10, 17), kBackgroundPixel);
}

TEST_F(MaskRenderTest, FitCentresTheMaskAndShowsOnlyTheBackgroundBesideIt) {
  // A fill of 0 fits the mask instead of stretching it. The all-white square then becomes 100 x
  // 100 in a 200 x 100 picture and is centred at 50 .. 149, with background on both sides.
  GetMaskSettings()->fill = 0;
  Prepare(2);
  struct Case {
    int w, h;
    int insideFirst, insideLast;  // the mask's span along the longer side
  };
  for (const Case& c : {Case{200, 100, 50, 149}, Case{100, 200, 50, 149}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    DibImagePtr image = Filled(c.w, c.h, kPicture);
    RenderMask(image.get(), kBackground);
    const bool across = c.w > c.h;
    auto at = [&](int along) {
      return across ? PixelAt(image.get(), along, c.h / 2) : PixelAt(image.get(), c.w / 2, along);
    };
    EXPECT_EQ(at(0), kBackgroundPixel);
    EXPECT_EQ(at(c.insideFirst - 1), kBackgroundPixel);
    EXPECT_EQ(at(c.insideFirst), kPicture);
    EXPECT_EQ(at(c.insideLast), kPicture);
    EXPECT_EQ(at(c.insideLast + 1), kBackgroundPixel);
    EXPECT_TRUE(styles_test::AllOpaque(image.get()));
  }
}

TEST_F(MaskRenderTest, NoMaskLeavesThePictureUntouchedAndNotComposited) {
  struct Case {
    const char* name;
    int32_t index;
    bool prepare;
  };
  const Case cases[] = {
      {"mask index 0", 0, true},
      {"index past the list", 7, true},
      {"selected but never prepared", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a mask prepared by an earlier case would still be in place.
    FreePreparedMask();
    *GetMaskIndex() = c.index;
    if (c.prepare) PrepareMask();
    // The zero alpha matters: compositing makes every pixel opaque, so getting back exactly this
    // value shows that RenderMask did not composite the image at all.
    DibImagePtr image = Filled(20, 20, 0x00123456);
    RenderMask(image.get(), kBackground);
    EXPECT_EQ(PixelAt(image.get(), 10, 10), 0x00123456u);
  }
}

// The mask is made on the first look, which may come from several batch workers at once;
// it is made once, with the settings of the moment it was prepared.
TEST_F(MaskRenderTest, APreparedMaskFirstLookedAtFromSeveralThreadsIsMadeOnce) {
  GetMaskSettings()->turn = 2;
  // The mask is prepared with a half turn, and the turn is then reset, to show that the setting is
  // read at preparation time.
  Prepare(1);
  GetMaskSettings()->turn = 0;  // a later change waits for the next preparation
  constexpr int kThreads = 4;
  std::array<const DibImage*, kThreads> seen{};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { seen[i] = PreparedMask(); });
  for (std::thread& thread : threads) thread.join();
  ASSERT_NE(seen[0], nullptr);
  // Every thread getting the same pointer shows that the mask was made only once.
  for (const DibImage* mask : seen) EXPECT_EQ(mask, seen[0]);
  DibImagePtr image = Filled(40, 40, kPicture);
  RenderMask(image.get(), kBackground);
  EXPECT_EQ(VisibleQuadrants(image.get()), (std::array<int, 4>{0, 0, 0, 1}));  // turned 180
}

TEST_F(MaskRenderTest, AMaskFileThatIsGoneLeavesNoPreparedMask) {
  // The file is deleted after the list has been loaded, so the entry remains but preparing it
  // finds no picture.
  ASSERT_EQ(std::remove(GetMaskList()[1].path.c_str()), 0);
  Prepare(1);
  EXPECT_EQ(PreparedMask(), nullptr);
}

}  // namespace
}  // namespace velmora::imaging
