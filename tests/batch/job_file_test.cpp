// Job files written from the settings as they are (what the desktop program saves) read
// back into the same settings, and the documents that are refused.
#include "app/job/job_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/job/job_from_settings.h"
#include "app/job/option_table.h"
#include "app/job/output_formats.h"
#include "app/job/render_job.h"
#include "app/render_pipeline.h"
#include "imaging/styles/style_settings.h"
#include "imaging/watermark/watermark_settings.h"
#include "tests/pipeline/staged_install.h"

namespace velmora::job {
namespace {

namespace fs = std::filesystem;
using testing::StagedInstall;

void ResetEverything() {
  testing::OpenLikeTheMainWindow("");
  app::GetSourceList()->Clear();
  *imaging::watermark::GetWatermarkSettings() = imaging::watermark::WatermarkSettings{};
  *imaging::GetMaskIndex() = 0;
}

// Lays the options on the settings as velmora-cli does; the picture's crop state on a
// record for `picture`.
std::unique_ptr<app::ImageSource> Apply(std::vector<std::string> args, const std::string& picture) {
  ResetEverything();
  args.insert(args.end(), {"-o", "x.jpg", "--", picture});
  RenderOptions options;
  std::string error;
  std::vector<std::string> expanded;
  EXPECT_TRUE(ExpandJobFiles(args, kForRender, nullptr, expanded, error)) << error;
  EXPECT_TRUE(ParseRenderOptions(expanded, options, error)) << error;
  EXPECT_TRUE(ApplyJobSettings(options, error)) << error;
  auto source = app::MakeImageSource(picture);
  std::string reason;
  EXPECT_TRUE(batch::PrepareSource(*source, PictureSetupFor(options), reason)) << reason;
  return source;
}

std::string Render(app::ImageSource& source) {
  app::RenderStatus status;
  testing::Picture picture(
      app::RenderSource(app::TakeJobSnapshot(), source, source.path, &status));
  EXPECT_EQ(status, app::RenderStatus::kDone);
  if (!picture) return "";
  const auto* bytes = reinterpret_cast<const char*>(Pixels(picture.get()));
  return std::string(bytes, bytes + int64_t{Width(picture.get())} * Height(picture.get()) * 4);
}

// Saved from the settings and read back, a job gives the same document and the same
// picture, for jobs that touch every group of settings.
TEST(JobFromSettings, SavedJobsReadBackToTheSameJob) {
  const fs::path folder = StagedInstall::Folder() / "job-from-settings";
  fs::create_directories(folder);
  const std::string picture = (folder / "photo.png").string();
  ASSERT_TRUE(testing::WriteQuarters(picture, 300, 200));
  const std::vector<std::vector<std::string>> jobs = {
      {},
      {"--size", "200x150", "--smart-crop", "--turn", "3", "--sharpen=0.37", "--quality", "61"},
      {"--crop", "0.1,0.2,0.7,0.9", "--no-resize", "--plain", "--format", "png", "--png-colors",
       "8", "--png-interlace"},
      {"--styles-kind", "masks", "--mask", "4", "--mask-fit", "--mask-invert", "--mask-flip-v",
       "--mask-turn", "2", "--background", "none", "--bind", "height", "--bmp-bits", "32"},
      {"--effect",
       "soft-border",
       "--style",
       "1",
       "--background",
       "123456",
       "--text",
       "Made #yyyy",
       "--font",
       "DejaVu Sans 13.5 bold italic",
       "--text-color",
       "FF8000",
       "--text-opacity",
       "55",
       "--text-anchor",
       "Top-Center",
       "--text-offset",
       "-3,7",
       "--no-text-box",
       "--box-color",
       "00FF00",
       "--box-opacity",
       "0.3",
       "--margins",
       "1,2,3,4",
       "--square-ends",
       "--fit-width",
       "--date-source",
       "now",
       "--gif-colors",
       "17"},
      // What only the window could set before: any effect combination, the strength
      // kept while sharpening is off, a font sized by its cell with a character set, a
      // smart rectangle moved by hand.
      {"--effect", "soft-border+shadow", "--sharpen-strength", "0.41", "--text", "#dddd", "--font",
       "DejaVu Sans 19px bold charset=1", "--smart-crop", "--smart-crop-rect", "0.1,0.15,0.8,0.9",
       "--turn", "1"},
      {"--effect", "none", "--bmp-bits", "8", "--format", "bmp"},
  };
  for (const auto& job : jobs) {
    SCOPED_TRACE(::testing::PrintToString(job));
    auto first = Apply(job, picture);
    const JobDocument saved = JobFromSettings(first.get());
    const std::string rendered = Render(*first);
    const fs::path file = folder / "job.json";
    std::string error;
    ASSERT_TRUE(WriteJobFile(file.string(), saved, error)) << error;

    auto second = Apply({"--job", file.string()}, picture);
    EXPECT_EQ(JobFileText(JobFromSettings(second.get())), JobFileText(saved));
    EXPECT_TRUE(Render(*second) == rendered);
  }
  ResetEverything();
}

// Every option that is a setting of the job goes the whole way: a non-default value
// parsed, laid on the settings, written to a job file and read back. A row added
// without its parse, its apply or its write fails here, as does one without a sample.
TEST(OptionRows, EverySettingOfTheJobRoundTrips) {
  const std::map<std::string, std::vector<std::string>> samples = {
      {"--quality", {"--quality", "61"}},
      {"--gif-colors", {"--gif-colors", "17"}},
      {"--png-colors", {"--png-colors", "8"}},
      {"--png-interlace", {"--png-interlace"}},
      {"--bmp-bits", {"--bmp-bits", "8"}},
      {"--webp-lossless", {"--webp-lossless"}},
      {"--avif-speed", {"--avif-speed", "2"}},
      {"--keep-metadata", {"--keep-metadata=copyright"}},
      {"--size", {"--size", "200x150"}},
      {"--bind", {"--bind", "height"}},
      {"--no-resize", {"--no-resize"}},
      {"--resampler", {"--resampler", "lanczos3"}},
      {"--sharpen", {"--sharpen=0.37"}},
      {"--sharpen-strength", {"--sharpen-strength", "0.41"}},
      {"--style", {"--style", "1"}},
      {"--effect", {"--effect", "soft-border+shadow"}},
      {"--styles-kind", {"--styles-kind", "masks"}},
      {"--mask", {"--mask", "4", "--styles-kind", "styles"}},
      {"--mask-fit", {"--mask-fit"}},
      {"--mask-invert", {"--mask-invert"}},
      {"--mask-flip-h", {"--mask-flip-h"}},
      {"--mask-flip-v", {"--mask-flip-v"}},
      {"--mask-turn", {"--mask-turn", "3"}},
      {"--background", {"--background", "none"}},
      {"--logo", {"--logo", "logo.png"}},
      {"--logo-anchor", {"--logo-anchor", "Top-Center"}},
      {"--logo-offset", {"--logo-offset", "-3,7"}},
      {"--logo-opacity", {"--logo-opacity", "9"}},
      {"--logo-emboss", {"--logo-emboss"}},
      {"--logo-icon", {"--logo-icon", "2"}},
      {"--text", {"--text", "Made #yyyy"}},
      {"--font", {"--font", "DejaVu Sans 19px italic charset=0"}},
      {"--text-color", {"--text-color", "#FF8000"}},
      {"--text-opacity", {"--text-opacity", "100"}},
      {"--text-anchor", {"--text-anchor", "1"}},
      {"--text-offset", {"--text-offset", "0,-4"}},
      {"--no-text-box", {"--no-text-box"}},
      {"--box-color", {"--box-color", "00ff00"}},
      {"--box-opacity", {"--box-opacity", "0.3"}},
      {"--margins", {"--margins", "0,100,30,0"}},
      {"--square-ends", {"--square-ends"}},
      {"--fit-width", {"--fit-width"}},
      {"--date-source", {"--date-source", "now"}},
  };
  // Options of render that are no setting of the job records.
  const std::set<std::string> others = {
      "--output", "--overwrite-input", "--job",
      "--format",      // the window's format is the batch's extension
      "--icon-entry",  // how pictures are read
      "--plain",       // stands for a style and an effect, written as those
      // The opened picture's crop state (SavedJobsReadBackToTheSameJob).
      "--frame", "--crop", "--smart-crop", "--smart-crop-rect", "--turn"};

  const fs::path file = StagedInstall::Folder() / "row.json";
  const std::string picture = (StagedInstall::Folder() / "row.png").string();
  ASSERT_TRUE(testing::WriteQuarters(picture, 30, 20));
  const auto key = [](const JobDocument& job,
                      const std::string& name) -> std::optional<std::string> {
    for (const JobSetting& setting : job.render) {
      if ("--" + setting.key == name) return setting.value.text;
    }
    return std::nullopt;
  };
  Apply({}, picture);
  const JobDocument defaults = JobFromSettings(nullptr);
  for (const OptionSpec& row : OptionTable()) {
    if ((row.commands & kForRender) == 0 || others.count(row.name) != 0) continue;
    SCOPED_TRACE(row.name);
    const auto sample = samples.find(row.name);
    ASSERT_NE(sample, samples.end()) << "a sample value is missing here";
    Apply(sample->second, picture);
    const JobDocument saved = JobFromSettings(nullptr);
    const auto written = key(saved, row.name);
    ASSERT_TRUE(written) << "not written to the job";
    EXPECT_NE(written, key(defaults, row.name)) << "not laid on the settings";
    std::string error;
    ASSERT_TRUE(WriteJobFile(file.string(), saved, error)) << error;
    Apply({"--job", file.string()}, picture);
    EXPECT_EQ(JobFileText(JobFromSettings(nullptr)), JobFileText(saved));
  }

  // A smart crop on the picture's most interesting part stays that.
  auto source = Apply({"--smart-crop=attention"}, picture);
  const JobDocument saved = JobFromSettings(source.get());
  EXPECT_EQ(key(saved, "--smart-crop"), "attention");
  std::string error;
  ASSERT_TRUE(WriteJobFile(file.string(), saved, error)) << error;
  source = Apply({"--job", file.string()}, picture);
  EXPECT_EQ(*app::GetSmartCropPlacement(), app::kSmartCropAttention);
  ResetEverything();
}

// What the reader refuses before any option is looked at.
TEST(JobFile, RefusedDocuments) {
  const fs::path file = StagedInstall::Folder() / "refused.json";
  const struct {
    const char* document;
    const char* says;
  } cases[] = {
      {"[]", "one JSON object"},
      {R"({"velmora-job": "1"})", "must give the file's version"},
      {R"({"velmora-job": 1.5})", "must give the file's version"},
      {R"({"velmora-job": 1, "render": []})", "\"render\" must hold an object"},
      {R"({"velmora-job": 1, "render": {"text": null}})", "render.text: takes text"},
      {R"({"velmora-job": 1, "batch": {"name": ["a"]}})", "batch.name: takes text"},
      {R"({"velmora-job": 2})", "version 2 is newer"},
      {R"({"velmora-job": 1, "jobs": {}})", "unknown key \"jobs\""},
      {R"({"velmora-job": 1, "render": {"size": "1x1", "size": "2x2"}})",
       "\"size\" is given twice"},
      {R"({"velmora-job": 1, "render": {},})", "syntax error"},
      {R"({"velmora-job": 1} // note)", "syntax error"},
  };
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::trunc) << c.document;
    JobDocument job;
    std::string error;
    EXPECT_FALSE(ReadJobFile(file.string(), job, error)) << c.document;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.document << ": " << error;
  }
  JobDocument job;
  std::string error;
  EXPECT_FALSE(ParseJobText(
      R"({"velmora-job": 1, "x": )" + std::string(100, '[') + std::string(100, ']') + "}", job,
      error));
  EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
  EXPECT_FALSE(ReadJobFile((StagedInstall::Folder() / "missing.json").string(), job, error));
}

// Every place that asks what a written format does gets the same answer.
TEST(OutputFormats, OneTableAnswers) {
  const struct {
    const char* word;
    const char* name;
    int32_t windowIndex;
    bool alphaByDefault;  // the command line without --png-colors or --bmp-bits
    bool metadata;
  } cases[] = {
      {"JPEG", "jpg", 0, false, true},  {".jpe", "jpg", 0, false, true},
      {"gif", "gif", 1, false, false},  {"png", "png", 2, true, true},
      {"bmp", "bmp", 3, false, false},  {"tga", "tga", 4, true, false},
      {"WebP", "webp", 5, true, true},  {".AVIF", "avif", 6, true, false},
  };
  for (const auto& c : cases) {
    const OutputFormat* format = FindOutputFormat(c.word);
    ASSERT_NE(format, nullptr) << c.word;
    EXPECT_STREQ(format->name, c.name);
    EXPECT_EQ(format->windowIndex, c.windowIndex) << c.word;
    EXPECT_EQ(KeepsAlpha(*format, {2, false, 24}), c.alphaByDefault) << c.word;
    EXPECT_EQ(format->carriesMetadata, c.metadata) << c.word;
    if (c.windowIndex >= 0) {
      EXPECT_EQ(WindowFormat(c.windowIndex), format);
    }
  }
  EXPECT_EQ(FindOutputFormat("tiff"), nullptr);
  EXPECT_EQ(OutputFormatOfPath("a.b/photo"), nullptr);
  EXPECT_STREQ(OutputFormatOfPath("/x/Photo.JPEG")->name, "jpg");
  EXPECT_EQ(WindowFormatCount(), 7);
  const OutputFormat& png = *FindOutputFormat("png");
  const OutputFormat& bmp = *FindOutputFormat("bmp");
  EXPECT_FALSE(KeepsAlpha(png, {2, true, 24}));  // 24-bit colours chosen
  EXPECT_TRUE(KeepsAlpha(png, {3, true, 24}));
  EXPECT_TRUE(KeepsAlpha(bmp, {2, true, 32}));
}

// Job files are strict JSON: what a lenient reader would guess at is refused as JSON,
// before any key is looked at.
TEST(JobFile, StrictJson) {
  JobDocument job;
  std::string error;
  ASSERT_TRUE(ParseJobText(
      R"({"velmora-job": 1, "render": {"text": "\u00e9\ud83d\ude00\n", "sharpen": 0.25}})", job,
      error))
      << error;
  ASSERT_EQ(job.render.size(), 2u);
  EXPECT_EQ(job.render[0].value.text, "\xC3\xA9\xF0\x9F\x98\x80\n");
  EXPECT_EQ(job.render[1].value.text, "0.25");
  const char* const bad[] = {
      "",        "{",           "{\"a\":1,}", "[1,]",          "01", "{'a':1}", "{\"a\":1} x",
      "\"\\x\"", "\"\\ud800\"", "[1 2]",      "\"tab\there\"", "1.", "-"};
  for (const char* text : bad) {
    EXPECT_FALSE(ParseJobText(text, job, error)) << text;
    EXPECT_EQ(error.find("version"), std::string::npos) << text << ": " << error;
  }
}

}  // namespace
}  // namespace velmora::job

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
