// The TIFF library against ImageMagick's decodings of the first page of the same files.
#include "plugins/formats/tiff/tiff_module.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <iterator>
#include <vector>

#include "tests/formats-lib/format_test_support.h"

namespace velmora::formats::tiff {
namespace {

using namespace velmora::formats::fixtures;

class TiffModuleTest : public ::testing::Test {
 protected:
  // Every test reads through the shared raster services from the test support, so they are
  // attached before any module call can allocate a picture.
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
  // A reader-only module still answers a write call: it returns 1, and the check below shows that
  // it creates no file while doing so.
  EXPECT_EQ(module_.WriteImage32(folder.File("x.tif").c_str(), picture.get()), 1);
  EXPECT_TRUE(folder.Entries().empty());
}

// Channel difference allowed for a pixel: exact when opaque; libtiff hands alpha
// premultiplied, so a colour at alpha a comes back within 255 / a.
int Allowed(uint8_t alpha) {
  // The allowance is 255 / alpha rounded up, with 0 at full opacity and no limit at alpha 0, where
  // no colour is defined. For example, alpha 100 gives (255 + 99) / 100 = 3, and alpha 1 gives
  // 255.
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
    // The picture must compare with a maximum below 256 before the loop below indexes the
    // reference at the decoded picture's coordinates.
    ASSERT_EQ(Compare(got, *reference).max < 256, true);
    int worst = 0;
    for (int32_t y = 0; y < got.height; ++y) {
      for (int32_t x = 0; x < got.width; ++x) {
        const uint8_t* a = got.At(x, y);
        const uint8_t* b = reference->At(x, y);
        // Alpha has no allowance: it has to match exactly, and only the colour channels get the
        // premultiplication slack.
        ASSERT_EQ(a[3], b[3]) << x << "," << y;
        for (int k = 0; k < 3; ++k) {
          // The allowance comes from the reference's alpha. A difference inside the allowance goes
          // to zero or below, so it never raises worst above its starting 0.
          worst = std::max(worst, std::abs(a[k] - b[k]) - Allowed(b[3]));
        }
      }
    }
    // Whatever is left over after the alpha allowance must stay within the case's own tolerance,
    // which is nonzero only for the cases that libtiff truncates.
    EXPECT_LE(worst, c.tolerance);
  }
}

// Unassociated alpha is stored apart from the colour; reading must give the stored
// values back, even where a premultiplied round trip would lose most of the colour
// (at alpha 1 a channel has only two premultiplied levels).
TEST_F(TiffModuleTest, UnassociatedAlphaKeepsTheStoredColours) {
  const uint8_t stored[][4] = {
      {200, 100, 50, 1},  {17, 250, 129, 3}, {90, 91, 92, 20},
      {255, 0, 128, 254}, {33, 66, 99, 0},   {1, 2, 3, 255},
  };
  // This gives six stored pixels, which form the width of each of the two rows.
  const uint32_t count = std::size(stored);
  // Both sample depths must give the same 8-bit values back.
  for (const int bits : {8, 16}) {
    SCOPED_TRACE(bits);
    ScratchFolder folder;
    const std::string file = folder.File("unassociated.tif");
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, count);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    // Each row is its own strip, and rows are written in order from 0, as libtiff needs for
    // compressed scanlines.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    for (uint32_t y = 0; y < 2; ++y) {
      std::vector<uint16_t> wide;
      std::vector<uint8_t> narrow;
      for (uint32_t x = 0; x < count; ++x) {
        for (int k = 0; k < 4; ++k) {
          // Row 1 is row 0 mirrored, so the rows can be told apart.
          const uint8_t value = stored[y == 0 ? x : count - 1 - x][k];
          narrow.push_back(value);
          // Multiplying by 257 puts the value in both bytes. For example, 200 gives 51400, whose
          // top byte is 200. Truncating gives 200 back, and so does rounding, because 51400 / 257
          // is exactly 200.
          wide.push_back(static_cast<uint16_t>(value * 257));
        }
      }
      // Both buffers are filled on every row, and only the one that matches the bit depth is
      // written.
      void* data = bits == 8 ? static_cast<void*>(narrow.data()) : wide.data();
      // Sample 0 is the only one to pass, because contiguous planar configuration keeps all four
      // samples of a pixel together.
      ASSERT_EQ(TIFFWriteScanline(tiff, data, y, 0), 1);
    }
    TIFFClose(tiff);

    ImageInfo info;
    ASSERT_EQ(module_.GetImageInfo(file.c_str(), &info), 0);
    // The file is reported as 32 bits per pixel at both sample depths, because the alpha counts as
    // a fourth channel.
    EXPECT_EQ(info.bitsPerPixel, 32);
    for (const int32_t rgbOrder : {0, 1}) {
      const DibPtr image(module_.ReadImage32(file.c_str(), nullptr, nullptr, rgbOrder));
      ASSERT_NE(image, nullptr);
      // The second argument tells FromDib that the picture was read red first, so both orders come
      // back in the same RGBA layout.
      const RgbaPicture got = FromDib(image.get(), rgbOrder == 1);
      for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < count; ++x) {
          // The expected pixel uses the same mirrored index as the writer, so row 1 is checked
          // against the reversed order.
          const uint8_t* want = stored[y == 0 ? x : count - 1 - x];
          const uint8_t* pixel = got.At(static_cast<int32_t>(x), static_cast<int32_t>(y));
          // The pixels are compared as vectors of int, so a failure prints numbers instead of raw
          // bytes.
          EXPECT_EQ(std::vector<int>(pixel, pixel + 4), std::vector<int>(want, want + 4))
              << x << "," << y << " order " << rgbOrder;
        }
      }
    }
  }
}

TEST_F(TiffModuleTest, EveryOrientationComesOutUpright) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const std::string name = "tiff/orient" + std::to_string(orientation);
    const auto reference = ReadPam(FixturePath(name + ".pam"));
    ASSERT_TRUE(reference.has_value());
    // Orientations 5 to 8 swap the axes, so their upright reference is 23 wide instead of 35. This
    // also checks that the fixtures pair up as expected.
    ASSERT_EQ(reference->width, orientation >= 5 ? 23 : 35);
    ImageInfo info;
    ASSERT_EQ(module_.GetImageInfo(FixturePath(name + ".tif").c_str(), &info), 0);
    EXPECT_EQ(info.width, reference->width);
    EXPECT_EQ(info.height, reference->height);
    for (const int32_t rgbOrder : {0, 1}) {
      const DibPtr image(
          module_.ReadImage32(FixturePath(name + ".tif").c_str(), nullptr, nullptr, rgbOrder));
      ASSERT_NE(image, nullptr);
      // After orientation is applied, the result must be exact in both channel orders.
      EXPECT_EQ(Compare(FromDib(image.get(), rgbOrder == 1), *reference).max, 0);
    }
  }
}

TEST_F(TiffModuleTest, RedFirstOrder) {
  const std::string file = FixturePath("tiff/rgb_lzw.tif");
  const DibPtr image(module_.ReadImage32(file.c_str(), nullptr, nullptr, 1));
  ASSERT_NE(image, nullptr);
  // The reference PAM is dereferenced without a check. A missing fixture would make this test fail
  // while still reading the image.
  EXPECT_EQ(Compare(FromDib(image.get(), true), *ReadPam(FixturePath("tiff/rgb_lzw.pam"))).max, 0);
}

// Tiles may reach far past the picture; only the rows inside it are read, so a tile
// claiming a million rows over a 16-row picture costs 16 rows. Floating-point samples
// take the reader's own path rather than libtiff's RGBA interface.
TEST_F(TiffModuleTest, TilesTallerThanThePictureReadOnlyThePicture) {
  constexpr uint32_t kSide = 16;
  ScratchFolder folder;
  const std::string file = folder.File("tall_tiles.tif");
  TIFF* tiff = TIFFOpen(file.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kSide);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kSide);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 32);
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kSide);
  // The tile is declared 1 << 20 rows tall, which is 1,048,576 rows, against a picture of 16 rows.
  TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t{1} << 20);
  std::vector<float> rows(kSide * kSide);
  // The file holds 256 floats, and pixel i holds i / 255, so each value maps back to byte i when
  // multiplied by 255.
  for (uint32_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<float>(i % 256) / 255.0f;
  // Only 16 × 16 × 4 = 1024 bytes go into the tile, far less than a full tile of that height would
  // take.
  ASSERT_GT(TIFFWriteRawTile(tiff, 0, rows.data(), static_cast<tmsize_t>(rows.size() * 4)), 0);
  TIFFClose(tiff);

  const DibPtr image(module_.ReadImage32(file.c_str(), nullptr, nullptr, 1));
  ASSERT_NE(image, nullptr);
  const RgbaPicture got = FromDib(image.get(), true);
  ASSERT_EQ(got.width, static_cast<int32_t>(kSide));
  ASSERT_EQ(got.height, static_cast<int32_t>(kSide));
  for (const uint32_t i : {0u, 17u, 128u, 255u}) {
    // Pixel i sits at column i % 16 and row i / 16. For example, 17 is at (1, 1).
    const uint8_t* pixel = got.At(static_cast<int32_t>(i % kSide), static_cast<int32_t>(i / kSide));
    // For grey input, the red channel carries the scaled sample, so i / 255 must come back as
    // exactly i.
    EXPECT_EQ(pixel[0], i % 256) << i;
    // A single grey sample with no extra samples is read as fully opaque.
    EXPECT_EQ(pixel[3], 255) << i;
  }
}

TEST_F(TiffModuleTest, DamagedFilesFailCleanly) {
  ScratchFolder folder;
  WriteFileBytes(folder.File("empty.tif"), {});
  WriteFileBytes(folder.File("header-only.tif"), {'I', 'I', 42, 0, 8, 0, 0, 0});
  // These are real PNG bytes given a .tif name, so the reader has to reject the file by its
  // content and not by its name.
  WriteFileBytes(folder.File("png.tif"), ReadFileBytes(FixturePath("png/rgb8.png")));
  const std::string files[] = {FixturePath("tiff/truncated.tif"), folder.File("empty.tif"),
                               folder.File("header-only.tif"), folder.File("png.tif"),
                               folder.File("missing.tif")};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    int32_t err = -1;
    EXPECT_EQ(module_.ReadImage32(file.c_str(), nullptr, &err, 0), nullptr);
    // Every damaged file must both return null and set the error flag to 1.
    EXPECT_EQ(err, 1);
  }
  ImageInfo info;
  // The info call is checked only on the PNG-content file, where it must return 1.
  EXPECT_EQ(module_.GetImageInfo(folder.File("png.tif").c_str(), &info), 1);
}

}  // namespace
}  // namespace velmora::formats::tiff
