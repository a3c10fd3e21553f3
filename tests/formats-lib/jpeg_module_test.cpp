// The JPEG library against ImageMagick's decodings of the same files, the fitted reads
// and the writer.
#include "plugins/formats/jpeg/jpeg_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "plugins/formats/jpeg/exif_orientation.h"
#include "plugins/formats/jpeg/jpeg_decoder.h"
#include "tests/formats-lib/format_test_support.h"

namespace velmora::formats::jpeg {
namespace {

using namespace velmora::formats::fixtures;

class JpegModuleTest : public ::testing::Test {
 protected:
  // Each test gets a fresh module tied to the shared raster services, so write settings handed
  // over in one test never carry into the next.
  void SetUp() override { module_.AttachRasterServices(&Raster()); }

  // Reads by fixture name into a new image, because the null target asks the module to allocate
  // one. err is optional, and rgbOrder 0 gives blue-first pixels while 1 gives red-first. The
  // DibPtr owns whatever comes back.
  DibPtr Read(const std::string& fixture, int32_t* err = nullptr, int32_t rgbOrder = 0) {
    return DibPtr(module_.ReadImage32(FixturePath(fixture).c_str(), nullptr, err, rgbOrder));
  }

  JpegModule module_;
};

// The JPEG module reads into 32 and 24 bits, makes thumbnails and writes both depths. It reports
// no scaled read, and it answers no to every video question, even for a .jpg name.
TEST_F(JpegModuleTest, AnswersAsAStillPictureReaderWriterWithThumbnails) {
  EXPECT_STREQ(module_.GetExtensions(), ".jpg .jpeg");
  EXPECT_STREQ(module_.GetMoreExtensions(), ".jpe .jfif");
  EXPECT_EQ(module_.IsVideoModule(), 0);
  EXPECT_EQ(module_.IsVideoFile("x.jpg"), 0);
  EXPECT_EQ(module_.CreateVideoReader(), nullptr);
  EXPECT_EQ(module_.CanRead32(), 1);
  EXPECT_EQ(module_.CanRead24(), 1);
  EXPECT_EQ(module_.CanMakeThumbnail(), 1);
  EXPECT_EQ(module_.CanReadScaled32(), 0);
  EXPECT_EQ(module_.CanWrite32(), 1);
  EXPECT_EQ(module_.CanWrite24(), 1);
}

TEST_F(JpegModuleTest, ReadsLikeThePeer) {
  struct Case {
    const char* name;
    int32_t bits;
    int tolerance;  // decoders may round colour conversion differently
  };
  // Every fixture is 70 × 46. Grey is reported as 8 bits, but its read must still match the peer
  // exactly. CMYK is reported as 24 bits and is allowed two levels because the inks are converted
  // to colour.
  const Case cases[] = {
      {"baseline", 24, 1}, {"progressive", 24, 1}, {"grey", 8, 0}, {"cmyk", 24, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string("jpeg/") + c.name + ".jpg";
    ImageInfo info;
    // GetImageInfo returns 0 on success. The reserved field must come back holding 1024 whatever
    // the file.
    ASSERT_EQ(module_.GetImageInfo(FixturePath(file).c_str(), &info), 0);
    EXPECT_EQ(info.width, 70);
    EXPECT_EQ(info.height, 46);
    EXPECT_EQ(info.bitsPerPixel, c.bits);
    EXPECT_EQ(info.isVideo, 0);
    EXPECT_EQ(info.frameCount, 1);
    EXPECT_EQ(info.reserved1024, 1024);

    // err starts at -1 so that a read which never writes it cannot pass as success.
    int32_t err = -1;
    const DibPtr image = Read(file, &err);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(err, 0);
    // Every source kind, including one-channel grey, comes out as 32 bits per pixel.
    EXPECT_EQ(image->header.bitCount, 32);
    const auto reference = ReadPam(FixturePath(std::string("jpeg/") + c.name + ".pam"));
    ASSERT_TRUE(reference.has_value());
    const Difference d = Compare(FromDib(image.get()), *reference);
    EXPECT_LE(d.max, c.tolerance);
  }
}

TEST_F(JpegModuleTest, EveryReadComesOutUpright) {
  // All eight Exif orientations are checked, each against a reference that is already upright.
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const std::string name = "jpeg/orient" + std::to_string(orientation);
    const auto reference = ReadPam(FixturePath(name + ".pam"));
    ASSERT_TRUE(reference.has_value());
    // Orientations 5 to 8 include a quarter turn, so the upright picture is 46 wide instead of 70.
    // The info call must report that turned size too.
    const bool turned = orientation >= 5;
    ASSERT_EQ(reference->width, turned ? 46 : 70);

    ImageInfo info;
    ASSERT_EQ(module_.GetImageInfo(FixturePath(name + ".jpg").c_str(), &info), 0);
    EXPECT_EQ(info.width, reference->width);
    EXPECT_EQ(info.height, reference->height);

    const DibPtr image = Read(name + ".jpg");
    ASSERT_NE(image, nullptr);
    EXPECT_LE(Compare(FromDib(image.get()), *reference).max, 1);

    // The 24-bit read, in red-first order, gives the same picture.
    int32_t err = -1;
    const Image24Ptr image24(
        module_.ReadImage24(FixturePath(name + ".jpg").c_str(), nullptr, &err, 1));
    ASSERT_NE(image24, nullptr);
    EXPECT_EQ(err, 0);
    // The true flag reads the 24-bit bytes as red-first, matching the rgbOrder 1 request. A max of
    // 0 demands that both read paths decode identically, not merely within tolerance.
    EXPECT_EQ(Compare(FromImage24(image24.get(), true), FromDib(image.get())).max, 0);
  }
}

TEST_F(JpegModuleTest, RedFirstOrderSwapsRedAndBlue) {
  const DibPtr blueFirst = Read("jpeg/baseline.jpg");
  const DibPtr redFirst = Read("jpeg/baseline.jpg", nullptr, 1);
  ASSERT_NE(blueFirst, nullptr);
  ASSERT_NE(redFirst, nullptr);
  // Reading the red-first result as red-first must reproduce the blue-first read exactly. Reading
  // it plainly must differ, which proves the fixture's red and blue are not equal everywhere, so a
  // missing swap would be caught.
  EXPECT_EQ(Compare(FromDib(redFirst.get(), true), FromDib(blueFirst.get())).max, 0);
  EXPECT_GT(Compare(FromDib(redFirst.get()), FromDib(blueFirst.get())).max, 0);
}

TEST_F(JpegModuleTest, FillsTheCallersTarget) {
  // Room for the picture, with a header describing something else.
  const DibPtr target(Raster().CreateImage32(46, 70, nullptr));
  ASSERT_NE(target, nullptr);
  int32_t err = -1;
  DibImage* result =
      module_.ReadImage32(FixturePath("jpeg/baseline.jpg").c_str(), target.get(), &err, 0);
  ASSERT_EQ(result, target.get());
  EXPECT_EQ(err, 0);
  EXPECT_EQ(result->header.width, 70);
  EXPECT_EQ(result->header.height, 46);
  EXPECT_EQ(result->header.bitCount, 32);
  EXPECT_LE(Compare(FromDib(result), *ReadPam(FixturePath("jpeg/baseline.pam"))).max, 1);
}

// A copy of a fixture with the frame header claiming another size.
std::vector<uint8_t> WithClaimedSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
  // Starts after the two-byte start-of-image marker and looks for a baseline (C0) or progressive
  // (C2) frame marker. Two length bytes and one precision byte follow the marker, so height sits
  // big-endian at i+5..6 and width at i+7..8. The bound i + 9 < size keeps i+8 inside. For
  // example, 65000 is written as FD E8. Only the first frame header is patched. A file without one
  // comes back empty.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2)) {
      jpeg[i + 5] = uint8_t(height >> 8);
      jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8);
      jpeg[i + 8] = uint8_t(width);
      return jpeg;
    }
  }
  return {};
}

// Every damaged input must make all three read paths return null and set err to 1, never 0 or the
// untouched -1.
TEST_F(JpegModuleTest, DamagedFilesFailCleanly) {
  ScratchFolder folder;
  const std::vector<uint8_t> baseline = ReadFileBytes(FixturePath("jpeg/baseline.jpg"));
  // 65000 still fits the 16-bit size fields, so only the module's own size limit can reject this
  // file.
  WriteFileBytes(folder.File("huge.jpg"), WithClaimedSize(baseline, 65000, 65000));
  WriteFileBytes(folder.File("empty.jpg"), {});
  // The first 400 bytes keep the file's start but drop the rest of the data.
  WriteFileBytes(folder.File("header-only.jpg"), {baseline.begin(), baseline.begin() + 400});
  // PNG bytes under a .jpg name: the extension alone must not make the module accept the file.
  WriteFileBytes(folder.File("not-a-jpeg.jpg"), ReadFileBytes(FixturePath("png/rgb8.png")));

  const std::string files[] = {
      FixturePath("jpeg/truncated.jpg"), FixturePath("jpeg/truncated_progressive.jpg"),
      folder.File("huge.jpg"),           folder.File("empty.jpg"),
      folder.File("header-only.jpg"),    folder.File("not-a-jpeg.jpg"),
      folder.File("missing.jpg")};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    int32_t err = -1;
    EXPECT_EQ(module_.ReadImage32(file.c_str(), nullptr, &err, 0), nullptr);
    EXPECT_EQ(err, 1);
    err = -1;
    EXPECT_EQ(module_.ReadImage24(file.c_str(), nullptr, &err, 0), nullptr);
    EXPECT_EQ(err, 1);
    int32_t w = 50, h = 50, mode = 1;
    err = -1;
    EXPECT_EQ(module_.MakeThumbnail(file.c_str(), nullptr, &w, &h, &mode, &err), nullptr);
    EXPECT_EQ(err, 1);
  }
  // The header alone still tells the size, unless it is beyond the limit.
  ImageInfo info;
  // The truncated fixture still has its complete headers, so the info call succeeds. The oversized
  // claim is refused even at the info stage, and so is the empty file.
  EXPECT_EQ(module_.GetImageInfo(FixturePath("jpeg/truncated.jpg").c_str(), &info), 0);
  EXPECT_EQ(module_.GetImageInfo(folder.File("huge.jpg").c_str(), &info), 1);
  EXPECT_EQ(module_.GetImageInfo(folder.File("empty.jpg").c_str(), &info), 1);
}

// large.jpg is 640 × 480. The decoder scales by n/8 and picks the smallest n whose output covers
// the box in both directions. For 81 × 60, 1/8 gives only 80 columns, so 2/8 (160 × 120) is
// chosen. For 600 × 450, 7/8 gives 560 × 420, so full size is used. baseline at 1/8 gives
// ceil(70/8) = 9 by ceil(46/8) = 6.
TEST(JpegDecoderTest, ChoosesTheSmallestScaleThatCoversTheFit) {
  struct Case {
    const char* file;
    int32_t width, height;  // upright fitted size
    int32_t wantWidth, wantHeight;
  };
  const Case cases[] = {
      {"jpeg/large.jpg", 320, 240, 320, 240},         // 4/8
      {"jpeg/large.jpg", 80, 60, 80, 60},             // 1/8
      {"jpeg/large.jpg", 81, 60, 160, 120},           // 1/8 is one column short
      {"jpeg/large.jpg", 100, 75, 160, 120},          // 2/8
      {"jpeg/large.jpg", 600, 450, 640, 480},         // nothing smaller covers it
      {"jpeg/large.jpg", 1000, 750, 640, 480},        // enlarging decodes at full size
      {"jpeg/large_orient6.jpg", 75, 100, 120, 160},  // upright 480 x 640
      {"jpeg/baseline.jpg", 9, 6, 9, 6},              // 70 x 46 at 1/8 rounds up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " " << c.width << "x" << c.height);
    // Open must come before PrepareReducedDecode, and the output size is only meaningful after
    // both. The orient6 output comes back in upright order.
    JpegDecoder decoder;
    ASSERT_TRUE(decoder.Open(FixturePath(c.file).c_str()));
    ASSERT_TRUE(decoder.PrepareReducedDecode(c.width, c.height));
    EXPECT_EQ(decoder.outputWidth(), c.wantWidth);
    EXPECT_EQ(decoder.outputHeight(), c.wantHeight);
  }
}

TEST_F(JpegModuleTest, ThumbnailsHaveTheFittedSize) {
  struct Case {
    const char* file;
    int32_t width, height, mode;
    int32_t wantWidth, wantHeight;
  };
  // Mode 1 fits inside the box keeping the aspect ratio and may enlarge: 800 × 800 gives 800 ×
  // 600. Mode 3 fits without enlarging, so the picture stays 640 × 480, and orient8 stays its
  // upright 46 × 70. Mode 2 stretches to the exact box. A height of 0 lets the width alone decide:
  // 200 gives 200 × 150.
  const Case cases[] = {
      {"jpeg/large.jpg", 320, 240, 1, 320, 240},
      {"jpeg/large.jpg", 100, 100, 1, 100, 75},
      {"jpeg/large.jpg", 200, 0, 1, 200, 150},
      {"jpeg/large.jpg", 800, 800, 3, 640, 480},
      {"jpeg/large.jpg", 800, 800, 1, 800, 600},
      {"jpeg/large.jpg", 50, 90, 2, 50, 90},
      {"jpeg/large_orient6.jpg", 100, 100, 1, 75, 100},
      {"jpeg/large_orient6.jpg", 100, 100, 2, 100, 100},
      {"jpeg/orient8.jpg", 1000, 1000, 3, 46, 70},
      {"jpeg/large_orient6.jpg", 100, 200, 1, 100, 133},  // the limiting width stays 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.file << " " << c.width << "x" << c.height << " mode " << c.mode);
    ImageInfo info;
    // For large_orient6 at 100 × 200, the upright size is 480 × 640. The width ratio gives 640 ×
    // 100/480 = 133.3 rows, hence 133. Fitting by height instead would need 150 columns, more than
    // 100. w and h come back holding the final size.
    int32_t w = c.width, h = c.height, mode = c.mode, err = -1;
    const DibPtr thumbnail(
        module_.MakeThumbnail(FixturePath(c.file).c_str(), &info, &w, &h, &mode, &err));
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(thumbnail->header.width, c.wantWidth);
    EXPECT_EQ(thumbnail->header.height, c.wantHeight);
    EXPECT_EQ(w, c.wantWidth);
    EXPECT_EQ(h, c.wantHeight);

    // Close to the whole picture resampled the same way.
    ImageInfo whole;
    ASSERT_EQ(module_.GetImageInfo(FixturePath(c.file).c_str(), &whole), 0);
    // The info filled by MakeThumbnail describes the whole picture, exactly as GetImageInfo does.
    EXPECT_EQ(info.width, whole.width);
    EXPECT_EQ(info.height, whole.height);
    const DibPtr full = Read(c.file);
    // The expected image is the full-size read scaled by the raster services. Only the mean
    // difference is bounded, because the thumbnail starts from a reduced decode rather than the
    // full picture.
    const DibPtr expected(Raster().CreateImage32(c.wantWidth, c.wantHeight, nullptr));
    Raster().ScaleInto(full.get(), expected.get());
    const Difference d = Compare(FromDib(thumbnail.get()), FromDib(expected.get()));
    EXPECT_LT(d.mean, 3.0);
  }
}

// The thumbnail as the reduced picture decoded whole and then resampled by the raster
// services: what averaging the rows as they are decoded must give, to the byte.
DibPtr ReducedThenResampled(const std::string& path, int32_t width, int32_t height) {
  // The steps go Open, choose the reduced scale, allocate at the decoder's output size, decode
  // there as BGRA, then let the raster services scale to width × height. Any failing step yields
  // null, which the caller's ASSERT reports.
  JpegDecoder decoder;
  if (!decoder.Open(path.c_str()) || !decoder.PrepareReducedDecode(width, height)) return nullptr;
  DibPtr reduced(Raster().CreateImage32(decoder.outputWidth(), decoder.outputHeight(), nullptr));
  if (!reduced || !decoder.Decode(ViewOf(reduced.get()), PixelLayout::kBgra)) return nullptr;
  DibPtr result(Raster().CreateImage32(width, height, nullptr));
  if (result) Raster().ScaleInto(reduced.get(), result.get());
  return result;
}

bool SamePixels(const DibImage* a, const DibImage* b) {
  // Sizes are checked first, so memcmp never runs past the smaller image. The comparison covers
  // width × height four-byte pixels from Pixels as one contiguous block.
  return a->header.width == b->header.width && a->header.height == b->header.height &&
         std::memcmp(Pixels(a), Pixels(b), size_t{4} * a->header.width * a->header.height) == 0;
}

TEST_F(JpegModuleTest, ThumbnailsAreTheReducedPictureResampledToTheByte) {
  struct Case {
    const char* file;
    int32_t width, height;  // stretched to exactly this size
  };
  const Case cases[] = {
      {"jpeg/large.jpg", 100, 75},          // 2/8, rows averaged as decoded
      {"jpeg/large.jpg", 33, 77},           // 1/8 across, 2/8 down
      {"jpeg/large.jpg", 320, 240},         // 4/8 is the size itself
      {"jpeg/progressive.jpg", 20, 13},     // a progressive file, at full scale
      {"jpeg/grey.jpg", 23, 11},            // one channel
      {"jpeg/baseline.jpg", 60, 40},        // too little reduction to average areas
      {"jpeg/cmyk.jpg", 20, 13},            // inks, converted in the decoder
      {"jpeg/large_orient6.jpg", 75, 100},  // turned upright while decoding
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " " << c.width << "x" << c.height);
    // Mode 2 stretches to exactly width × height, so the thumbnail and the reference have the same
    // dimensions and can be compared byte for byte.
    int32_t w = c.width, h = c.height, mode = 2, err = -1;
    const std::string path = FixturePath(c.file);
    const DibPtr thumbnail(module_.MakeThumbnail(path.c_str(), nullptr, &w, &h, &mode, &err));
    ASSERT_NE(thumbnail, nullptr);
    const DibPtr expected = ReducedThenResampled(path, c.width, c.height);
    ASSERT_NE(expected, nullptr);
    EXPECT_TRUE(SamePixels(thumbnail.get(), expected.get()));
  }
}

TEST_F(JpegModuleTest, ThumbnailOfNothingIsNoError) {
  ImageInfo info;
  // A 0 × 0 box gives no thumbnail but is not an error. err becomes 0, mode is reset to 0, and the
  // info is still filled.
  int32_t w = 0, h = 0, mode = 1, err = -1;
  EXPECT_EQ(
      module_.MakeThumbnail(FixturePath("jpeg/large.jpg").c_str(), &info, &w, &h, &mode, &err),
      nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(info.width, 640);  // the information is filled all the same
}

TEST_F(JpegModuleTest, WritesWithTheQualityLastHandedOver) {
  const DibPtr picture = Read("jpeg/baseline.jpg");
  ASSERT_NE(picture, nullptr);
  ScratchFolder folder;
  // Writes the baseline picture under the given name and returns the file's bytes, so settings can
  // be compared by output.
  auto write = [&](const std::string& name) {
    EXPECT_EQ(module_.WriteImage32(folder.File(name).c_str(), picture.get()), 0);
    return ReadFileBytes(folder.File(name));
  };
  // Settings persist in the module until replaced. The default writes the same bytes as quality
  // 95, quality 0 the same as 1, lower quality makes a smaller file and 100 a larger one.
  const std::vector<uint8_t> atLoad = write("at-load.jpg");
  module_.SetWriteSettings(QualityAsRecord(95));
  EXPECT_EQ(write("95.jpg"), atLoad);
  module_.SetWriteSettings(QualityAsRecord(1));
  const std::vector<uint8_t> one = write("1.jpg");
  module_.SetWriteSettings(QualityAsRecord(0));
  EXPECT_EQ(write("0.jpg"), one);
  EXPECT_LT(one.size(), atLoad.size());
  module_.SetWriteSettings(QualityAsRecord(100));
  EXPECT_GT(write("100.jpg").size(), atLoad.size());
}

TEST_F(JpegModuleTest, WrittenFilesReadBack) {
  const DibPtr picture = Read("jpeg/baseline.jpg");
  ASSERT_NE(picture, nullptr);
  const Image24Ptr picture24(Raster().ToImage24(picture.get()));
  ASSERT_NE(picture24, nullptr);
  ScratchFolder folder;
  // At quality 100, the 32-bit writer and the 24-bit writer fed the converted copy must each read
  // back close to the source.
  module_.SetWriteSettings(QualityAsRecord(100));
  ASSERT_EQ(module_.WriteImage32(folder.File("a.jpg").c_str(), picture.get()), 0);
  ASSERT_EQ(module_.WriteImage24(folder.File("b.jpg").c_str(), picture24.get()), 0);
  for (const char* name : {"a.jpg", "b.jpg"}) {
    SCOPED_TRACE(name);
    const DibPtr back(module_.ReadImage32(folder.File(name).c_str(), nullptr, nullptr, 0));
    ASSERT_NE(back, nullptr);
    const Difference d = Compare(FromDib(back.get()), FromDib(picture.get()));
    EXPECT_LT(d.mean, 2.0);
    EXPECT_LT(d.max, 40);
  }
  // The two paths give the same file.
  EXPECT_EQ(ReadFileBytes(folder.File("a.jpg")), ReadFileBytes(folder.File("b.jpg")));
}

TEST_F(JpegModuleTest, FailedWriteLeavesTheOldFile) {
  ScratchFolder folder;
  const std::string path = folder.File("keep.jpg");
  const std::vector<uint8_t> old = ReadFileBytes(FixturePath("jpeg/baseline.jpg"));
  WriteFileBytes(path, old);
  // Wider than a JPEG file can be: libjpeg refuses it once the write has begun.
  const DibPtr tooWide(Raster().CreateImage32(70000, 1, nullptr));
  ASSERT_NE(tooWide, nullptr);
  Raster().FillImage32(tooWide.get(), MakePixel(1, 2, 3));
  // The failed write returns 1 and leaves the earlier file unchanged. The folder must end up with
  // no temporary file. A missing folder and a null image must also each return 1.
  EXPECT_EQ(module_.WriteImage32(path.c_str(), tooWide.get()), 1);
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"keep.jpg"});  // no temporary left
  EXPECT_EQ(module_.WriteImage32(folder.File("no/such/folder.jpg").c_str(), tooWide.get()), 1);
  EXPECT_EQ(module_.WriteImage32(path.c_str(), nullptr), 1);
}

// Exif blocks as a file might carry them, sound and damaged.
std::vector<uint8_t> ExifBlock(bool bigEndian, uint16_t tag, uint16_t type, uint16_t value,
                               uint16_t entries = 1, uint32_t ifdOffset = 8) {
  // The block is "Exif" and two zero bytes, then a TIFF header (byte order, magic 42, directory
  // offset), then an entry count and two 12-byte entries. The offset 8 points just past the 8-byte
  // TIFF header. The first entry is an image width of 640 as a LONG. The second is the tag under
  // test, with count 1 and its 16-bit value padded to four bytes, followed by a zero
  // next-directory offset, 44 bytes in all. entries and ifdOffset let a block claim more than it
  // holds.
  std::vector<uint8_t> b = {'E', 'x', 'i', 'f', 0, 0};
  // TIFF stores every field in the byte order named by II (little-endian) or MM (big-endian). u32
  // is built from two u16 halves in that order.
  auto u16 = [&](uint16_t v) {
    if (bigEndian)
      b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
    else
      b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
  };
  auto u32 = [&](uint32_t v) {
    if (bigEndian)
      u16(uint16_t(v >> 16)), u16(uint16_t(v));
    else
      u16(uint16_t(v)), u16(uint16_t(v >> 16));
  };
  b.insert(b.end(), bigEndian ? std::initializer_list<uint8_t>{'M', 'M'}
                              : std::initializer_list<uint8_t>{'I', 'I'});
  u16(42);
  u32(ifdOffset);
  u16(entries);
  u16(0x0100);  // an image width entry first
  u16(4);
  u32(1);
  u32(640);
  u16(tag);
  u16(type);
  u32(1);
  u16(value);
  u16(0);
  u32(0);
  return b;
}

TEST(ExifOrientationTest, ReadsSoundBlocksAndRejectsDamagedOnes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    int want;
  };
  // 44 bytes less 10 leaves 34, cutting the second entry (bytes 28 to 39) in the middle.
  std::vector<uint8_t> cut = ExifBlock(false, 0x0112, 3, 6, 2);
  cut.resize(cut.size() - 10);
  std::vector<uint8_t> badMagic = ExifBlock(false, 0x0112, 3, 6, 2);
  // Byte 8 is the low byte of the little-endian magic 42. Setting it to 43 breaks the TIFF header.
  badMagic[8] = 43;
  // 0x0112 is the Exif orientation tag and type 3 is SHORT. Only values 1 to 8 are accepted, and 0
  // means no usable orientation. With type 4 (LONG), the little-endian bytes would still read 6,
  // yet the block is rejected.
  const Case cases[] = {
      {"little-endian", ExifBlock(false, 0x0112, 3, 6, 2), 6},
      {"big-endian", ExifBlock(true, 0x0112, 3, 8, 2), 8},
      {"value out of range", ExifBlock(false, 0x0112, 3, 9, 2), 0},
      {"value zero", ExifBlock(true, 0x0112, 3, 0, 2), 0},
      {"wrong type", ExifBlock(false, 0x0112, 4, 6, 2), 0},
      {"no orientation tag", ExifBlock(false, 0x0113, 3, 6, 2), 0},
      {"entry count beyond the block", ExifBlock(false, 0x0113, 3, 6, 60000), 0},
      {"directory offset beyond the block", ExifBlock(true, 0x0112, 3, 6, 2, 0xfffffff0), 0},
      {"cut short", cut, 0},
      {"not a TIFF header", badMagic, 0},
      {"not Exif", {'J', 'F', 'I', 'F', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0}, 0},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadExifOrientation(c.block.data(), c.block.size()), c.want);
  }
}

}  // namespace
}  // namespace velmora::formats::jpeg
