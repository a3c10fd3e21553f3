// The module's own answers: its interface table, the ImageInfo record, and the failure
// reasons it prints on standard output.
#include "plugins/gif/gif_module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/gif/gif_test_support.h"

namespace velmora::formats::gif {
namespace {

using test::PictureBlock;

// A module made without raster services still answers its whole table: GIF reads and writes at 24
// and 32 bits, but offers no scaled read, thumbnail or video.
TEST(GifModule, AnswersTheInterfaceTable) {
  GifModule module;
  EXPECT_STREQ(module.GetExtensions(), ".gif");
  EXPECT_STREQ(module.GetMoreExtensions(), "");
  EXPECT_STREQ(module.GetDescription(), "GIF (Graphic Interchange Format)");
  EXPECT_EQ(module.IsVideoModule(), 0);
  EXPECT_EQ(module.IsVideoFile(test::FixturePath("rose89a.gif").c_str()), 0);
  EXPECT_EQ(module.CreateVideoReader(), nullptr);
  EXPECT_EQ(module.CanRead24(), 1);
  EXPECT_EQ(module.CanRead32(), 1);
  EXPECT_EQ(module.CanReadScaled24(), 0);
  EXPECT_EQ(module.CanReadScaled32(), 0);
  EXPECT_EQ(module.CanMakeThumbnail(), 0);
  // Even with an ordinary 10 x 10 request on a readable file, MakeThumbnail makes nothing and
  // reports err 1, as CanMakeThumbnail's 0 announces.
  int32_t err = 0, width = 10, height = 10, mode = 1;
  ImageInfo info;
  EXPECT_EQ(module.MakeThumbnail(test::FixturePath("rose89a.gif").c_str(), &info, &width, &height,
                                 &mode, &err),
            nullptr);
  EXPECT_EQ(err, 1);
  // ReadScaled32 answers 1, the same value GetImageInfo gives on failure further down, although
  // this file is readable.
  EXPECT_EQ(module.ReadScaled32(test::FixturePath("rose89a.gif").c_str(), nullptr), 1);
  EXPECT_EQ(module.CanWrite24(), 1);
  EXPECT_EQ(module.CanWrite32(), 1);
  EXPECT_EQ(module.colourCount(), 256);
}

TEST(GifModule, ImageInfoOfAFile) {
  GifModule module;
  ImageInfo info;
  testing::internal::CaptureStdout();
  // 0 is success here, and nothing is printed; frame count, rate and the reserved fields are the
  // fixed values that the failure cases below also check.
  ASSERT_EQ(module.GetImageInfo(test::FixturePath("rose_interlaced.gif").c_str(), &info), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(info.width, 70);
  EXPECT_EQ(info.height, 46);
  EXPECT_EQ(info.bitsPerPixel, 8);
  EXPECT_EQ(info.isVideo, 0);
  EXPECT_EQ(info.frameCount, 1);
  EXPECT_EQ(info.framesPerSecond, 25.0f);
  EXPECT_EQ(info.reserved1024, 1024);
  EXPECT_EQ(info.reserved1, 0);
  EXPECT_EQ(info.reserved2, 0);
}

// Writes test files under the test's temporary folder and removes each one when the fixture is
// destroyed, so they go even when an assertion stops a test early.
class GifModuleFiles : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = testing::TempDir() + "velmora_gif_" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    written_.push_back(path);
    return path;
  }
  ~GifModuleFiles() override {
    for (const std::string& path : written_) std::filesystem::remove(path);
  }
  GifModule module_;

 private:
  std::vector<std::string> written_;
};

TEST_F(GifModuleFiles, PrintsTheReasonOfAFailureWithoutALineEnd) {
  // The first three bytes are not GIF, so the header check is the one that fails.
  const std::string notGif = Write("not.gif", {'P', 'N', 'G', '8', '9', 'a', 0, 0, 0});
  // Bits 0-2 of the flags give 2^(n+1) entries: 8 here, of which 2 are present.
  const std::vector<uint8_t> cut = test::GifBuilder().Header().Screen(test::Table(8)).bytes();
  // 19 bytes are 6 of header, 7 of screen descriptor and 6 for two of the eight 3-byte table
  // entries.
  const std::string shortTable =
      Write("short.gif", std::vector<uint8_t>(cut.begin(), cut.begin() + 19));
  const std::string emptyScreen =
      Write("empty.gif", test::GifBuilder().Header().Screen().Trailer().bytes());
  struct Case {
    std::string path;
    const char* printed;
  };
  // Every case must fail in all three calls with the same printed text: a wrong header, a table
  // cut short, a file with no image, and a path that does not exist.
  const Case cases[] = {
      {notGif, "Invalid header."},
      {shortTable, "Unable to read global color map."},
      {emptyScreen, ""},  // a trailer before any image fails without a message
      {testing::TempDir() + "velmora_gif_missing.gif", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ImageInfo info;
    testing::internal::CaptureStdout();
    EXPECT_EQ(module_.GetImageInfo(c.path.c_str(), &info), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(info.frameCount, 1);  // the fixed fields are answered all the same
    EXPECT_EQ(info.reserved1024, 1024);

    // A 1 x 1 target block is supplied, so the failure cannot come from a missing picture; the
    // same block serves as both the 32-bit and the 24-bit target.
    PictureBlock block(1, 1, 32);
    int32_t err = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(module_.ReadImage32(c.path.c_str(), block.image32(), &err, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(err, 1);

    err = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(module_.ReadImage24(c.path.c_str(), block.image24(), &err, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(err, 1);
  }
}

TEST_F(GifModuleFiles, ReadIntoATargetClearsTheErrorFlag) {
  // err starts at 1 so that a successful read visibly sets it to 0; the block is sized to the
  // file's 70 x 46.
  PictureBlock block(70, 46, 32);
  int32_t err = 1;
  testing::internal::CaptureStdout();
  DibImage* image =
      module_.ReadImage32(test::FixturePath("rose87a.gif").c_str(), block.image32(), &err, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Given a target, the read fills it in place and returns that same pointer, with a 40-byte
  // header and no compression.
  ASSERT_EQ(image, block.image32());
  EXPECT_EQ(err, 0);
  EXPECT_EQ(image->header.size, 40u);
  EXPECT_EQ(Width(image), 70);
  EXPECT_EQ(Height(image), 46);
  EXPECT_EQ(image->header.bitCount, 32);
  EXPECT_EQ(image->header.compression, 0u);
  // Without raster services a picture cannot be made, and nothing is printed.
  testing::internal::CaptureStdout();
  EXPECT_EQ(module_.ReadImage32(test::FixturePath("rose87a.gif").c_str(), nullptr, &err, 1),
            nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(err, 1);
}

}  // namespace
}  // namespace velmora::formats::gif
