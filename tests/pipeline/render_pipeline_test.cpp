// The render pipeline on real files, through the shipped raster services, format
// libraries and styles.
#include "app/render_pipeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "app/message_box.h"
#include "app/reduced_source_cache.h"
#include "app/source_crop.h"
#include "app/source_resize.h"
#include "imaging/crop.h"
#include "imaging/crop_preview.h"
#include "imaging/fit.h"
#include "imaging/quarter_turns.h"
#include "imaging/styles/mask_render.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_render.h"
#include "imaging/styles/style_settings.h"
#include "tests/pipeline/staged_install.h"

namespace velmora::app {
namespace {

using testing::OpenLikeTheMainWindow;
using testing::Picture;
using testing::PixelAt;
using testing::StagedInstall;

// Colours of the four fixture quarters, built with MakePixel so they compare directly with PixelAt
// results.
const uint32_t kRed = MakePixel(255, 0, 0), kGreen = MakePixel(0, 255, 0),
               kBlue = MakePixel(0, 0, 255), kWhite = MakePixel(255, 255, 255);

// SetUp stops a test early if the raster services or the style templates did not load, since every
// test here goes through them.
class PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(host::Raster(), nullptr) << "the staged raster services did not load";
    ASSERT_FALSE(imaging::GetStyleList().empty()) << "no staged style templates";
  }
  // Returns the path of a quarters PNG of the given size in the staged folder. The file is written
  // only when it is not there yet, so tests asking for the same size share one file for the whole
  // run.
  std::string Fixture(int32_t width, int32_t height) {
    const std::string path = (StagedInstall::Folder() / ("quarters-" + std::to_string(width) + "x" +
                                                         std::to_string(height) + ".png"))
                                 .string();
    if (!std::filesystem::exists(path)) {
      EXPECT_TRUE(testing::WriteQuarters(path, width, height));
    }
    return path;
  }
  // Reads only the header of a written file. A nonzero result fails the test, and the zeroed info
  // is returned.
  static ImageInfo InfoOf(const std::string& path) {
    ImageInfo info{};
    EXPECT_EQ(host::GetImageInfo(path, &info), 0) << path;
    return info;
  }
};

// Each case sets style kind, lock mode, turns and manual crop on a freshly opened source and
// checks the size ResizeSource fits into the box. With width binding, 1000 x 500 in a 200 box
// gives 200 x 100; with height binding it gives 400 x 200 for styles but still 200 x 100 for
// masks. Turned once, 400 x 300 is 300 x 400 and fits 200 x 100 as 75 x 100. The right half, 200 x
// 300, fits 100 x 100 as 66 x 100, with the width truncated from 66.7.
TEST_F(PipelineTest, FittedSizes) {
  const struct {
    const char* name;
    int32_t width, height, turns, kind, mode, boxWidth, boxHeight;
    imaging::CropRect crop;
    int32_t resultWidth, resultHeight;
  } cases[] = {
      {"enlarges", 100, 50, 0, imaging::kStyleKindStyles, kBindBoth, 300, 300, {}, 300, 150},
      {"styles, width binds",
       1000,
       500,
       0,
       imaging::kStyleKindStyles,
       kBindWidth,
       200,
       200,
       {},
       200,
       100},
      {"styles, height binds",
       1000,
       500,
       0,
       imaging::kStyleKindStyles,
       kBindHeight,
       200,
       200,
       {},
       400,
       200},
      {"masks, width binds",
       1000,
       500,
       0,
       imaging::kStyleKindMasks,
       kBindWidth,
       200,
       200,
       {},
       200,
       100},
      {"masks, height binds",
       1000,
       500,
       0,
       imaging::kStyleKindMasks,
       kBindHeight,
       200,
       200,
       {},
       200,
       100},
      {"quarter turn swaps the box",
       400,
       300,
       1,
       imaging::kStyleKindStyles,
       kBindBoth,
       200,
       100,
       {},
       75,
       100},
      {"three turns", 400, 300, 3, imaging::kStyleKindStyles, kBindBoth, 200, 100, {}, 75, 100},
      {"right half cropped",
       400,
       300,
       0,
       imaging::kStyleKindStyles,
       kBindBoth,
       100,
       100,
       {0.5f, 0.0f, 1.0f, 1.0f},
       66,
       100},
  };
  // OpenLikeTheMainWindow resets the job and style settings, so each case starts from defaults
  // before applying its own.
  for (const auto& c : cases) {
    ImageSource* source = OpenLikeTheMainWindow(Fixture(c.width, c.height));
    imaging::SetStyleKind(c.kind);
    SetSizeLockMode(c.mode);
    SetQuarterTurns(*source, c.turns);
    source->manualRect = c.crop;
    const Picture result(ResizeSource(*source, c.boxWidth, c.boxHeight));
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(Width(result.get()), c.resultWidth) << c.name;
    EXPECT_EQ(Height(result.get()), c.resultHeight) << c.name;
    // ResizeSource must read the crop without writing anything back into it.
    EXPECT_EQ(source->manualRect, c.crop) << c.name << ": the crop is left as it was";
  }
}

TEST_F(PipelineTest, StrongCropReductionReadsAReducedPicture) {
  // A JPEG cropped and reduced four times or more is read at a reduced scale: same
  // size as the full-size crop gives, and the same picture within JPEG noise.
  const std::string jpeg = (StagedInstall::Folder() / "quarters.jpg").string();
  {
    // The block frees the decoded PNG as soon as the JPEG copy is written.
    int32_t err = 0;
    const Picture png(host::ReadImage(Fixture(1600, 1200), nullptr, &err));
    ASSERT_TRUE(png);
    ASSERT_EQ(host::WriteImage(jpeg, png.get()), 0);
  }
  const struct {
    imaging::CropRect crop;
    int32_t turns;
  } cases[] = {{{0.1f, 0.1f, 0.9f, 0.9f}, 0}, {{0.0f, 0.3f, 0.5f, 1.0f}, 1}};
  for (const auto& c : cases) {
    ImageSource* source = OpenLikeTheMainWindow(jpeg);
    SetQuarterTurns(*source, c.turns);
    source->manualRect = c.crop;
    const Picture reduced(ResizeSource(*source, 100, 100));
    // The expected picture is the full-size crop fitted and resampled to the same box, so only the
    // scale of the read differs between the two.
    const Picture full(LoadSourceFullSize(*source));
    ASSERT_TRUE(reduced && full);
    const Picture expected(imaging::FitAndResample(*host::Raster(), full.get(), 100, 100, true));
    ASSERT_EQ(Width(reduced.get()), Width(expected.get()));
    ASSERT_EQ(Height(reduced.get()), Height(expected.get()));
    int64_t difference = 0;
    // Sums absolute differences over the three low bytes of every pixel; the shift loop never
    // looks at the top byte.
    const int64_t count = int64_t{Width(expected.get())} * Height(expected.get());
    for (int64_t i = 0; i < count; ++i) {
      for (int shift = 0; shift < 24; shift += 8) {
        difference += std::abs(int((Pixels(reduced.get())[i] >> shift) & 0xFF) -
                               int((Pixels(expected.get())[i] >> shift) & 0xFF));
      }
    }
    // The integer mean over all 3 * count channel values must stay below 3.
    EXPECT_LT(difference / (3 * count), 3) << "mean difference per channel";
  }
}

// Rendering reads the crop rectangles but never moves them: a turned picture's
// rectangles used to be turned back and forth in place, losing a pixel each time.
TEST_F(PipelineTest, RenderingLeavesTheCropRectanglesAlone) {
  ImageSource* source = OpenLikeTheMainWindow(Fixture(240, 180));
  // With the smart crop selected, both rectangles are in use. Each is recorded after a turn and
  // must be unchanged after three renders of each kind.
  GetSourceList()->SetCropSelector(kCropSmart);
  // Right turns accumulate on the same source, one more each round. manualRect is reset after each
  // turn, before the rectangles are recorded.
  for (int32_t turns = 1; turns <= 3; ++turns) {
    GetSourceList()->TurnSelectedRight();
    source->manualRect = {0.1f, 0.2f, 0.7f, 0.9f};
    const imaging::CropRect smart = source->smartRect, manual = source->manualRect;
    for (int32_t render = 0; render < 3; ++render) {
      const Picture resized(ResizeSource(*source, 200, 150));
      const Picture full(LoadSourceFullSize(*source));
      ASSERT_TRUE(resized && full);
    }
    // Rectangles are compared exactly, float for float.
    EXPECT_EQ(source->smartRect, smart) << turns << " turns";
    EXPECT_EQ(source->manualRect, manual) << turns << " turns";
  }
}

// The resize step keeps its last picture: the same job renders again without reading
// the file, and a changed file, box or turn reads it anew, with the same bytes as
// without the kept picture.
TEST_F(PipelineTest, KeptReducedPictureFollowsTheFile) {
  // The test uses a file of its own because it rewrites it and changes its time.
  const std::string path = (StagedInstall::Folder() / "kept.png").string();
  ASSERT_TRUE(testing::WriteQuarters(path, 400, 300));
  ImageSource* source = OpenLikeTheMainWindow(path);
  // Drops any picture kept from earlier tests, so the first render here is a miss.
  ForgetReducedSource();
  const Picture first(ResizeSource(*source, 200, 150));
  // The miss count after the first render is the baseline. The repeat at the same box must not add
  // to it, and its bytes must equal the first's.
  const int64_t misses = ReducedSourceMisses();
  const Picture again(ResizeSource(*source, 200, 150));
  EXPECT_EQ(ReducedSourceMisses(), misses);
  ASSERT_TRUE(first && again);
  // Four bytes per pixel, compared over the whole picture.
  EXPECT_EQ(0, std::memcmp(Pixels(first.get()), Pixels(again.get()),
                           size_t(Width(first.get())) * Height(first.get()) * 4));

  // A different box reads the file again, which is exactly one more miss.
  const Picture smaller(ResizeSource(*source, 100, 75));
  EXPECT_EQ(ReducedSourceMisses(), misses + 1);
  ASSERT_TRUE(smaller);
  EXPECT_EQ(Width(smaller.get()), 100);

  // The same name with other content: a new size and a later modification time.
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) - std::chrono::seconds(10));
  // The time was pushed back ten seconds before the rewrite, so the rewritten file's time differs
  // from the recorded one even where file times are coarse.
  ASSERT_TRUE(testing::WriteQuarters(path, 300, 300));
  // RefreshPictureSize picks up the new size, and the square picture then fits the 100 x 75 box as
  // 75 x 75.
  RefreshPictureSize(*source);
  const Picture changed(ResizeSource(*source, 100, 75));
  ASSERT_TRUE(changed);
  EXPECT_EQ(Width(changed.get()), 75);
  EXPECT_EQ(Height(changed.get()), 75);

  // Told not to keep (the command line), every render reads the file, to the same bytes.
  SetKeepingReducedSources(false);
  // With keeping off, each of the two renders counts as a miss from here. Keeping is switched back
  // on before any assertion, so a failure cannot leave it off for later tests.
  const int64_t before = ReducedSourceMisses();
  const Picture unkept(ResizeSource(*source, 100, 75));
  const Picture unkeptAgain(ResizeSource(*source, 100, 75));
  SetKeepingReducedSources(true);
  EXPECT_EQ(ReducedSourceMisses(), before + 2);
  ASSERT_TRUE(unkept && unkeptAgain);
  // The unkept render must match the one made with keeping on, byte for byte.
  EXPECT_EQ(0, std::memcmp(Pixels(changed.get()), Pixels(unkeptAgain.get()),
                           size_t(Width(changed.get())) * Height(changed.get()) * 4));
}

// A box of zero width and a style index naming no loaded style both make ResizeSource return null,
// while the full-size load, which uses no style, still works.
TEST_F(PipelineTest, ResizeFailures) {
  ImageSource* source = OpenLikeTheMainWindow(Fixture(100, 50));
  EXPECT_EQ(Picture(ResizeSource(*source, 0, 100)), nullptr);  // below one pixel
  imaging::GetStyleSelection()->styleIndex = 99;               // names no loaded style
  EXPECT_EQ(Picture(ResizeSource(*source, 100, 100)), nullptr);
  EXPECT_TRUE(Picture(LoadSourceFullSize(*source))) << "the full-size load needs no style";

  // A path that does not exist still yields a source; the failure shows only when the file is
  // read, and both loads then return null.
  ImageSource* missing = OpenLikeTheMainWindow((StagedInstall::Folder() / "gone.png").string());
  EXPECT_EQ(Picture(ResizeSource(*missing, 100, 100)), nullptr);
  EXPECT_EQ(Picture(LoadSourceFullSize(*missing)), nullptr);
}

TEST_F(PipelineTest, FullSizeCropsBottomUpRowsAndTurns) {
  // Quarters: red top-left, green top-right, blue bottom-left, white bottom-right.
  const struct {
    const char* name;
    int32_t turns;
    imaging::CropRect crop;  // as displayed, after the turns
    int32_t width, height;
    uint32_t topLeft, bottomRight;
  } cases[] = {
      {"whole", 0, {}, 40, 20, kRed, kWhite},
      {"top half", 0, {0.0f, 0.0f, 1.0f, 0.5f}, 40, 10, kRed, kGreen},
      {"bottom-left quarter", 0, {0.0f, 0.5f, 0.5f, 1.0f}, 20, 10, kBlue, kBlue},
      {"turned right", 1, {}, 20, 40, kBlue, kGreen},
      {"turned right, top half", 1, {0.0f, 0.0f, 1.0f, 0.5f}, 20, 20, kBlue, kRed},
      {"half turn", 2, {}, 40, 20, kWhite, kRed},
  };
  for (const auto& c : cases) {
    ImageSource* source = OpenLikeTheMainWindow(Fixture(40, 20));
    // Turns and crop are applied to a 40 x 20 fixture, with the crop given in displayed
    // coordinates.
    RefreshPictureSize(*source);
    SetQuarterTurns(*source, c.turns);
    source->manualRect = c.crop;
    // The full-size load uses no box, so the sizes are the cropped, turned pixel counts.
    const Picture result(LoadSourceFullSize(*source));
    ASSERT_TRUE(result) << c.name;
    ASSERT_EQ(Width(result.get()), c.width) << c.name;
    ASSERT_EQ(Height(result.get()), c.height) << c.name;
    // Turned right, the picture's top row is the old left column read upwards, so it starts with
    // blue. The top half of that turned picture is 20 x 20, and its bottom-right pixel comes from
    // the old top row, column 19, which is red.
    EXPECT_EQ(PixelAt(result.get(), 0, 0), c.topLeft) << c.name;
    EXPECT_EQ(PixelAt(result.get(), c.width - 1, c.height - 1), c.bottomRight) << c.name;
  }
}

TEST_F(PipelineTest, CropTopDownMirrorsTheRows) {
  const Picture picture(host::Raster()->CreateImage32(4, 4, nullptr));
  // The buffer is filled in storage order, which is bottom-up, so storage index i holds red value
  // i.
  for (int32_t i = 0; i < 16; ++i) Pixels(picture.get())[i] = MakePixel(i, 0, 0);  // bottom-up
  // Top-down (1, 0)-(3, 2): storage rows 2 and 3, columns 1 and 2; corners in any order.
  for (const auto& corners : {std::array{1, 0, 3, 2}, std::array{3, 2, 1, 0}}) {
    // Top-down rows 0 and 1 are storage rows 3 and 2. The crop's top-left is therefore storage
    // index 3 * 4 + 1 = 13, and its bottom-right is 2 * 4 + 2 = 10.
    const Picture crop(imaging::CropTopDown(*host::Raster(), picture.get(), corners[0], corners[1],
                                            corners[2], corners[3]));
    ASSERT_TRUE(crop);
    ASSERT_EQ(Width(crop.get()), 2);
    ASSERT_EQ(Height(crop.get()), 2);
    EXPECT_EQ(PixelAt(crop.get(), 0, 0), MakePixel(13, 0, 0));
    EXPECT_EQ(PixelAt(crop.get(), 1, 1), MakePixel(10, 0, 0));
  }
}

// The expected sizes show a preview 100 wide. A manual crop keeps its own proportions, so the 20 x
// 10 red quarter gives 100 x 50; a smart crop takes 4:3 and gives 100 x 75. A rectangle one source
// pixel wide (0.025 of 40) or with no height gives no picture.
TEST_F(PipelineTest, CropPreviewPictures) {
  int32_t err = 0;
  const Picture picture(host::ReadImage(Fixture(40, 20), nullptr, &err));
  ASSERT_TRUE(picture);
  const struct {
    const char* name;
    imaging::CropRect rect;
    int32_t selector;
    int32_t width, height;  // 0: nothing shown
  } cases[] = {
      {"whole picture, manual", {}, 0, 100, 50},
      {"red quarter, manual: own proportions", {0.0f, 0.0f, 0.5f, 0.5f}, 0, 100, 50},
      {"red quarter, smart: target proportions", {0.0f, 0.0f, 0.5f, 0.5f}, 1, 100, 75},
      {"reversed rectangle is ordered", {0.5f, 0.5f, 0.0f, 0.0f}, 1, 100, 75},
      {"one pixel wide shows nothing", {0.0f, 0.0f, 0.025f, 1.0f}, 0, 0, 0},
      {"no height shows nothing", {0.0f, 0.5f, 1.0f, 0.5f}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    // Both values of the last request field must give the same sizes.
    for (const bool quality : {false, true}) {
      const imaging::CropPreviewRequest request{320, 240, 100, 100, c.selector, quality};
      const Picture preview(
          imaging::RenderCropPreview(*host::Raster(), picture.get(), c.rect, request));
      if (c.width == 0) {
        EXPECT_FALSE(preview) << c.name;
        continue;
      }
      ASSERT_TRUE(preview) << c.name;
      EXPECT_EQ(Width(preview.get()), c.width) << c.name;
      EXPECT_EQ(Height(preview.get()), c.height) << c.name;
      // Only the rectangles with an edge at 0.5 are the red quarter, so for them the centre of the
      // preview must be red.
      if (c.rect.right == 0.5f || c.rect.left == 0.5f) {
        EXPECT_EQ(PixelAt(preview.get(), c.width / 2, c.height / 2), kRed) << c.name;
      }
    }
  }
}

TEST_F(PipelineTest, QuarterTurnsOfPixels) {
  // 3 x 2, top row a b c, bottom row d e f.
  const uint32_t a = MakePixel(1, 0, 0), b = MakePixel(2, 0, 0), c = MakePixel(3, 0, 0),
                 d = MakePixel(4, 0, 0), e = MakePixel(5, 0, 0), f = MakePixel(6, 0, 0);
  const struct {
    int32_t turns, width, height;
    std::vector<uint32_t> topDown;
  } cases[] = {
      {0, 3, 2, {a, b, c, d, e, f}},
      {1, 2, 3, {d, a, e, b, f, c}},  // top row: the old left column read upwards
      {2, 3, 2, {f, e, d, c, b, a}},
      {3, 2, 3, {c, f, b, e, a, d}},
      {4, 3, 2, {a, b, c, d, e, f}},  // not a quarter-turn count: unchanged
  };
  for (const auto& t : cases) {
    // Rows are given bottom-up, so storage starts with the bottom row d e f.
    const uint32_t bottomUp[] = {d, e, f, a, b, c};
    const Picture picture(host::Raster()->CreateImage32(3, 2, bottomUp));
    // The turn changes the picture in place; odd counts swap width and height.
    imaging::ApplyQuarterTurns(*host::Raster(), picture.get(), t.turns);
    ASSERT_EQ(Width(picture.get()), t.width);
    ASSERT_EQ(Height(picture.get()), t.height);
    for (int32_t y = 0; y < t.height; ++y) {
      for (int32_t x = 0; x < t.width; ++x) {
        EXPECT_EQ(PixelAt(picture.get(), x, y), t.topDown[size_t(y * t.width + x)])
            << t.turns << " turns at " << x << "," << y;
      }
    }
  }
}

TEST_F(PipelineTest, FramedResultHasTheTargetSize) {
  // The frame a shadow adds is taken off the box first, so a picture that fills the
  // box comes out at exactly the target size, with every style and effect.
  const int32_t effects[] = {imaging::kEffectOriginal, imaging::kEffectSoftBorderOnly,
                             imaging::kEffectBevelOnly, imaging::kEffectShadowOnly,
                             imaging::kEffectBevelAndShadow};
  const std::string output = (StagedInstall::Folder() / "framed.png").string();
  for (const int32_t effect : effects) {
    for (int32_t style = 0; style < int32_t(imaging::GetStyleList().size()); ++style) {
      imaging::GetStyleSelection()->styleIndex = style;
      imaging::GetStyleSelection()->effectFlags = effect;
      // The frame depends on the selected style and effect, and it must be nonzero exactly when
      // the shadow flag is set.
      const int32_t frameWidth = imaging::StyleFrameWidth();
      const int32_t frameHeight = imaging::StyleFrameHeight();
      EXPECT_EQ(frameWidth > 0 && frameHeight > 0, (effect & imaging::kEffectShadow) != 0)
          << style << "/" << effect;
      // The fixture is the box less the frame, so the picture fills the inside and the written
      // file must be exactly 320 x 240.
      const std::string input = Fixture(320 - frameWidth, 240 - frameHeight);
      // Opening resets the style settings, so the index and flags are set again after it.
      OpenLikeTheMainWindow(input);
      imaging::GetStyleSelection()->styleIndex = style;
      imaging::GetStyleSelection()->effectFlags = effect;
      ASSERT_EQ(RenderAndWrite(input, output), RenderStatus::kDone);
      const ImageInfo info = InfoOf(output);
      EXPECT_EQ(info.width, 320) << style << "/" << effect;
      EXPECT_EQ(info.height, 240) << style << "/" << effect;
    }
  }
}

TEST_F(PipelineTest, SmartCroppingGivesExactlyTheTargetSize) {
  // Truncated crop edges used to lose a pixel in the fit (800 x 600 into 500 x 100 gave
  // 500 x 99), and a crop of the target's proportions fitted into the box less the
  // shadow frame left the framed result short on one side (320 x 240 gave 316 x 240).
  enum Look { kPlain, kDefaultStyle, kMask };
  const struct {
    Look look;
    int32_t targetWidth, targetHeight, turns, lockMode, resampler;
  } cases[] = {
      {kPlain, 500, 100, 0, kBindBoth, kResamplerArea},
      {kPlain, 300, 100, 0, kBindBoth, kResamplerArea},
      {kPlain, 100, 500, 0, kBindBoth, kResamplerArea},
      {kPlain, 333, 77, 0, kBindBoth, kResamplerArea},
      {kPlain, 320, 240, 0, kBindBoth, kResamplerArea},
      {kDefaultStyle, 320, 240, 0, kBindBoth, kResamplerArea},
      {kDefaultStyle, 500, 100, 0, kBindBoth, kResamplerArea},
      {kDefaultStyle, 333, 77, 1, kBindBoth, kResamplerArea},
      {kDefaultStyle, 500, 100, 0, kBindWidth, kResamplerArea},
      {kDefaultStyle, 100, 500, 0, kBindHeight, kResamplerLanczos3},
      {kPlain, 333, 77, 3, kBindBoth, kResamplerLanczos3},
      {kMask, 333, 77, 0, kBindBoth, kResamplerArea},
  };
  const std::string input = Fixture(800, 600);
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.targetWidth) + "x" + std::to_string(c.targetHeight) +
                             " look " + std::to_string(c.look) + " turns " +
                             std::to_string(c.turns) + " lock " + std::to_string(c.lockMode) +
                             " resampler " + std::to_string(c.resampler);
    ImageSource* source = OpenLikeTheMainWindow(input);
    GetSourceList()->SetCurrentIndex(0);
    GetTargetSize()->width = c.targetWidth;
    GetTargetSize()->height = c.targetHeight;
    SetSizeLockMode(c.lockMode);
    *GetResampler() = c.resampler;
    // kPlain clears to style 0 with no effect, kDefaultStyle keeps the defaults left by opening,
    // and kMask switches to masks and prepares mask 3.
    if (c.look == kPlain) {
      imaging::GetStyleSelection()->styleIndex = 0;
      imaging::GetStyleSelection()->effectFlags = imaging::kEffectOriginal;
    } else if (c.look == kMask) {
      imaging::SetStyleKind(imaging::kStyleKindMasks);
      *imaging::GetMaskIndex() = 3;
      imaging::PrepareMask();
    }
    GetSourceList()->SetCropSelector(kCropSmart);
    // The smart crop is computed before any turn; the turns then go through the source list, as
    // the window's turn command does.
    ComputeSmartCrop(*source);
    for (int32_t turn = 0; turn < c.turns; ++turn) GetSourceList()->TurnSelectedRight();

    // The crop has the proportions of the area inside the frame, give or take the
    // pixels that the halving and the truncated edges lose (at most three).
    const int32_t frameWidth = c.look == kMask ? 0 : imaging::StyleFrameWidth();
    const int32_t frameHeight = c.look == kMask ? 0 : imaging::StyleFrameHeight();
    // Only the default style adds a frame here: plain has no effect, and masks count as frameless.
    EXPECT_EQ(frameWidth > 0, c.look == kDefaultStyle) << name;
    // The smart rectangle in displayed pixels, after the turns.
    const imaging::PixelRect crop =
        imaging::ToPixelRect(source->smartRect, DisplayedWidth(*source), DisplayedHeight(*source));
    const int64_t cropWidth = crop.x1 - crop.x0, cropHeight = crop.y1 - crop.y0;
    const int64_t areaWidth = c.targetWidth - frameWidth, areaHeight = c.targetHeight - frameHeight;
    // Compares proportions by cross-multiplying. For 500 x 100 with no frame, an 800 x 160 crop
    // gives 800 * 100 - 160 * 500 = 0. The slack is three pixels times the longer side of the
    // area.
    EXPECT_LE(std::abs(cropWidth * areaHeight - cropHeight * areaWidth),
              3 * std::max(areaWidth, areaHeight))
        << name << ": crop " << cropWidth << " x " << cropHeight;

    RenderStatus status;
    // RenderJob renders the current source at the target size and reports a status. The result's
    // width and height must match the target exactly.
    const Picture result(RenderJob(input, &status));
    ASSERT_EQ(status, RenderStatus::kDone) << name;
    EXPECT_EQ(Width(result.get()), c.targetWidth) << name;
    EXPECT_EQ(Height(result.get()), c.targetHeight) << name;
  }
}

TEST_F(PipelineTest, FailuresAreReported) {
  std::vector<std::string> messages;
  // The hook collects each message as caption, text and an error marker instead of showing a box,
  // so the test can count them.
  SetMessageBoxHook([&](const std::string& caption, const std::string& text, MessageIcon icon) {
    messages.push_back(caption + ": " + text + (icon == MessageIcon::kError ? " (error)" : ""));
  });
  const std::string input = Fixture(100, 50);
  const std::filesystem::path folder = StagedInstall::Folder();

  OpenLikeTheMainWindow((folder / "gone.png").string());
  // A missing file fails in the resize step and shows one error message with the reason.
  EXPECT_EQ(RenderAndWrite((folder / "gone.png").string(), (folder / "out.png").string()),
            RenderStatus::kCannotGenerate);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Velmora FREE: Can't generate image!\nno such file (error)");

  OpenLikeTheMainWindow(input);
  // An unknown extension and a missing folder both fail the write without a message. An empty
  // input path or an empty source list give kNothingToRender, also without a message.
  EXPECT_EQ(RenderAndWrite(input, (folder / "out.unknown-format").string()),
            RenderStatus::kWriteFailed);
  EXPECT_EQ(RenderAndWrite(input, (folder / "no-such-folder" / "out.png").string()),
            RenderStatus::kWriteFailed);
  EXPECT_EQ(RenderAndWrite("", (folder / "out.png").string()), RenderStatus::kNothingToRender);
  GetSourceList()->Clear();
  EXPECT_EQ(RenderAndWrite(input, (folder / "out.png").string()), RenderStatus::kNothingToRender);
  EXPECT_EQ(messages.size(), 1u) << "only the resize failure shows a message";
  // The lambda holds messages by reference, so the hook is cleared before the vector goes out of
  // scope.
  SetMessageBoxHook(nullptr);
}

TEST_F(PipelineTest, ResizeSwitchOffKeepsTheScale) {
  const std::string input = Fixture(90, 60);
  ImageSource* source = OpenLikeTheMainWindow(input);
  *GetResizeEnabled() = 0;
  // One quarter turn swaps the sides, so the 90 x 60 picture is 60 wide and 90 tall before the
  // frame.
  SetQuarterTurns(*source, 1);
  RenderStatus status;
  const Picture result(RenderJob(input, &status));
  ASSERT_EQ(status, RenderStatus::kDone);
  ASSERT_TRUE(result);
  // Turned, not scaled; the default style adds its shadow frame around it.
  EXPECT_EQ(Width(result.get()), 60 + imaging::StyleFrameWidth());
  EXPECT_EQ(Height(result.get()), 90 + imaging::StyleFrameHeight());
}

}  // namespace
}  // namespace velmora::app

// StagedInstall is registered as a global environment, so start-up runs once before every test and
// its folder is removed after all of them. gtest takes ownership of the object.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
