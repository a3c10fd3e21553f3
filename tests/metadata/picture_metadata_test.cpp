// Reading photos' metadata: the date taken and its fallbacks, orientation, the profile's
// name, files whose metadata is broken, and the date the program takes as a file's date.
#include "app/metadata/picture_metadata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/image_source.h"
#include "app/metadata/metadata_backend.h"
#include "imaging/dates/date_tokens.h"
#include "tests/metadata/photo_fixture.h"

// The exiv2 part, linked into the tests.
extern "C" const velmora::metadata::MetadataBackend* VelmoraMetadataBackend();

namespace velmora {
namespace {

namespace fs = std::filesystem;
using metadata::DateTime;

TEST(ExifDate, ParsesOnlyRealDates) {
  struct Case {
    const char* text;
    std::optional<DateTime> expected;
  };
  const Case cases[] = {
      {"2019:07:14 18:30:05", DateTime{2019, 7, 14, 18, 30, 5}},
      {"2019:07:14 18:30:05  ", DateTime{2019, 7, 14, 18, 30, 5}},  // padded
      {"2024:02:29 00:00:00", DateTime{2024, 2, 29, 0, 0, 0}},      // leap day
      {"2000:02:29 23:59:59", DateTime{2000, 2, 29, 23, 59, 59}},
      {"0000:00:00 00:00:00", std::nullopt},  // cameras without a clock
      {"    :  :     :  :  ", std::nullopt},
      {"", std::nullopt},
      {"2023:02:29 12:00:00", std::nullopt},  // no leap year
      {"1900:02:29 12:00:00", std::nullopt},
      {"2019:13:01 12:00:00", std::nullopt},
      {"2019:04:31 12:00:00", std::nullopt},
      {"2019:07:14 24:00:00", std::nullopt},
      {"2019-07-14 18:30:05", std::nullopt},
      {"2019:07:14T18:30:05", std::nullopt},
      {"2019:07:14 18:30:05 extra", std::nullopt},
      {"2019:07:14", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(metadata::ParseExifDate(c.text), c.expected) << '"' << c.text << '"';
  }
  // NULs pad fixed-size fields.
  EXPECT_EQ(metadata::ParseExifDate(std::string_view("2019:07:14 18:30:05\0\0", 21)),
            (DateTime{2019, 7, 14, 18, 30, 5}));
  EXPECT_EQ(metadata::IsoText(DateTime{987, 1, 2, 3, 4, 5}), "0987-01-02T03:04:05");
  EXPECT_EQ(metadata::AsUtcTimePoint(DateTime{2019, 7, 14, 18, 30, 5}).time_since_epoch(),
            std::chrono::seconds(1563129005));
}

class PhotoFacts : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::StagedInstall::Folder() /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A 64 x 48 JPEG with the camera's metadata, its date taken being `dateTaken`.
  std::string Photo(const std::string& dateTaken = "2019:07:14 18:30:05") {
    const std::string path = (folder_ / "photo.jpg").string();
    EXPECT_TRUE(testing::WriteQuarters(path, 64, 48));
    testing::AddCameraMetadata(path, dateTaken);
    return path;
  }

  fs::path folder_;
};

TEST_F(PhotoFacts, DateTakenFallsBackToDateTime) {
  struct Case {
    const char* original;
    const char* expected;
  };
  const Case cases[] = {
      {"2019:07:14 18:30:05", "2019-07-14T18:30:05"},
      {"0000:00:00 00:00:00", "2020-01-02T03:04:05"},  // blank: the file's DateTime
      {"", "2020-01-02T03:04:05"},
  };
  for (const Case& c : cases) {
    const metadata::PictureFacts facts = metadata::ReadPictureFacts(Photo(c.original));
    ASSERT_TRUE(facts.dateTaken) << c.original;
    EXPECT_EQ(metadata::IsoText(*facts.dateTaken), c.expected);
    EXPECT_EQ(facts.orientation, 6);
    EXPECT_TRUE(facts.hasMetadata);
    EXPECT_FALSE(facts.profileDescription);
  }
}

TEST_F(PhotoFacts, ProfileDescriptionComesFromTheEmbeddedProfile) {
  const std::string path = Photo();
  testing::EmbedSrgbProfile(path);
  EXPECT_EQ(metadata::ReadPictureFacts(path).profileDescription, "sRGB built-in");
}

// Files without metadata, or whose metadata is damaged, have none: never an exception.
TEST_F(PhotoFacts, BrokenOrMissingMetadataGivesDefaults) {
  const std::string plain = (folder_ / "plain.png").string();
  ASSERT_TRUE(testing::WriteQuarters(plain, 20, 10));

  // An EXIF block whose directory points far outside it.
  std::string jpeg = "\xFF\xD8\xFF\xE1";
  const std::string exif =
      std::string("Exif\0\0MM\0\x2A\x7F\xFF\xFF\xF0", 14) + std::string(40, '\xEE');
  jpeg += static_cast<char>((exif.size() + 2) >> 8);
  jpeg += static_cast<char>((exif.size() + 2) & 0xFF);
  jpeg += exif;
  std::ifstream in(VELMORA_SOURCE_DIR "/tests/formats-lib/fixtures/jpeg/baseline.jpg",
                   std::ios::binary);
  const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  jpeg += rest.substr(2);
  const std::string broken = (folder_ / "broken.jpg").string();
  std::ofstream(broken, std::ios::binary) << jpeg;

  for (const std::string& path :
       {plain, broken, (folder_ / "missing.jpg").string(), folder_.string()}) {
    const metadata::PictureFacts facts = metadata::ReadPictureFacts(path);
    EXPECT_FALSE(facts.dateTaken) << path;
    EXPECT_EQ(facts.orientation, 1) << path;
    EXPECT_FALSE(facts.profileDescription) << path;
    EXPECT_FALSE(metadata::ReadDateTaken(path)) << path;
  }
}

// A copied photo's birth time is the day of the copy; its file date is the day it was
// taken. Without a date taken, the file system's time stands.
TEST_F(PhotoFacts, FileDateIsTheDateTaken) {
  const std::string photo = Photo();
  const auto taken = std::chrono::system_clock::time_point(std::chrono::seconds(1563129005));
  EXPECT_EQ(imaging::dates::FileDate(photo), taken);
  EXPECT_EQ(app::MakeImageSource(photo)->creationTime, 1563129005);
  EXPECT_EQ(imaging::dates::ExpandDateTokens("#yyyy-#MM-#dd", photo, imaging::dates::kDateSourceFile), "2019-07-14");

  const std::string plain = (folder_ / "plain.png").string();
  ASSERT_TRUE(testing::WriteQuarters(plain, 20, 10));
  EXPECT_EQ(imaging::dates::FileDate(plain), imaging::dates::FileCreationTime(plain));
  EXPECT_NE(app::MakeImageSource(plain)->creationTime, 1563129005);
}

// A chunk of `type` and `data` put before a PNG's IEND.
void AddPngChunk(const std::string& path, const std::string& type, const std::string& data) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  const std::string body = type + data;
  uint32_t crc = 0xffffffffu;
  for (unsigned char c : body) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xffffffffu;
  const auto be = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  bytes.insert(bytes.size() - 12, be(static_cast<uint32_t>(data.size())) + body + be(crc));
  std::ofstream(path, std::ios::binary) << bytes;
}

// PNG and JPEG files the quick look answers without exiv2 must read exactly as exiv2 reads them,
// and those it hands on must be the ones exiv2 finds something in.
TEST_F(PhotoFacts, PlainPngsReadAsExiv2ReadsThem) {
  const metadata::MetadataBackend* exiv2 = VelmoraMetadataBackend();
  ASSERT_NE(exiv2, nullptr);
  struct Case {
    const char* name;
    void (*add)(const std::string& path);
    bool hasMetadata;
    bool pngOnly = false;
  };
  const Case cases[] = {
      {"plain", [](const std::string&) {}, false},
      {"software text",
       [](const std::string& p) { AddPngChunk(p, "tEXt", std::string("Software\0x", 10)); }, false,
       true},
      {"comment",
       [](const std::string& p) { AddPngChunk(p, "tEXt", std::string("Comment\0hello", 13)); },
       false, true},
      {"camera", [](const std::string& p) { testing::AddCameraMetadata(p); }, true},
      {"profile", [](const std::string& p) { testing::EmbedSrgbProfile(p); }, false},
  };
  for (const std::string extension : {".png", ".jpg"}) {
    for (const Case& c : cases) {
      if (c.pngOnly && extension != ".png") continue;
      SCOPED_TRACE(c.name + extension);
      const std::string path = (folder_ / "picture").string() + extension;
      ASSERT_TRUE(testing::WriteQuarters(path, 20, 10));
      c.add(path);
      const metadata::PictureFacts quick = metadata::ReadPictureFacts(path);
      const metadata::PictureFacts full = exiv2->readFacts(path);
      EXPECT_EQ(quick.hasMetadata, c.hasMetadata);
      EXPECT_EQ(quick.hasMetadata, full.hasMetadata);
      EXPECT_EQ(quick.dateTaken, full.dateTaken);
      EXPECT_EQ(quick.orientation, full.orientation);
      EXPECT_EQ(quick.profileDescription, full.profileDescription);
      EXPECT_EQ(metadata::ReadDateTaken(path), exiv2->readDateTaken(path));
    }
  }
}

}  // namespace
}  // namespace velmora
