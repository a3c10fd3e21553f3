// velmora-cli render end to end: the staged program renders a committed picture with
// each style effect and each mask option, and the result is compared pixel by pixel
// with a committed expected picture. Set VELMORA_UPDATE_EXPECTED=1 to rewrite the
// expected pictures after a deliberate change (and look at them before committing).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "tests/pipeline/cli_run.h"
#include "tests/pipeline/staged_install.h"

namespace velmora {
namespace {

using testing::CliRun;
using testing::Picture;
using testing::PixelAt;
using testing::Quoted;
using testing::RunCli;
using testing::StagedInstall;

const std::filesystem::path kFixtures = VELMORA_SOURCE_DIR "/tests/pipeline/fixtures";
const std::filesystem::path kExpected = VELMORA_SOURCE_DIR "/tests/pipeline/expected";

CliRun RunRender(const std::string& arguments) { return RunCli("render " + arguments); }

Picture Read(const std::filesystem::path& path) {
  int32_t err = 0;
  return Picture(host::ReadImage(path.string(), nullptr, &err));
}

// Renders the landscape with `options` into name.png and compares it with the
// expected picture of that name.
void ExpectRendersAsExpected(const std::string& name, const std::string& options) {
  const std::filesystem::path output = StagedInstall::Folder() / (name + ".png");
  const CliRun run =
      RunRender(Quoted(kFixtures / "landscape.png") + " -o " + Quoted(output) + " " + options);
  ASSERT_EQ(run.status, 0) << name << ": " << run.output;
  const std::filesystem::path expected = kExpected / (name + ".png");
  if (std::getenv("VELMORA_UPDATE_EXPECTED") != nullptr) {
    std::filesystem::copy_file(output, expected, std::filesystem::copy_options::overwrite_existing);
  }
  const Picture actual = Read(output), wanted = Read(expected);
  ASSERT_TRUE(actual) << name;
  ASSERT_TRUE(wanted) << name << ": no expected picture " << expected;
  ASSERT_EQ(Width(actual.get()), Width(wanted.get())) << name;
  ASSERT_EQ(Height(actual.get()), Height(wanted.get())) << name;
  const int64_t count = int64_t{Width(actual.get())} * Height(actual.get());
  int64_t differing = 0;
  for (int64_t i = 0; i < count; ++i) {
    differing += Pixels(actual.get())[i] != Pixels(wanted.get())[i];
  }
  EXPECT_EQ(differing, 0) << name << ": pixels differ from " << expected;
}

class CliRenderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(host::Raster(), nullptr); }
};

TEST_F(CliRenderTest, DefaultJob) {
  // Style 2 with bevel and shadow, 320 x 240: the picture is enlarged into the box less
  // the shadow frame.
  ExpectRendersAsExpected("default", "");
}

TEST_F(CliRenderTest, EachStyleEffect) {
  const char* const effects[] = {"original", "soft-border", "bevel", "shadow", "bevel-shadow"};
  for (const char* effect : effects) {
    for (const char* style : {"1", "3"}) {
      ExpectRendersAsExpected(
          std::string("style") + style + "-" + effect,
          std::string("--size 200x150 --style ") + style + " --effect " + effect);
    }
  }
}

TEST_F(CliRenderTest, EachMaskOption) {
  const struct {
    const char* name;
    const char* options;
  } cases[] = {
      {"mask-stretch", "--mask 3"},
      {"mask-fit", "--mask 3 --mask-fit"},
      {"mask-invert", "--mask 3 --mask-invert"},
      {"mask-flip-h", "--mask 7 --mask-flip-h"},
      {"mask-flip-v", "--mask 7 --mask-flip-v"},
      {"mask-flip-both", "--mask 7 --mask-flip-h --mask-flip-v"},
      {"mask-turn", "--mask 7 --mask-turn 1 --mask-fit"},
      {"mask-background", "--mask 3 --background 204080"},
      {"mask-none", "--mask 0"},
  };
  for (const auto& c : cases) {
    ExpectRendersAsExpected(c.name, std::string("--size 200x150 --styles-kind masks ") + c.options);
  }
}

TEST_F(CliRenderTest, CropTurnSharpenAndSize) {
  const struct {
    const char* name;
    const char* options;
  } cases[] = {
      {"smart-crop-turned", "--size 160x160 --smart-crop --turn 1"},
      {"manual-crop-sharpened", "--size 200x150 --crop 0.5,0.25,1,1 --sharpen"},
      {"full-size-turned-twice", "--no-resize --turn 2 --effect original --style 0"},
      {"width-bound", "--size 100x40 --bind width --sharpen=1"},
  };
  for (const auto& c : cases) ExpectRendersAsExpected(c.name, c.options);
}

TEST_F(CliRenderTest, FailuresExitNonZero) {
  const std::filesystem::path folder = StagedInstall::Folder();
  const std::string input = Quoted(kFixtures / "landscape.png");

  const CliRun missing =
      RunRender(Quoted(folder / "missing.png") + " -o " + Quoted(folder / "out.png"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("Velmora FREE: Can't generate image!"), std::string::npos)
      << missing.output;

  const CliRun unwritable = RunRender(input + " -o " + Quoted(folder / "out.nowriter"));
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.output.find("cannot write"), std::string::npos) << unwritable.output;

  EXPECT_EQ(RunRender(input + " -o " + Quoted(folder / "x.png") + " --style 99").status, 1);
  EXPECT_EQ(RunRender(input + " -o " + Quoted(folder / "x.png") + " --size 1x1").status, 2);
  EXPECT_EQ(RunRender(input).status, 2);
}

// A 3:2 picture fitted into 320 wide: the width limits the fit and must stay 320
// (computing it back from the truncated height 213 would give 319).
TEST_F(CliRenderTest, FittedSizesKeepTheLimitingSide) {
  const std::filesystem::path folder = StagedInstall::Folder();
  const std::string input = (folder / "three-by-two.png").string();
  ASSERT_TRUE(testing::WriteQuarters(input, 600, 400));
  const std::string in = Quoted(input);
  const struct {
    const char* output;
    std::string arguments;
  } cases[] = {
      {"fit-thumbnail.png", "thumbnail " + in + " --size 320x240"},
      {"fit-bound.png",
       "render " + in + " --size 320x240 --bind width --style 0 --effect original"},
      {"fit-box.png", "render " + in + " --size 320x240 --style 0 --effect original"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path output = folder / c.output;
    const bool thumbnail = c.arguments.rfind("thumbnail", 0) == 0;
    const CliRun run = RunCli(c.arguments + (thumbnail ? " " : " -o ") + Quoted(output));
    ASSERT_EQ(run.status, 0) << c.output << ": " << run.output;
    ImageInfo info{};
    ASSERT_EQ(host::GetImageInfo(output.string(), &info), 0) << c.output;
    EXPECT_EQ(info.width, 320) << c.output;
    EXPECT_EQ(info.height, 213) << c.output;
  }
}

int64_t DifferingPixels(const std::filesystem::path& a, const std::filesystem::path& b) {
  const Picture first = Read(a), second = Read(b);
  if (!first || !second || Width(first.get()) != Width(second.get()) ||
      Height(first.get()) != Height(second.get())) {
    return -1;
  }
  const int64_t count = int64_t{Width(first.get())} * Height(first.get());
  int64_t differing = 0;
  for (int64_t i = 0; i < count; ++i) {
    differing += Pixels(first.get())[i] != Pixels(second.get())[i];
  }
  return differing;
}

// A video renders its thumbnail's frame (a tenth of the way in: frame 2 of 25) unless
// --frame chooses another.
TEST_F(CliRenderTest, VideosRenderAFrame) {
  const std::filesystem::path folder = StagedInstall::Folder();
  const std::string clip = Quoted(VELMORA_SOURCE_DIR "/tests/mpeg/fixtures/mpeg2_program.mpg");
  const std::string plain = " --size 150x100 --style 0 --effect original -o ";
  const auto render = [&](const std::string& options, const char* name) {
    const CliRun run = RunRender(clip + plain + Quoted(folder / name) + options);
    EXPECT_EQ(run.status, 0) << name << ": " << run.output;
    return folder / name;
  };
  const auto byDefault = render("", "video-default.png");
  const auto second = render(" --frame 2", "video-frame2.png");
  const auto twentieth = render(" --frame 20", "video-frame20.png");
  const CliRun thumbnail =
      RunCli("thumbnail " + clip + " " + Quoted(folder / "video-thumb.png") + " --size 150x100");
  ASSERT_EQ(thumbnail.status, 0) << thumbnail.output;

  EXPECT_EQ(DifferingPixels(byDefault, folder / "video-thumb.png"), 0);
  EXPECT_EQ(DifferingPixels(byDefault, second), 0);
  EXPECT_GT(DifferingPixels(byDefault, twentieth), 0);

  const CliRun beyond = RunRender(clip + plain + Quoted(folder / "x.png") + " --frame 25");
  EXPECT_EQ(beyond.status, 1);
  EXPECT_NE(beyond.output.find("no frame 25 (25 frames)"), std::string::npos) << beyond.output;
  const CliRun still = RunRender(Quoted(kFixtures / "landscape.png") + plain +
                                 Quoted(folder / "x.png") + " --frame 1");
  EXPECT_EQ(still.status, 1);
  EXPECT_NE(still.output.find("--frame needs a video"), std::string::npos) << still.output;
}

TEST_F(CliRenderTest, OutputFormatFollowsTheExtension) {
  for (const char* extension : {"jpg", "bmp", "tga", "gif"}) {
    const std::filesystem::path output =
        StagedInstall::Folder() / (std::string("out.") + extension);
    const CliRun run = RunRender(Quoted(kFixtures / "landscape.png") + " -o " + Quoted(output) +
                                 " --effect original --quality 50 --gif-colors 16 --bmp-bits 24");
    ASSERT_EQ(run.status, 0) << extension << ": " << run.output;
    ImageInfo info{};
    ASSERT_EQ(host::GetImageInfo(output.string(), &info), 0) << extension;
    EXPECT_EQ(info.width, 320) << extension;
    EXPECT_EQ(info.height, 240) << extension;
  }
}

// disc.png, 64 x 48, RGBA: fully transparent black, an opaque blue square and a red
// disc of alpha 128 (the pixels of DiscPixel). Made by a short script that writes the
// rows with zlib; nothing of ours wrote it.
uint32_t DiscPixel(int32_t x, int32_t y) {
  if (x >= 6 && x < 22 && y >= 6 && y < 22) return MakePixel(0, 0, 255, 255);
  const double dx = x - 40 + 0.5, dy = y - 26 + 0.5;
  if (dx * dx + dy * dy <= 16.0 * 16.0) return MakePixel(255, 0, 0, 128);
  return MakePixel(0, 0, 0, 0);
}

// The pixel laid over an opaque colour, with the raster services' integer rule.
uint32_t Over(uint32_t pixel, uint32_t under) {
  const uint32_t a = pixel >> 24;
  uint32_t result = 0xFF000000;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t p = pixel >> shift & 0xFF, u = under >> shift & 0xFF;
    result |= ((u * (255 - a) + p * a) / 255) << shift;
  }
  return result;
}

std::string PixelText(uint32_t pixel) {
  char text[32];
  std::snprintf(text, sizeof text, "%u,%u,%u,%u", pixel >> 16 & 0xFF, pixel >> 8 & 0xFF,
                pixel & 0xFF, pixel >> 24);
  return text;
}

// A transparent picture keeps its alpha exactly where the format holds it (PNG, TGA,
// WebP) and lies on white (or --background) where it does not; a style or mask lays it
// over its background colour, never over black, and scales the picture's own alpha.
TEST_F(CliRenderTest, TransparentPictures) {
  const uint32_t white = MakePixel(255, 255, 255), grey = MakePixel(220, 220, 220);
  const uint32_t navy = MakePixel(0x20, 0x40, 0x80);
  const std::string plain = " --plain --size 64x48";
  enum Expect { kKept, kOnWhite, kOnNavy, kOnGrey, kMaskKept };
  const struct {
    const char* output;
    std::string options;
    Expect expect;
    int tolerance;  // JPEG only
  } cases[] = {
      {"alpha-plain.png", plain, kKept, 0},
      {"alpha-plain.tga", plain, kKept, 0},
      {"alpha-plain.webp", plain + " --webp-lossless", kKept, 0},
      {"alpha-plain.bmp", plain, kOnWhite, 0},
      {"alpha-plain-32.bmp", plain + " --bmp-bits 32", kOnWhite, 0},
      {"alpha-plain.gif", plain, kOnWhite, 0},
      {"alpha-plain.jpg", plain + " --quality 100", kOnWhite, 6},
      {"alpha-plain-8bit.png", plain + " --png-colors 8", kOnWhite, 0},
      {"alpha-plain-navy.bmp", plain + " --background 204080", kOnNavy, 0},
      {"alpha-plain-navy.png", plain + " --background 204080", kKept, 0},
      {"alpha-style.png", " --size 64x48 --style 1 --effect original", kOnGrey, 0},
      {"alpha-style.tga", " --size 64x48 --style 3 --effect soft-border", kOnGrey, 0},
      {"alpha-mask.png", " --size 64x48 --styles-kind masks --mask 1", kOnGrey, 0},
      {"alpha-mask-none.png", " --size 64x48 --styles-kind masks --mask 1 --background none",
       kMaskKept, 0},
      {"alpha-style-none.tga", " --size 64x48 --style 1 --effect original --background none",
       kMaskKept, 0},
  };
  // Well inside the picture, clear of the corners a style or mask shapes: in the
  // square, in the disc, and on the transparent ground between them.
  const struct {
    int32_t x, y;
  } inside[] = {{14, 14}, {40, 26}, {30, 10}, {30, 40}, {18, 30}, {48, 20}};
  for (const auto& c : cases) {
    const std::filesystem::path output = StagedInstall::Folder() / c.output;
    const CliRun run =
        RunRender(Quoted(kFixtures / "disc.png") + " -o " + Quoted(output) + c.options);
    ASSERT_EQ(run.status, 0) << c.output << ": " << run.output;
    const Picture result = Read(output);
    ASSERT_TRUE(result) << c.output;
    ASSERT_EQ(Width(result.get()), 64) << c.output;
    ASSERT_EQ(Height(result.get()), 48) << c.output;
    const auto expected = [&](int32_t x, int32_t y) {
      const uint32_t pixel = DiscPixel(x, y);
      switch (c.expect) {
        case kKept:
        case kMaskKept:
          return pixel;
        case kOnWhite:
          return Over(pixel, white);
        case kOnNavy:
          return Over(pixel, navy);
        case kOnGrey:
          return Over(pixel, grey);
      }
      return pixel;
    };
    if (c.expect == kKept) {
      // Every pixel, transparent ones with their colour.
      int64_t differing = 0;
      for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x)
          differing += PixelAt(result.get(), x, y) != DiscPixel(x, y);
      }
      EXPECT_EQ(differing, 0) << c.output;
      continue;
    }
    for (const auto& at : inside) {
      const uint32_t actual = PixelAt(result.get(), at.x, at.y), wanted = expected(at.x, at.y);
      bool close = (actual >> 24) == (wanted >> 24);
      for (int shift = 0; shift <= 16; shift += 8) {
        close = close &&
                std::abs(int(actual >> shift & 0xFF) - int(wanted >> shift & 0xFF)) <= c.tolerance;
      }
      EXPECT_TRUE(close) << c.output << " at " << at.x << "," << at.y << ": " << PixelText(actual)
                         << ", wanted " << PixelText(wanted);
    }
    if (c.expect == kOnWhite || c.expect == kOnNavy) {
      int64_t differing = 0;
      for (int32_t y = 0; y < 48 && c.tolerance == 0; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
          differing += PixelAt(result.get(), x, y) != expected(x, y);
        }
      }
      EXPECT_EQ(differing, 0) << c.output;
    }
  }
}

// A batch writes a transparent picture as render writes it, byte for byte: a PNG keeps
// its alpha (it was written without, so the transparent ground came out black), colours
// chosen without alpha and opaque formats lie on white or --background.
TEST_F(CliRenderTest, BatchWritesTransparentPicturesAsRenderDoes) {
  const std::string plain = " --plain --size 64x48";
  const struct {
    const char* format;
    std::string options;
  } cases[] = {
      {"png", plain},
      {"png", plain + " --png-colors 24"},
      {"png", plain + " --background 204080"},
      {"tga", plain},
      {"bmp", plain},
      {"png", " --size 64x48 --styles-kind masks --mask 1 --background none"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + c.options);
    const std::filesystem::path folder =
        StagedInstall::Folder() / ("alpha-batch-" + std::to_string(index++));
    std::filesystem::remove_all(folder);
    const std::filesystem::path rendered = folder.string() + "-render." + c.format;
    ASSERT_EQ(RunRender(Quoted(kFixtures / "disc.png") + " -o " + Quoted(rendered) + c.options)
                  .status,
              0);
    const CliRun batch = RunCli("batch " + Quoted(kFixtures / "disc.png") + " -o " +
                                Quoted(folder) + " --format " + c.format + c.options);
    ASSERT_EQ(batch.status, 0) << batch.output;
    const std::filesystem::path written = folder / (std::string("disc.") + c.format);
    const auto bytes = [](const std::filesystem::path& path) {
      std::ostringstream text;
      text << std::ifstream(path, std::ios::binary).rdbuf();
      return text.str();
    };
    const std::string fromBatch = bytes(written);
    EXPECT_FALSE(fromBatch.empty());
    EXPECT_TRUE(fromBatch == bytes(rendered));
  }
}

// The default job (style 2, bevel and shadow, 320 x 240) lays the transparent picture
// over the style's grey before framing it: its ground is grey, not black, the disc is
// the half-tone of red over grey, and the rounded corners look exactly as they do for
// an opaque grey picture, with no squares of the frame's pieces showing through.
// An opaque picture stays opaque in the formats that keep alpha, though resampling
// leaves an alpha of 254 here and there in the reduced picture.
TEST_F(CliRenderTest, OpaquePicturesAreWrittenOpaque) {
  for (const char* name : {"opaque.webp", "opaque.tga", "opaque.avif"}) {
    for (const std::string command : {"render", "thumbnail"}) {
      const std::filesystem::path output = StagedInstall::Folder() / (command + "-" + name);
      const std::string size = command == "render" ? " --plain --size 97x73" : " --size 97x73";
      const std::string lossless = std::string(name) == "opaque.webp" ? " --webp-lossless" : "";
      const CliRun run = RunCli(command + " " + Quoted(kFixtures / "landscape.png") + " " +
                                (command == "render" ? "-o " : "") + Quoted(output) + size +
                                lossless);
      ASSERT_EQ(run.status, 0) << output << ": " << run.output;
      const Picture result = Read(output);
      ASSERT_TRUE(result) << output;
      int64_t seeThrough = 0;
      for (int32_t y = 0; y < Height(result.get()); ++y) {
        for (int32_t x = 0; x < Width(result.get()); ++x) {
          seeThrough += PixelAt(result.get(), x, y) >> 24 != 0xFF;
        }
      }
      EXPECT_EQ(seeThrough, 0) << output;
    }
  }
}

TEST_F(CliRenderTest, TransparentPictureInTheDefaultJob) {
  const std::filesystem::path folder = StagedInstall::Folder();
  const uint32_t grey = MakePixel(220, 220, 220);
  const std::filesystem::path greyInput = folder / "grey-64x48.png";
  {
    const Picture plainGrey(host::Raster()->CreateImage32(64, 48, nullptr));
    ASSERT_TRUE(plainGrey);
    host::Raster()->FillImage32(plainGrey.get(), grey);
    ASSERT_EQ(host::WriteImage(greyInput.string(), plainGrey.get()), 0);
  }
  const auto render = [&](const std::filesystem::path& input, const char* name) {
    const CliRun run = RunRender(Quoted(input) + " -o " + Quoted(folder / name));
    EXPECT_EQ(run.status, 0) << run.output;
    return Read(folder / name);
  };
  const Picture result = render(kFixtures / "disc.png", "alpha-default.png");
  const Picture reference = render(greyInput, "grey-default.png");
  ASSERT_TRUE(result);
  ASSERT_TRUE(reference);
  // 4:3 into the box less the frame: the described fit leaves it 316 wide.
  ASSERT_EQ(Width(result.get()), 316);
  ASSERT_EQ(Height(result.get()), 240);
  ASSERT_EQ(Width(reference.get()), 316);
  // Deep inside the square, the disc and the ground, clear of the frame.
  const struct {
    int32_t x, y;
    uint32_t wanted;
  } points[] = {
      {70, 70, MakePixel(0, 0, 255)},
      {195, 126, Over(MakePixel(255, 0, 0, 128), grey)},
      {150, 40, grey},
      {60, 190, grey},
  };
  for (const auto& p : points) {
    EXPECT_EQ(PixelText(PixelAt(result.get(), p.x, p.y)), PixelText(p.wanted)) << p.x << "," << p.y;
  }
  int64_t differing = 0;
  for (int32_t y = 0; y < 24; ++y) {
    for (int32_t x = 0; x < 24; ++x) {
      for (const auto& [cx, cy] : {std::pair{x, y}, std::pair{315 - x, y}, std::pair{x, 239 - y},
                                   std::pair{315 - x, 239 - y}}) {
        differing += PixelAt(result.get(), cx, cy) != PixelAt(reference.get(), cx, cy);
      }
    }
  }
  EXPECT_EQ(differing, 0) << "the corners differ from an opaque grey picture's";
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
