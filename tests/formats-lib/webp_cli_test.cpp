// WebP through the staged velmora-cli: --format webp, --quality and --webp-lossless
// reaching the writer, transparency kept, and batch pictures named .webp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plugins/formats/webp/webp_decoder.h"
#include "plugins/formats/webp/webp_encoder.h"
#include "tests/formats-lib/format_test_support.h"
#include "tests/pipeline/cli_run.h"
#include "tests/pipeline/staged_install.h"

namespace velmora::formats::webp {
namespace {

using namespace velmora::formats::fixtures;
using velmora::testing::CliRun;
using velmora::testing::Quoted;
using velmora::testing::RunCli;
using velmora::testing::StagedInstall;

// A lossless WebP file of smooth colour, with alpha rising left to right when asked.
std::filesystem::path WriteSource(const std::string& name, bool withAlpha) {
  // The picture is 90 × 60, a 3:2 shape that the thumbnail and batch tests below rely on when they
  // work out the fitted sizes.
  DibPtr picture(Raster().CreateImage32(90, 60, nullptr));
  uint8_t* p = reinterpret_cast<uint8_t*>(Pixels(picture.get()));
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 90; ++x, p += 4) {
      // The gradients stay within a byte: 2 × 89 = 178, 3 × 59 = 177 and 89 + 59 = 148.
      p[0] = static_cast<uint8_t>(2 * x);
      p[1] = static_cast<uint8_t>(3 * y);
      p[2] = static_cast<uint8_t>(x + y);
      // Alpha is x × 255 / 89, so column 0 is fully transparent and column 89 is fully opaque.
      p[3] = withAlpha ? static_cast<uint8_t>(x * 255 / 89) : 255;
    }
  }
  WebpWriteSettings settings;
  // The source is written losslessly, so its decoding is the exact baseline that the converted
  // files are compared against.
  settings.lossless = 1;
  const std::filesystem::path path = StagedInstall::Folder() / name;
  WriteFileBytes(path.string(), EncodeWebp(*picture, settings));
  return path;
}

// Decodes a WebP file into a picture, or fails the test.
DibPtr Decode(const std::filesystem::path& path) {
  WebpDecoder decoder;
  // A failed open or decode only records a failure and still returns a picture, so the comparisons
  // that follow still run and report.
  EXPECT_TRUE(decoder.Open(path.string().c_str())) << path;
  DibPtr picture(Raster().CreateImage32(decoder.width(), decoder.height(), nullptr));
  EXPECT_TRUE(decoder.Decode(ViewOf(picture.get()), PixelLayout::kBgra));
  return picture;
}

TEST(WebpCli, ConvertWritesWithTheGivenSettings) {
  const auto source = WriteSource("source.webp", false);
  const std::filesystem::path folder = StagedInstall::Folder();
  struct Case {
    const char* name;
    const char* options;
  };
  const Case cases[] = {
      {"default.webp", ""},
      {"q90.webp", "--quality 90"},
      {"q10.webp", "--quality 10"},
      {"lossless.webp", "--webp-lossless"},
  };
  for (const Case& c : cases) {
    const CliRun run =
        RunCli("convert " + Quoted(source) + " " + Quoted(folder / c.name) + " " + c.options);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.output;
  }
  auto bytes = [&](const char* name) { return ReadFileBytes((folder / name).string()); };
  // WebP's own default quality is 90 whatever JPEG's is.
  EXPECT_EQ(bytes("default.webp"), bytes("q90.webp"));
  // A lower quality must give a smaller file.
  EXPECT_LT(bytes("q10.webp").size(), bytes("q90.webp").size());
  // Lossless gives back every pixel.
  EXPECT_EQ(
      Compare(FromDib(Decode(folder / "lossless.webp").get()), FromDib(Decode(source).get())).max,
      0);
  const Difference lossy =
      Compare(FromDib(Decode(folder / "q90.webp").get()), FromDib(Decode(source).get()));
  // Lossy coding at quality 90 must change at least one byte, but only a little on average.
  EXPECT_GT(lossy.max, 0);
  EXPECT_LT(lossy.mean, 3.0);
}

TEST(WebpCli, TransparencyStaysAndStandardOutputTakesTheFormat) {
  const auto source = WriteSource("alpha.webp", true);
  const std::filesystem::path out = StagedInstall::Folder() / "kept.webp";
  ASSERT_EQ(RunCli("convert " + Quoted(source) + " " + Quoted(out) + " --webp-lossless").status, 0);
  EXPECT_EQ(Compare(FromDib(Decode(out).get()), FromDib(Decode(source).get())).max, 0);

  const std::filesystem::path piped = StagedInstall::Folder() / "piped.webp";
  const CliRun run =
      RunCli("thumbnail " + Quoted(source) + " --size 45x45 --format webp -o - > " + Quoted(piped));
  ASSERT_EQ(run.status, 0) << run.output;
  WebpDecoder decoder;
  ASSERT_TRUE(decoder.Open(piped.string().c_str()));
  EXPECT_EQ(decoder.width(), 45);
  // A 45 × 45 box fits the 90 × 60 source as 45 × 30, which keeps the 3:2 shape.
  EXPECT_EQ(decoder.height(), 30);
  // The output is 32 bits, which shows that the alpha survived the thumbnail path.
  EXPECT_EQ(decoder.bitsPerPixel(), 32);
}

TEST(WebpCli, BatchNamesItsPicturesWebp) {
  const auto source = WriteSource("batch-in.webp", false);
  const std::filesystem::path folder = StagedInstall::Folder() / "batch-out";
  const CliRun run = RunCli("batch " + Quoted(source) + " -o " + Quoted(folder) +
                            " --format webp --size 60x40 --plain --progress none");
  ASSERT_EQ(run.status, 0) << run.output;
  // The batch output keeps the source's file stem, with .webp taken from --format.
  const std::filesystem::path written = folder / "batch-in.webp";
  ASSERT_TRUE(std::filesystem::exists(written)) << run.output;
  const DibPtr picture = Decode(written);
  // A box of 60 × 40 matches the source's 3:2 shape exactly, so both sides come back as asked.
  EXPECT_EQ(picture->header.width, 60);
  EXPECT_EQ(picture->header.height, 40);

  const CliRun refused = RunCli("batch " + Quoted(source) + " -o " + Quoted(folder) +
                                " --format webm --progress none");
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.output.find("--format takes jpg, png, gif, bmp, tga, webp or avif"),
            std::string::npos)
      << refused.output;
}

}  // namespace
}  // namespace velmora::formats::webp

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  // The staged install is registered as a global environment, and gtest takes ownership of it. It
  // is set up before the first test and gives every test its folder and command line.
  return RUN_ALL_TESTS();
}
