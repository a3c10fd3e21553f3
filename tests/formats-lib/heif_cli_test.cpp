// HEIC and AVIF files through the staged velmora-cli: what `info` reports, thumbnails at
// the fitted size, and libheif's reasons on standard error for a damaged file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/image_file_services.h"
#include "tests/formats-lib/heif_fixture.h"
#include "tests/pipeline/cli_run.h"
#include "tests/pipeline/staged_install.h"

namespace velmora::formats {
namespace {

using namespace velmora::formats::fixtures;
using velmora::testing::CliRun;
using velmora::testing::Quoted;
using velmora::testing::RunCli;
using velmora::testing::StagedInstall;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::filesystem::path WriteFixture(const std::string& name, const HeifRecipe& recipe) {
  const std::filesystem::path path = StagedInstall::Folder() / name;
  WriteFileBytes(path.string(), EncodeHeif(recipe));
  return path;
}

TEST(HeifCli, InfoReportsSizeAlphaAndFrames) {
  HeifRecipe heic;
  heic.picture = Ramps(120, 90);
  heic.extraImages = 1;
  HeifRecipe avif;
  avif.codec = HeifCodec::kAv1;
  avif.picture = Ramps(90, 120);
  avif.alpha = true;
  const auto heicPath = WriteFixture("two.heic", heic);
  const auto avifPath = WriteFixture("alpha.avif", avif);

  const CliRun run = RunCli("info --json " + Quoted(heicPath) + " " + Quoted(avifPath), true);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(Contains(run.output,
                       "\"width\": 120, \"height\": 90, \"bitsPerPixel\": 24, "
                       "\"isVideo\": false, \"frameCount\": 2"))
      << run.output;
  EXPECT_TRUE(Contains(run.output,
                       "\"width\": 90, \"height\": 120, \"bitsPerPixel\": 32, "
                       "\"isVideo\": false, \"frameCount\": 1"))
      << run.output;
}

TEST(HeifCli, ThumbnailHasTheFittedSize) {
  const struct {
    HeifCodec codec;
    const char* name;
  } cases[] = {{HeifCodec::kHevc, "photo.heic"}, {HeifCodec::kAv1, "photo.avif"}};
  for (const auto& c : cases) {
    HeifRecipe recipe;
    recipe.codec = c.codec;
    recipe.picture = Ramps(600, 400);
    const auto in = WriteFixture(c.name, recipe);
    const auto out = StagedInstall::Folder() / (std::string(c.name) + ".png");
    const CliRun run = RunCli("thumbnail " + Quoted(in) + " " + Quoted(out) + " --size 320x240");
    ASSERT_EQ(run.status, 0) << c.name << run.output;
    ImageInfo info{};
    ASSERT_EQ(host::GetImageInfo(out.string(), &info), 0) << c.name;
    EXPECT_EQ(info.width, 320) << c.name;
    EXPECT_EQ(info.height, 213) << c.name;
  }
}

TEST(HeifCli, DamagedFileFailsWithLibheifsReason) {
  HeifRecipe recipe;
  recipe.picture = Ramps(64, 48);
  std::vector<uint8_t> bytes = EncodeHeif(recipe);
  bytes.resize(bytes.size() / 2);
  const auto path = StagedInstall::Folder() / "cut.heic";
  WriteFileBytes(path.string(), bytes);
  for (const std::string& command :
       {"info " + Quoted(path), "thumbnail " + Quoted(path) + " " +
                                    Quoted(StagedInstall::Folder() / "x.png") + " --size 10x10"}) {
    const CliRun run = RunCli(command, true);
    EXPECT_EQ(run.status, 1) << command;
    // The reason is the failure line (info), or a line of its own before it.
    EXPECT_TRUE(Contains(run.errors, "velmora-cli: " + path.string() + ": Invalid input") ||
                Contains(run.errors,
                         "velmora-cli: " + path.string() + ": cannot read the file: Invalid input"))
        << command << "\n"
        << run.errors;
    EXPECT_FALSE(Contains(run.errors, "damaged")) << command << "\n" << run.errors;
  }
}

}  // namespace
}  // namespace velmora::formats

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
