// Reads that make their pictures through the raster services: the picture's layout,
// and on a decoding failure the picture made for it is freed again (the leak checker of
// the sanitizer build watches that).
#include <gtest/gtest.h>

#include "plugins/gif/gif_module.h"
#include "plugins/rasterkit/rasterkit.h"
#include "tests/gif/gif_test_support.h"

namespace velmora::formats::gif {
namespace {

TEST(GifModuleRaster, MakesThirtyTwoAndTwentyFourBitPictures) {
  RasterServices* raster = rasterkit::Services();
  GifModule module(raster);
  const test::RgbPicture expected = test::LoadPpm(test::FixturePath("wide_table_code2.ppm"));
  const std::string path = test::FixturePath("wide_table_code2.gif");

  int32_t err = -1;
  DibImage* image = module.ReadImage32(path.c_str(), nullptr, &err, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(test::TopDownRgb(image), expected.rgb);
  raster->FreeImage32(image);

  err = -1;
  Image24* image24 = module.ReadImage24(path.c_str(), nullptr, &err, 1);
  ASSERT_NE(image24, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(image24->header.width, expected.width);
  EXPECT_EQ(image24->header.height, expected.height);
  EXPECT_EQ(image24->header.bitCount, 24);
  for (int32_t y = 0; y < expected.height; ++y) {
    const uint8_t* row = Bytes(image24) + (expected.height - 1 - y) * Row24Bytes(expected.width);
    const uint8_t* want = &expected.rgb[3 * static_cast<size_t>(y) * expected.width];
    EXPECT_EQ(std::vector<uint8_t>(row, row + 3 * expected.width),
              std::vector<uint8_t>(want, want + 3 * expected.width))
        << "row " << y;
  }
  raster->FreeImage24(image24);
}

TEST(GifModuleRaster, DecodingFailureFreesThePictureItMade) {
  GifModule module(rasterkit::Services());
  // The picture is made before the pixels turn out to be missing.
  const std::vector<uint8_t> whole = test::LoadFile(test::FixturePath("rose89a.gif"));
  const std::string path = testing::TempDir() + "velmora_gif_cut.gif";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(whole.data(), 1, 2000, file);
  std::fclose(file);

  int32_t err = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(module.ReadImage32(path.c_str(), nullptr, &err, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error detected reading image pixels.");
  EXPECT_EQ(err, 1);
  err = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(module.ReadImage24(path.c_str(), nullptr, &err, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error detected reading image pixels.");
  EXPECT_EQ(err, 1);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace velmora::formats::gif
