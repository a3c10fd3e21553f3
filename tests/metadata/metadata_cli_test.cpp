// Metadata in results through the staged velmora-cli: none by default, everything or
// only the copyright with --keep-metadata, fitted to the result; formats that carry
// none; a source whose metadata cannot go along; info --json's facts; the watermark's
// file date; job files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/metadata/photo_fixture.h"
#include "tests/pipeline/cli_run.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::MetadataKeys;
using testing::Quoted;
using testing::RunCli;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class MetadataCli : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::StagedInstall::Folder() /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    photo_ = folder_ / "photo.jpg";
    ASSERT_TRUE(testing::WriteQuarters(photo_.string(), 200, 100));
    testing::AddCameraMetadata(photo_.string());
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  fs::path photo_;
};

const std::set<std::string> kCopyrightKeys = {
    "Exif.Image.Artist",        "Exif.Image.Copyright",
    "Exif.Image.DateTime",      "Exif.Photo.DateTimeOriginal",
    "Iptc.Application2.Byline", "Iptc.Application2.Copyright",
    "Xmp.dc.creator",           "Xmp.dc.rights"};

bool HasAll(const std::set<std::string>& keys, const std::set<std::string>& wanted) {
  for (const std::string& key : wanted) {
    if (!keys.count(key)) return false;
  }
  return true;
}

bool HasAnyOf(const std::set<std::string>& keys, const std::string& prefix) {
  for (const std::string& key : keys) {
    if (key.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// Every command that writes results, in both formats that carry metadata, with each
// choice: by default nothing leaves; all of it, or only who made it, who owns it and when.
TEST_F(MetadataCli, ResultsCarryWhatWasAskedFor) {
  struct Case {
    const char* command;  // with IN and OUT to fill
    const char* keep;
  };
  const Case cases[] = {
      {"render --plain --size 120x90 IN -o OUT", ""},
      {"render --plain --size 120x90 IN -o OUT", "--keep-metadata"},
      {"render --plain --size 120x90 IN -o OUT", "--keep-metadata=all"},
      {"render --plain --size 120x90 IN -o OUT", "--keep-metadata=copyright"},
      {"render --plain --size 120x90 IN -o OUT", "--keep-metadata=none"},
      {"convert IN OUT", ""},
      {"convert IN OUT", "--keep-metadata"},
      {"thumbnail --size 50x50 IN OUT", "--keep-metadata=copyright"},
  };
  for (const char* extension : {".jpg", ".png"}) {
    for (const Case& c : cases) {
      const fs::path out = folder_ / (std::string("out") + extension);
      fs::remove(out);
      std::string command = c.command;
      command.replace(command.find("IN"), 2, Quoted(photo_));
      command.replace(command.find("OUT"), 3, Quoted(out));
      const testing::CliRun run = RunCli(command + " " + c.keep, true);
      SCOPED_TRACE(command + " " + c.keep);
      ASSERT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(run.errors, "");
      const std::set<std::string> keys = MetadataKeys(out.string());
      const std::string keep = c.keep;
      if (keep.empty() || keep == "--keep-metadata=none") {
        EXPECT_TRUE(keys.empty()) << *keys.begin();
        continue;
      }
      EXPECT_TRUE(HasAll(keys, kCopyrightKeys));
      const bool all = keep != "--keep-metadata=copyright";
      EXPECT_EQ(HasAnyOf(keys, "Exif.GPSInfo."), all);
      EXPECT_EQ(keys.count("Exif.Image.Make"), all ? 1u : 0u);
      EXPECT_EQ(keys.count("Iptc.Application2.City"), all ? 1u : 0u);
      EXPECT_EQ(keys.count("Xmp.photoshop.City"), all ? 1u : 0u);

      // Upright, of the result's own size, and no thumbnail of the uncropped source.
      Exiv2::Image::AutoPtr result = Exiv2::ImageFactory::open(out.string());
      result->readMetadata();
      Exiv2::ExifData& exif = result->exifData();
      EXPECT_GT(result->pixelWidth(), 0);
      EXPECT_EQ(exif["Exif.Image.Orientation"].toLong(), 1);
      EXPECT_EQ(exif["Exif.Photo.PixelXDimension"].toLong(), result->pixelWidth());
      EXPECT_EQ(exif["Exif.Photo.PixelYDimension"].toLong(), result->pixelHeight());
      EXPECT_EQ(Exiv2::ExifThumbC(exif).copy().size_, 0);
      if (all) {
        EXPECT_EQ(result->xmpData()["Xmp.tiff.Orientation"].toString(), "1");
      }
    }
  }
}

// Formats that cannot carry metadata are written without it, with a note.
TEST_F(MetadataCli, FormatsWithoutMetadataSayTheyDropIt) {
  for (const char* extension : {".gif", ".bmp", ".tga"}) {
    const fs::path out = folder_ / (std::string("out") + extension);
    const testing::CliRun run =
        RunCli("convert --keep-metadata " + Quoted(photo_) + " " + Quoted(out), true);
    EXPECT_EQ(run.status, 0) << extension;
    EXPECT_NE(run.errors.find("carries no metadata"), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_TRUE(fs::is_regular_file(out));
    // Without the option, not a word.
    EXPECT_EQ(RunCli("convert " + Quoted(photo_) + " " + Quoted(out), true).errors, "");
  }
}

// A JPEG's XMP block holds at most 64 KiB; a PNG's may hold more. Such metadata cannot
// go along, but the picture still replaces the old result whole.
TEST_F(MetadataCli, MetadataThatCannotBeWrittenLeavesAWholePicture) {
  const fs::path source = folder_ / "big.png";
  ASSERT_TRUE(testing::WriteQuarters(source.string(), 80, 60));
  {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(source.string());
    image->readMetadata();
    image->exifData()["Exif.Image.Artist"] = "Ada Painter";
    image->xmpData()["Xmp.dc.description"] = std::string(70000, 'x');
    image->writeMetadata();
  }
  ASSERT_TRUE(MetadataKeys(source.string()).count("Xmp.dc.description"));

  const fs::path out = folder_ / "out.jpg";
  std::ofstream(out) << "an older result";
  const testing::CliRun run = RunCli(
      "render --plain --size 40x30 --keep-metadata " + Quoted(source) + " -o " + Quoted(out), true);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("metadata not kept"), std::string::npos) << run.errors;
  const testing::CliRun info = RunCli("info --json " + Quoted(out), true);
  ASSERT_EQ(info.status, 0) << info.errors;
  EXPECT_NE(info.output.find("\"width\": 40"), std::string::npos) << info.output;
  EXPECT_TRUE(MetadataKeys(out.string()).empty());

  // A failed write keeps the older result as it was.
  const fs::path blocked = folder_ / "no-such-folder" / "out.jpg";
  EXPECT_NE(
      RunCli("render --plain --keep-metadata " + Quoted(photo_) + " -o " + Quoted(blocked)).status,
      0);
  EXPECT_FALSE(fs::exists(blocked));
  EXPECT_FALSE(fs::exists(folder_ / "no-such-folder"));
}

TEST_F(MetadataCli, InfoJsonReportsTheFileFacts) {
  const fs::path withProfile = folder_ / "profiled.jpg";
  fs::copy_file(photo_, withProfile);
  testing::EmbedSrgbProfile(withProfile.string());
  const fs::path plain = folder_ / "plain.png";
  ASSERT_TRUE(testing::WriteQuarters(plain.string(), 30, 20));

  const testing::CliRun run = RunCli(
      "info --json " + Quoted(photo_) + " " + Quoted(withProfile) + " " + Quoted(plain), true);
  ASSERT_EQ(run.status, 0) << run.errors;
  const nlohmann::json document = nlohmann::json::parse(run.output, nullptr, false);
  ASSERT_TRUE(document.is_array()) << run.output;
  ASSERT_EQ(document.size(), 3u);
  const nlohmann::json& photo = document[0];
  const nlohmann::json& profiled = document[1];
  const nlohmann::json& png = document[2];

  EXPECT_EQ(photo["orientation"].get<double>(), 6);
  EXPECT_EQ(photo["dateTaken"].get<std::string>(), "2019-07-14T18:30:05");
  EXPECT_TRUE(photo["profile"].is_null());
  EXPECT_EQ(photo["fileSize"].get<double>(), static_cast<double>(fs::file_size(photo_)));
  EXPECT_EQ(profiled["profile"].get<std::string>(), "sRGB built-in");
  EXPECT_EQ(profiled["format"].get<std::string>(), photo["format"].get<std::string>());
  EXPECT_FALSE(photo["format"].get<std::string>().empty());

  EXPECT_EQ(png["orientation"].get<double>(), 1);
  EXPECT_TRUE(png["dateTaken"].is_null());
  EXPECT_TRUE(png["profile"].is_null());
  EXPECT_EQ(png["fileSize"].get<double>(), static_cast<double>(fs::file_size(plain)));
  EXPECT_NE(png["format"].get<std::string>(), photo["format"].get<std::string>());
}

// The text watermark's file date is the day the photo was taken: the date tokens draw
// exactly the pixels of that date written out.
TEST_F(MetadataCli, WatermarkFileDateIsTheDateTaken) {
  const fs::path tokens = folder_ / "tokens.png";
  const fs::path literal = folder_ / "literal.png";
  const std::string common =
      "render --plain --size 200x100 " + Quoted(photo_) + " --text-color 000000 ";
  ASSERT_EQ(RunCli(common + "--text '#yyyy-#MM-#dd' -o " + Quoted(tokens)).status, 0);
  ASSERT_EQ(RunCli(common + "--text '2019-07-14' -o " + Quoted(literal)).status, 0);
  EXPECT_EQ(ReadAll(tokens), ReadAll(literal));
  const fs::path other = folder_ / "other.png";
  ASSERT_EQ(RunCli(common + "--text '2019-07-15' -o " + Quoted(other)).status, 0);
  EXPECT_NE(ReadAll(tokens), ReadAll(other));  // the date is drawn at all
}

// The job file's key is the option's name; a value it does not know is refused by name.
TEST_F(MetadataCli, JobFilesCarryTheChoice) {
  const fs::path job = folder_ / "job.json";
  std::ofstream(job) << R"({"velmora-job": 1, "render": {"keep-metadata": "copyrights"}})";
  const testing::CliRun refused = RunCli("render --job " + Quoted(job) + " " + Quoted(photo_) +
                                         " -o " + Quoted(folder_ / "x.jpg"));
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.output.find("render.keep-metadata"), std::string::npos) << refused.output;

  std::ofstream(job, std::ios::trunc)
      << R"({"velmora-job": 1, "render": {"plain": true, "keep-metadata": "copyright"}})";
  const fs::path out = folder_ / "out";
  const testing::CliRun run =
      RunCli("batch --job " + Quoted(job) + " " + Quoted(photo_) + " -o " + Quoted(out), true);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::set<std::string> keys = MetadataKeys((out / "photo.jpg").string());
  EXPECT_TRUE(HasAll(keys, kCopyrightKeys));
  EXPECT_FALSE(HasAnyOf(keys, "Exif.GPSInfo."));

  // Saved from the command line, the choice comes back as the same key.
  const fs::path saved = folder_ / "saved.json";
  ASSERT_EQ(RunCli("batch --keep-metadata=all --save-job " + Quoted(saved)).status, 0);
  EXPECT_NE(ReadAll(saved).find("\"keep-metadata\": \"all\""), std::string::npos) << ReadAll(saved);
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new velmora::testing::StagedInstall);
  return RUN_ALL_TESTS();
}
