// The PNG library against ImageMagick's decodings of files made by ImageMagick and
// GraphicsMagick, and its writer read back through libpng.
#include "plugins/formats/png/png_module.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>

#include "tests/formats-lib/format_test_support.h"

namespace velmora::formats::png {
namespace {

using namespace velmora::formats::fixtures;

class PngModuleTest : public ::testing::Test {
 protected:
  // Each test gets a fresh module tied to the shared raster services, so settings handed over by
  // Hand do not leak between tests.
  void SetUp() override { module_.AttachRasterServices(&Raster()); }

  // Unlike the JPEG fixture's helper, this takes a full path, so it also reads files written to
  // scratch folders.
  DibPtr Read(const std::string& path, int32_t* err = nullptr, int32_t rgbOrder = 0) {
    return DibPtr(module_.ReadImage32(path.c_str(), nullptr, err, rgbOrder));
  }
  // Hands over a four-value settings record. The tests vary only the first two values, the colour
  // mode and interlacing, and every record must be accepted with 0.
  void Hand(int32_t mode, int32_t interlaced) {
    const int32_t record[4] = {mode, interlaced, 0, 1};
    EXPECT_EQ(module_.SetWriteSettings(record), 0);
  }

  PngModule module_;
};

// The PNG module reads and writes 32 bits and supports scaled reads only into 32 bits. It makes no
// thumbnails of its own.
TEST_F(PngModuleTest, AnswersAsAStillPictureReaderWriter) {
  EXPECT_STREQ(module_.GetExtensions(), ".png");
  EXPECT_EQ(module_.IsVideoModule(), 0);
  EXPECT_EQ(module_.CanRead32(), 1);
  EXPECT_EQ(module_.CanWrite32(), 1);
  EXPECT_EQ(module_.CanMakeThumbnail(), 0);
  EXPECT_EQ(module_.CanReadScaled32(), 1);
  EXPECT_EQ(module_.CanReadScaled24(), 0);
}

TEST_F(PngModuleTest, ReadsEveryKindExactlyLikeThePeer) {
  struct Case {
    const char* name;
    int32_t bits;
  };
  // The reported bits are the file's depth times its channels (rgb16 gives 48). Any kind with
  // alpha or tRNS transparency reports 32, even at 16 bits per channel. Every kind must match the
  // peer exactly.
  const Case cases[] = {
      {"grey1", 1},
      {"grey2", 2},
      {"grey4", 4},
      {"grey8", 8},
      {"grey16", 16},
      {"rgb8", 24},
      {"rgb16", 48},
      {"palette1", 1},
      {"palette2", 2},
      {"palette4", 4},
      {"palette8", 8},
      {"rgb8_interlaced", 24},
      {"rgba8", 32},
      {"rgba16", 32},
      {"greyalpha8", 32},
      {"greyalpha16", 32},
      {"rgba8_interlaced", 32},
      {"palette_trns", 32},
      {"grey_trns", 32},
      {"rgb_trns", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = FixturePath(std::string("png/") + c.name + ".png");
    ImageInfo info;
    ASSERT_EQ(module_.GetImageInfo(file.c_str(), &info), 0);
    EXPECT_EQ(info.width, 70);
    EXPECT_EQ(info.height, 46);
    EXPECT_EQ(info.bitsPerPixel, c.bits);
    EXPECT_EQ(info.frameCount, 1);
    EXPECT_EQ(info.reserved1024, 1024);

    int32_t err = -1;
    const DibPtr image = Read(file, &err);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(err, 0);
    const auto reference = ReadPam(FixturePath(std::string("png/") + c.name + ".pam"));
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(Compare(FromDib(image.get()), *reference).max, 0);
  }
}

TEST_F(PngModuleTest, RedFirstOrderAndTargets) {
  const std::string file = FixturePath("png/rgba8.png");
  const auto reference = ReadPam(FixturePath("png/rgba8.pam"));
  // The target is deliberately 46 × 70 and the read asks for red-first order. The same pointer
  // must come back reshaped to 70 × 46 and compare exactly when read as red-first.
  const DibPtr target(Raster().CreateImage32(46, 70, nullptr));
  int32_t err = -1;
  DibImage* result = module_.ReadImage32(file.c_str(), target.get(), &err, 1);
  ASSERT_EQ(result, target.get());
  EXPECT_EQ(err, 0);
  EXPECT_EQ(result->header.width, 70);
  EXPECT_EQ(result->header.height, 46);
  EXPECT_EQ(Compare(FromDib(result, true), *reference).max, 0);
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  // This is the CRC-32 used by PNG chunks: the reflected polynomial EDB88320, an all-ones start
  // and a final inversion. 0u - (crc & 1) is all ones when the low bit is set and zero otherwise,
  // so the polynomial is XORed in without a branch.
  uint32_t crc = 0xffffffff;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A copy of a fixture whose header claims another size, with a correct checksum so
// that only the size is wrong.
std::vector<uint8_t> WithClaimedSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
  // The 8-byte signature comes first. Then come the IHDR length (8..11), type (12..15), big-endian
  // width (16..19) and height (20..23), five one-byte fields (24..28) and the CRC (29..32). The
  // CRC covers the type plus the 13 data bytes, 17 bytes from offset 12.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = uint8_t(width >> (24 - 8 * i));
    png[20 + i] = uint8_t(height >> (24 - 8 * i));
  }
  const uint32_t crc = Crc32(&png[12], 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
  return png;
}

TEST_F(PngModuleTest, DamagedFilesFailCleanly) {
  ScratchFolder folder;
  const std::vector<uint8_t> rgb = ReadFileBytes(FixturePath("png/rgb8.png"));
  // The checksum is valid, so only the module's size limit can reject this file.
  WriteFileBytes(folder.File("huge.png"), WithClaimedSize(rgb, 40000, 40000));
  // It claims 460 rows where the data holds 46, so decompression runs out partway.
  WriteFileBytes(folder.File("tall.png"), WithClaimedSize(rgb, 70, 460));  // data runs out
  std::vector<uint8_t> badCrc = rgb;
  // Flipping a bit of the width without updating the CRC leaves a header whose checksum fails.
  badCrc[17] ^= 1;
  WriteFileBytes(folder.File("bad-crc.png"), badCrc);
  // Only the eight signature bytes remain, with no header chunk at all.
  WriteFileBytes(folder.File("signature-only.png"), {rgb.begin(), rgb.begin() + 8});
  WriteFileBytes(folder.File("jpeg.png"), ReadFileBytes(FixturePath("jpeg/baseline.jpg")));

  const std::string files[] = {FixturePath("png/truncated.png"),  folder.File("huge.png"),
                               folder.File("tall.png"),           folder.File("bad-crc.png"),
                               folder.File("signature-only.png"), folder.File("jpeg.png"),
                               folder.File("missing.png")};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    int32_t err = -1;
    EXPECT_EQ(module_.ReadImage32(file.c_str(), nullptr, &err, 0), nullptr);
    EXPECT_EQ(err, 1);
  }
  ImageInfo info;
  // The info call also checks the header's size limit and checksum before reporting anything.
  EXPECT_EQ(module_.GetImageInfo(folder.File("huge.png").c_str(), &info), 1);
  EXPECT_EQ(module_.GetImageInfo(folder.File("bad-crc.png").c_str(), &info), 1);
}

// What libpng itself finds in a written file.
struct WrittenPng {
  // The defaults are values a real file never yields, so a failed inspection shows up as a
  // mismatch in every field.
  int colourType = -1;
  int bitDepth = 0;
  int interlace = -1;
  int paletteSize = 0;
};

WrittenPng InspectPng(const std::string& path) {
  WrittenPng found;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return found;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this setjmp. After a failure the fields keep whatever
  // was read so far, and both the structs and the file are still released. paletteSize stays 0
  // when there is no PLTE chunk.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    found.colourType = png_get_color_type(png, info);
    found.bitDepth = png_get_bit_depth(png, info);
    found.interlace = png_get_interlace_type(png, info);
    png_colorp palette = nullptr;
    png_get_PLTE(png, info, &palette, &found.paletteSize);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return found;
}

TEST_F(PngModuleTest, WritesEachColourModeInterlacedWhenAsked) {
  const DibPtr picture = Read(FixturePath("png/rgba8.png"));  // colour with an alpha ramp
  ASSERT_NE(picture, nullptr);
  // This copy has every alpha byte forced to 255. Modes that write no alpha are compared against
  // it.
  RgbaPicture opaque = FromDib(picture.get());
  for (size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;

  struct Case {
    int32_t mode;
    int colourType;
    bool keepsAlpha;
    double meanTolerance;  // 0: exact
  };
  // Mode 1 quantizes to a palette, so only the mean difference is bounded. The alpha ramp has more
  // than 16 colours, so the palette must hold between 17 and 256 entries.
  const Case cases[] = {
      {1, PNG_COLOR_TYPE_PALETTE, false, 3.0},
      {2, PNG_COLOR_TYPE_RGB, false, 0.0},
      {3, PNG_COLOR_TYPE_RGB_ALPHA, true, 0.0},
      {0, PNG_COLOR_TYPE_RGB, false, 0.0},  // unknown modes write plain colour
      {7, PNG_COLOR_TYPE_RGB, false, 0.0},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    for (const int32_t interlaced : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << " interlaced " << interlaced);
      Hand(c.mode, interlaced);
      // Each case overwrites the same file.
      const std::string path = folder.File("out.png");
      ASSERT_EQ(module_.WriteImage32(path.c_str(), picture.get()), 0);
      const WrittenPng written = InspectPng(path);
      EXPECT_EQ(written.colourType, c.colourType);
      EXPECT_EQ(written.bitDepth, 8);
      EXPECT_EQ(written.interlace, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE);
      if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
        EXPECT_GT(written.paletteSize, 16);
        EXPECT_LE(written.paletteSize, 256);
      }

      const DibPtr back = Read(path);
      ASSERT_NE(back, nullptr);
      const Difference d =
          Compare(FromDib(back.get()), c.keepsAlpha ? FromDib(picture.get()) : opaque);
      if (c.meanTolerance == 0.0) {
        EXPECT_EQ(d.max, 0);
      } else {
        EXPECT_LT(d.mean, c.meanTolerance);
      }
    }
  }
}

TEST_F(PngModuleTest, PaletteOfAFewColoursIsExact) {
  // Sixteen colours fit in the palette, so this write must be lossless and use at most 16 entries.
  const DibPtr picture = Read(FixturePath("png/palette4.png"));  // 16 colours
  ASSERT_NE(picture, nullptr);
  ScratchFolder folder;
  Hand(1, 0);
  ASSERT_EQ(module_.WriteImage32(folder.File("p.png").c_str(), picture.get()), 0);
  EXPECT_LE(InspectPng(folder.File("p.png")).paletteSize, 16);
  const DibPtr back = Read(folder.File("p.png"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Compare(FromDib(back.get()), FromDib(picture.get())).max, 0);
}

TEST_F(PngModuleTest, FailedWriteLeavesTheOldFile) {
  ScratchFolder folder;
  const std::string path = folder.File("keep.png");
  const std::vector<uint8_t> old = ReadFileBytes(FixturePath("png/rgb8.png"));
  WriteFileBytes(path, old);
  // Wider than libpng writes: refused once the write has begun.
  const DibPtr tooWide(Raster().CreateImage32(1000001, 1, nullptr));
  ASSERT_NE(tooWide, nullptr);
  Raster().FillImage32(tooWide.get(), MakePixel(1, 2, 3));
  // Both the RGB and the RGBA writer are checked. Each must return 1, leave the old bytes and
  // leave no extra folder entry.
  for (const int32_t mode : {2, 3}) {
    Hand(mode, 0);
    EXPECT_EQ(module_.WriteImage32(path.c_str(), tooWide.get()), 1);
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"keep.png"});
  }
  EXPECT_EQ(module_.WriteImage32(path.c_str(), nullptr), 1);
}

// A read at a smaller size must give exactly what reading the whole picture and
// letting the raster services scale it gives, whichever way the module gets there:
// rows streamed into the area reduction, or the whole picture when it is interlaced
// or only mildly reduced.
TEST_F(PngModuleTest, ScaledReadsEqualTheWholePictureScaled) {
  ScratchFolder folder;
  // The odd 701 × 503 size keeps the reduction factors from dividing evenly. Each channel, alpha
  // included, is a different function of x and y, so any channel swap or misplaced row changes the
  // result.
  DibPtr picture(Raster().CreateImage32(701, 503, nullptr));
  ASSERT_NE(picture, nullptr);
  uint32_t* pixels = Pixels(picture.get());
  for (int64_t i = 0; i < int64_t{701} * 503; ++i) {
    const auto x = static_cast<uint32_t>(i % 701), y = static_cast<uint32_t>(i / 701);
    pixels[i] = MakePixel((x * 7 + y) & 255, (x ^ y) & 255, (y * 3) & 255, (x + 2 * y) & 255);
  }
  for (const int32_t interlaced : {0, 1}) {
    // Mode 3 keeps alpha. One copy is written plain and one interlaced, to exercise both read
    // paths.
    Hand(3, interlaced);
    ASSERT_EQ(module_.WriteImage32(folder.File(std::to_string(interlaced) + ".png").c_str(),
                                   picture.get()),
              0);
  }
  struct Case {
    const char* file;
    int32_t width, height;
  };
  const Case cases[] = {
      {"0.png", 80, 57},    // area averaging, row by row
      {"0.png", 701, 100},  // only the height shrinks
      {"0.png", 3, 1},      // 64-bit column sums
      {"0.png", 600, 450},  // interpolation from the whole picture
      {"1.png", 80, 57},    // interlaced: the whole picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " to " << c.width << "x" << c.height);
    const std::string path = folder.File(c.file);
    const DibPtr whole = Read(path);
    ASSERT_NE(whole, nullptr);
    DibPtr expected(Raster().CreateImage32(c.width, c.height, nullptr));
    Raster().ScaleInto(whole.get(), expected.get());
    DibPtr scaled(Raster().CreateImage32(c.width, c.height, nullptr));
    // The target is sized in advance and ReadScaled32 fills it, returning 0. The result must equal
    // the raster services' scaling of the whole read exactly.
    ASSERT_EQ(module_.ReadScaled32(path.c_str(), scaled.get()), 0);
    EXPECT_EQ(Compare(FromDib(scaled.get()), FromDib(expected.get())).max, 0);
  }
  // Every kind of row the decoder expands (palettes, grey, 16 bits, tRNS).
  for (const char* name : {"palette4", "grey16", "rgb16", "rgba8"}) {
    SCOPED_TRACE(name);
    const std::string path = FixturePath(std::string("png/") + name + ".png");
    const DibPtr whole = Read(path);
    ASSERT_NE(whole, nullptr);
    // A third of each side, never less than 1. For the 70 × 46 fixtures this gives 23 × 15.
    const int32_t width = std::max(1, Width(whole.get()) / 3);
    const int32_t height = std::max(1, Height(whole.get()) / 3);
    DibPtr expected(Raster().CreateImage32(width, height, nullptr));
    Raster().ScaleInto(whole.get(), expected.get());
    DibPtr scaled(Raster().CreateImage32(width, height, nullptr));
    ASSERT_EQ(module_.ReadScaled32(path.c_str(), scaled.get()), 0);
    EXPECT_EQ(Compare(FromDib(scaled.get()), FromDib(expected.get())).max, 0);
  }
  // A file that ends early fails on this path too.
  DibPtr small(Raster().CreateImage32(10, 10, nullptr));
  EXPECT_NE(module_.ReadScaled32(FixturePath("png/truncated.png").c_str(), small.get()), 0);
}

}  // namespace
}  // namespace velmora::formats::png
