// HEIC and AVIF files through the staged velmora-cli: what `info` reports, thumbnails at
// the fitted size, libheif's reasons on standard error for a damaged file, and AVIF
// written with the given quality and speed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// Fixtures go into the staged install's folder so the CLI can read them; if encoding failed, the
// file written is empty.
std::filesystem::path WriteFixture(const std::string& name, const HeifRecipe& recipe) {
  const std::filesystem::path path = StagedInstall::Folder() / name;
  WriteFileBytes(path.string(), EncodeHeif(recipe));
  return path;
}

// The HEIC holds its primary picture plus one extra top-level image, so it should report 2 frames;
// the AVIF has alpha, so it should report 32 bits per pixel.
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
  // The match is on an exact substring, so it depends on the CLI's JSON key order and spacing.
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
  // Each codec gets its own file name, so the two runs do not overwrite each other's input or
  // output.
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
    // 600x400 fitted inside 320x240 scales by min(320/600, 240/400) = 0.533, giving 320x213.
    EXPECT_EQ(info.height, 213) << c.name;
  }
}

TEST(HeifCli, DamagedFileFailsWithLibheifsReason) {
  HeifRecipe recipe;
  recipe.picture = Ramps(64, 48);
  std::vector<uint8_t> bytes = EncodeHeif(recipe);
  // Keeping only the first half leaves a file whose start still looks like HEIF but whose data is
  // cut short.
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
    // The message must carry libheif's own reason, not a wording of the CLI's that says the file
    // is damaged.
    EXPECT_FALSE(Contains(run.errors, "damaged")) << command << "\n" << run.errors;
  }
}

// A shorthand that reads a whole output file so the tests below can compare sizes and bytes.
std::vector<uint8_t> Bytes(const std::filesystem::path& path) { return ReadFileBytes(path.string()); }

TEST(HeifCli, AvifIsWrittenWithTheGivenSettings) {
  HeifRecipe recipe;
  recipe.codec = HeifCodec::kAv1;
  recipe.picture = Ramps(240, 160);
  recipe.alpha = true;
  // The source has alpha, so every converted file should keep 32 bits per pixel.
  const auto source = WriteFixture("source.avif", recipe);
  const std::filesystem::path folder = StagedInstall::Folder();
  const struct {
    const char* name;
    const char* options;
  } cases[] = {
      {"default.avif", ""},
      {"stated.avif", "--quality 60 --avif-speed 6"},
      {"q20.avif", "--quality 20"},
      {"q95.avif", "--quality 95"},
      {"fast.avif", "--avif-speed 9"},
  };
  for (const auto& c : cases) {
    const CliRun run =
        RunCli("convert " + Quoted(source) + " " + Quoted(folder / c.name) + " " + c.options);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.output;
    ImageInfo info{};
    ASSERT_EQ(host::GetImageInfo((folder / c.name).string(), &info), 0) << c.name;
    EXPECT_EQ(info.width, 240) << c.name;
    EXPECT_EQ(info.height, 160) << c.name;
    EXPECT_EQ(info.bitsPerPixel, 32) << c.name << ": transparency is kept";
  }
  // AVIF's own defaults are quality 60 and speed 6, whatever JPEG's quality is.
  EXPECT_EQ(Bytes(folder / "default.avif"), Bytes(folder / "stated.avif"));
  // Lower quality must give a smaller file and higher quality a larger one; a different speed only
  // has to change the bytes.
  EXPECT_LT(Bytes(folder / "q20.avif").size(), Bytes(folder / "default.avif").size());
  EXPECT_GT(Bytes(folder / "q95.avif").size(), Bytes(folder / "default.avif").size());
  EXPECT_NE(Bytes(folder / "fast.avif"), Bytes(folder / "default.avif"));
}

TEST(HeifCli, AvifThroughStandardOutputAndBatch) {
  HeifRecipe recipe;
  recipe.codec = HeifCodec::kAv1;
  recipe.picture = Ramps(300, 200);
  const auto source = WriteFixture("opaque.avif", recipe);
  const auto piped = StagedInstall::Folder() / "piped.avif";
  // With "-o -" the result goes to standard output, and the shell redirect stores it in piped.
  CliRun run = RunCli("thumbnail " + Quoted(source) + " --size 90x90 --format avif -o - > " +
                      Quoted(piped));
  ASSERT_EQ(run.status, 0) << run.output;
  ImageInfo info{};
  ASSERT_EQ(host::GetImageInfo(piped.string(), &info), 0);
  EXPECT_EQ(info.width, 90);
  // 300x200 fitted inside 90x90 scales by 0.3, giving 90x60.
  EXPECT_EQ(info.height, 60);
  EXPECT_EQ(info.bitsPerPixel, 24);  // an opaque picture is written without alpha

  const auto out = StagedInstall::Folder() / "avif-batch";
  run = RunCli("batch " + Quoted(source) + " -o " + Quoted(out) +
               " --format avif --size 60x40 --plain --progress none");
  ASSERT_EQ(run.status, 0) << run.output;
  // Batch output keeps the source's file name inside the given folder; 300x200 inside 60x40 scales
  // by 0.2, giving exactly 60x40.
  ASSERT_EQ(host::GetImageInfo((out / "opaque.avif").string(), &info), 0) << run.output;
  EXPECT_EQ(info.width, 60);

  // A refused speed writes nothing and leaves the old file.
  const std::vector<uint8_t> before = Bytes(piped);
  run = RunCli("convert " + Quoted(source) + " " + Quoted(piped) + " --avif-speed 10");
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(Contains(run.output, "--avif-speed takes 0 to 9")) << run.output;
  EXPECT_EQ(Bytes(piped), before);
}

}  // namespace
}  // namespace velmora::formats

// The staged install is registered as a global environment, so it is set up before any test runs;
// gtest takes ownership of the pointer.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
