// velmora-cli's --smart-crop=attention and --resampler through the staged program:
// render, batch and job files, and the values they refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "imaging/resample/lanczos3.h"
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

// Both checkerboard colours pass SubjectPixels' test (red above 200, blue below 60) and the grey
// background at 128 does not, so the count measures how much of the subject survived.
constexpr uint32_t kRed = MakePixel(230, 30, 20);
constexpr uint32_t kYellow = MakePixel(250, 220, 10);

// 800 x 400 flat grey with a red and yellow checkerboard 120 px wide near one side.
std::string WriteOffCentre(const std::string& name, bool subjectRight) {
  const std::string path = (StagedInstall::Folder() / name).string();
  Picture picture(host::Raster()->CreateImage32(800, 400, nullptr));
  // The subject spans x0 to x0 + 120 and rows 140 to 259: 660 to 780 on the right, 20 to 140 on
  // the left.
  const int32_t x0 = subjectRight ? 660 : 20;
  for (int32_t y = 0; y < 400; ++y) {
    for (int32_t x = 0; x < 800; ++x) {
      uint32_t colour = MakePixel(128, 128, 128);
      if (x >= x0 && x < x0 + 120 && y >= 140 && y < 260) {
        colour = ((x / 8 + y / 8) % 2) != 0 ? kRed : kYellow;
      }
      // Row y is stored at 399 - y; the subject's rows 140 to 259 map onto themselves, so the flip
      // leaves the subject where it was.
      Pixels(picture.get())[int64_t{399 - y} * 800 + x] = colour;
    }
  }
  EXPECT_EQ(host::WriteImage(path, picture.get()), 0);
  return path;
}

Picture Read(const std::filesystem::path& path) {
  // Callers test the result with ASSERT_TRUE before using it; err is not checked here.
  int32_t err = 0;
  return Picture(host::ReadImage(path.string(), nullptr, &err));
}

// Pixels of the subject's colours: strongly red with little blue.
int64_t SubjectPixels(const DibImage* picture) {
  int64_t count = 0;
  for (int32_t y = 0; y < Height(picture); ++y) {
    for (int32_t x = 0; x < Width(picture); ++x) {
      const uint32_t p = PixelAt(picture, x, y);
      const int red = static_cast<int>(p >> 16 & 0xFF), blue = static_cast<int>(p & 0xFF);
      if (red > 200 && blue < 60) ++count;
    }
  }
  return count;
}

// A 200 x 200 render of the 800 x 400 picture needs a 400 x 400 window; centred, it spans x 200 to
// 600 and misses the subject at 660 to 780, so the centred cases must find no subject pixels while
// the attention cases must keep them.
TEST(CliSmartCrop, AttentionKeepsTheSubjectTheCentredCropCuts) {
  const std::filesystem::path folder = StagedInstall::Folder();
  const std::string input = Quoted(WriteOffCentre("subject-right.png", true));
  const struct {
    const char* options;
    bool subjectInside;
  } cases[] = {
      {"--smart-crop", false},
      {"--smart-crop=centre", false},
      {"--smart-crop=center", false},
      {"--smart-crop=attention", true},
      {"--smart-crop=attention --resampler lanczos3", true},
      {"--smart-crop=attention --turn 2", true},
      {"--smart-crop=attention --smart-crop", false},  // the later, bare one is centred
  };
  for (const auto& c : cases) {
    const std::filesystem::path output = folder / "square.png";
    const CliRun run = RunCli("render --plain --size 200x200 " + std::string(c.options) + " " +
                              input + " -o " + Quoted(output));
    ASSERT_EQ(run.status, 0) << c.options << run.output;
    const Picture result = Read(output);
    ASSERT_TRUE(result) << c.options;
    EXPECT_EQ(Width(result.get()), 200) << c.options;
    EXPECT_EQ(Height(result.get()), 200) << c.options;
    // The subject covers 60 x 60 of the 200 x 200 result when the crop holds it.
    if (c.subjectInside) {
      // The 60 x 60 subject is 3600 pixels; the 1000 floor leaves room for pixels mixed at cell
      // borders that fail the colour test.
      EXPECT_GT(SubjectPixels(result.get()), 1000) << c.options;
    } else {
      EXPECT_EQ(SubjectPixels(result.get()), 0) << c.options;
    }
  }
}

// One picture has its subject on the left and the other on the right, so no single shared window
// holds both and each must get its own; the job file's render keys stand in for the command-line
// options.
TEST(CliSmartCrop, BatchPlacesEachPictureAndJobFilesCarryTheSettings) {
  const std::filesystem::path folder = StagedInstall::Folder();
  const std::string left = WriteOffCentre("left.png", false);
  const std::string right = WriteOffCentre("right.png", true);
  const std::filesystem::path job = folder / "attention.json";
  std::ofstream(job) << R"({"velmora-job": 1, "render": {"size": "200x200", "plain": true,
      "smart-crop": "attention", "resampler": "lanczos3"}, "batch": {"format": "png"}})";
  const std::filesystem::path out = folder / "batch-out";
  const CliRun run = RunCli("batch --quiet --job " + Quoted(job) + " " + Quoted(left) + " " +
                            Quoted(right) + " -o " + Quoted(out));
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* name : {"left.png", "right.png"}) {
    const Picture result = Read(out / name);
    ASSERT_TRUE(result) << name << run.output;
    EXPECT_GT(SubjectPixels(result.get()), 1000) << name;
  }
}

// Three renders of one picture: the lanczos3 one must match FitAndResampleLanczos3 pixel for
// pixel, and the area one must match a render without --resampler while differing from the
// lanczos3 one.
TEST(CliResampler, Lanczos3RendersWhatTheResamplerMakesAndAreaStaysTheDefault) {
  const std::filesystem::path folder = StagedInstall::Folder();
  const std::string path = WriteOffCentre("detail.png", false);
  const CliRun lanczos = RunCli("render --plain --size 300x300 --resampler=lanczos3 " +
                                Quoted(path) + " -o " + Quoted(folder / "lanczos.png"));
  const CliRun area = RunCli("render --plain --size 300x300 --resampler area " + Quoted(path) +
                             " -o " + Quoted(folder / "area.png"));
  const CliRun plain = RunCli("render --plain --size 300x300 " + Quoted(path) + " -o " +
                              Quoted(folder / "plain.png"));
  ASSERT_EQ(lanczos.status, 0) << lanczos.output;
  ASSERT_EQ(area.status, 0) << area.output;
  ASSERT_EQ(plain.status, 0) << plain.output;

  const Picture source = Read(path);
  const Picture expected(imaging::FitAndResampleLanczos3(*host::Raster(), source.get(), 300, 300));
  const Picture got = Read(folder / "lanczos.png");
  ASSERT_TRUE(expected && got);
  ASSERT_EQ(Width(got.get()), 300);
  // Without a crop, the 800 x 400 picture is fitted inside 300 x 300 and keeps its 2 : 1 shape,
  // giving 300 x 150.
  ASSERT_EQ(Height(got.get()), 150);
  for (int64_t i = 0; i < int64_t{300} * 150; ++i) {
    // The mask drops the top byte, so only colour is compared and alpha is ignored.
    ASSERT_EQ(Pixels(got.get())[i] & 0xFFFFFF, Pixels(expected.get())[i] & 0xFFFFFF) << i;
  }
  // The named default is the resampler used without the option.
  const Picture areaPicture = Read(folder / "area.png");
  const Picture plainPicture = Read(folder / "plain.png");
  ASSERT_TRUE(areaPicture && plainPicture);
  // 300 * 150 * 4 covers every byte of the 32-bit pixels, alpha included.
  EXPECT_EQ(0, std::memcmp(Pixels(areaPicture.get()), Pixels(plainPicture.get()), 300 * 150 * 4));
  // If lanczos3 made the same pixels as area, the comparisons above could not tell the two options
  // apart.
  EXPECT_NE(0, std::memcmp(Pixels(areaPicture.get()), Pixels(got.get()), 300 * 150 * 4));
}

// Each bad value must end the run with status 2, name the accepted values in the output and write
// no picture; values from a job file get their key path, such as render.resampler, in front of the
// message. Matching is exact, so LANCZOS3 and an empty --smart-crop= are both refused.
TEST(CliResampler, BadValuesAreRefused) {
  const std::filesystem::path folder = StagedInstall::Folder();
  const std::string input = Quoted(WriteOffCentre("refused.png", true));
  const std::filesystem::path badJob = folder / "bad.json";
  std::ofstream(badJob) << R"({"velmora-job": 1, "render": {"resampler": "bicubic"}})";
  const std::filesystem::path badCrop = folder / "bad-crop.json";
  std::ofstream(badCrop) << R"({"velmora-job": 1, "render": {"smart-crop": "faces"}})";
  const struct {
    std::string options;
    const char* says;
  } cases[] = {
      {"--smart-crop=middle", "--smart-crop takes centre or attention"},
      {"--smart-crop=", "--smart-crop takes centre or attention"},
      {"--resampler=cubic", "--resampler takes area or lanczos3"},
      {"--resampler LANCZOS3", "--resampler takes area or lanczos3"},
      {"--job " + Quoted(badJob), "render.resampler: --resampler takes area or lanczos3"},
      {"--job " + Quoted(badCrop), "render.smart-crop: --smart-crop takes centre or attention"},
      {"--smart-crop=attention --crop 0,0,0.5,0.5", "--crop and --smart-crop exclude each other"},
  };
  for (const auto& c : cases) {
    const CliRun run =
        RunCli("render " + c.options + " " + input + " -o " + Quoted(folder / "never.png"));
    EXPECT_EQ(run.status, 2) << c.options << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.options << run.output;
    // The same output path is reused for every case, so a case that wrote a picture before
    // refusing would show up here.
    EXPECT_FALSE(std::filesystem::exists(folder / "never.png")) << c.options;
  }
  // --resampler as the last argument has no value to take and must be refused the same way.
  const CliRun missing =
      RunCli("render " + input + " -o " + Quoted(folder / "never.png") + " --resampler");
  EXPECT_EQ(missing.status, 2) << missing.output;
}

}  // namespace
}  // namespace velmora

// Registers StagedInstall as a global environment that is set up before any test runs; Google Test
// takes ownership of it.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
