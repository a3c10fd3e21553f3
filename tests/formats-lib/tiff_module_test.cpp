// The TIFF library against ImageMagick's decodings of the first page of the same files.
#include "plugins/formats/tiff/tiff_module.h"

#include <gtest/gtest.h>

#include "tests/formats-lib/format_test_support.h"

namespace velmora::formats::tiff {
namespace {

using namespace velmora::formats::fixtures;

class TiffModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { module_.AttachRasterServices(&Raster()); }
  TiffModule module_;
};

TEST_F(TiffModuleTest, AnswersAsAReaderOnly) {
  EXPECT_STREQ(module_.GetExtensions(), ".tif .tiff");
  EXPECT_EQ(module_.CanRead32(), 1);
  EXPECT_EQ(module_.CanWrite32(), 0);
  EXPECT_EQ(module_.CanWrite24(), 0);
  EXPECT_EQ(module_.CanMakeThumbnail(), 0);
  ScratchFolder folder;
  const DibPtr picture(Raster().CreateImage32(2, 2, nullptr));
  EXPECT_EQ(module_.WriteImage32(folder.File("x.tif").c_str(), picture.get()), 1);
  EXPECT_TRUE(folder.Entries().empty());
}

// Channel difference allowed for a pixel: exact when opaque; libtiff hands alpha
// premultiplied, so a colour at alpha a comes back within 255 / a.
int Allowed(uint8_t alpha) {
  return alpha == 255 ? 0 : alpha == 0 ? 255 : (255 + alpha - 1) / alpha;
}

TEST_F(TiffModuleTest, ReadsTheFirstPageLikeThePeer) {
  struct Case {
    const char* name;
    int32_t bits;
    int32_t width, height;
    // Beyond the alpha allowance. libtiff makes 8 bits of 16-bit grey samples and
    // 16-bit palette entries by dropping the low byte, where the reference rounds.
    int tolerance;
  };
  const Case cases[] = {
      {"rgb_none", 24, 70, 46, 0},
      {"rgb_lzw", 24, 70, 46, 0},
      {"rgb_deflate_tiled", 24, 70, 46, 0},
      {"rgb_jpeg", 24, 70, 46, 0},
      {"grey16", 16, 70, 46, 1},
      {"palette", 8, 70, 46, 1},
      {"bilevel", 1, 70, 46, 0},
      {"cmyk", 24, 70, 46, 1},
      {"rgba_unassociated", 32, 70, 46, 0},
      {"rgba_associated", 32, 70, 46, 0},
      {"two_pages", 24, 70, 46, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = FixturePath(std::string("tiff/") + c.name + ".tif");
    ImageInfo info;
    ASSERT_EQ(module_.GetImageInfo(file.c_str(), &info), 0);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.bitsPerPixel, c.bits);
    EXPECT_EQ(info.reserved1024, 1024);

    int32_t err = -1;
    const DibPtr image(module_.ReadImage32(file.c_str(), nullptr, &err, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(err, 0);
    const auto reference = ReadPam(FixturePath(std::string("tiff/") + c.name + ".pam"));
    ASSERT_TRUE(reference.has_value());
    const RgbaPicture got = FromDib(image.get());
    ASSERT_EQ(Compare(got, *reference).max < 256, true);
    int worst = 0;
    for (int32_t y = 0; y < got.height; ++y) {
      for (int32_t x = 0; x < got.width; ++x) {
        const uint8_t* a = got.At(x, y);
        const uint8_t* b = reference->At(x, y);
        ASSERT_EQ(a[3], b[3]) << x << "," << y;
        for (int k = 0; k < 3; ++k) {
          worst = std::max(worst, std::abs(a[k] - b[k]) - Allowed(b[3]));
        }
      }
    }
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST_F(TiffModuleTest, EveryOrientationComesOutUpright) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const std::string name = "tiff/orient" + std::to_string(orientation);
    const auto reference = ReadPam(FixturePath(name + ".pam"));
    ASSERT_TRUE(reference.has_value());
    ASSERT_EQ(reference->width, orientation >= 5 ? 23 : 35);
    ImageInfo info;
    ASSERT_EQ(module_.GetImageInfo(FixturePath(name + ".tif").c_str(), &info), 0);
    EXPECT_EQ(info.width, reference->width);
    EXPECT_EQ(info.height, reference->height);
    for (const int32_t rgbOrder : {0, 1}) {
      const DibPtr image(
          module_.ReadImage32(FixturePath(name + ".tif").c_str(), nullptr, nullptr, rgbOrder));
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(Compare(FromDib(image.get(), rgbOrder == 1), *reference).max, 0);
    }
  }
}

TEST_F(TiffModuleTest, RedFirstOrder) {
  const std::string file = FixturePath("tiff/rgb_lzw.tif");
  const DibPtr image(module_.ReadImage32(file.c_str(), nullptr, nullptr, 1));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Compare(FromDib(image.get(), true), *ReadPam(FixturePath("tiff/rgb_lzw.pam"))).max, 0);
}

TEST_F(TiffModuleTest, DamagedFilesFailCleanly) {
  ScratchFolder folder;
  WriteFileBytes(folder.File("empty.tif"), {});
  WriteFileBytes(folder.File("header-only.tif"), {'I', 'I', 42, 0, 8, 0, 0, 0});
  WriteFileBytes(folder.File("png.tif"), ReadFileBytes(FixturePath("png/rgb8.png")));
  const std::string files[] = {FixturePath("tiff/truncated.tif"), folder.File("empty.tif"),
                               folder.File("header-only.tif"), folder.File("png.tif"),
                               folder.File("missing.tif")};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    int32_t err = -1;
    EXPECT_EQ(module_.ReadImage32(file.c_str(), nullptr, &err, 0), nullptr);
    EXPECT_EQ(err, 1);
  }
  ImageInfo info;
  EXPECT_EQ(module_.GetImageInfo(folder.File("png.tif").c_str(), &info), 1);
}

}  // namespace
}  // namespace velmora::formats::tiff
