// The reader against files made by other encoders (compared with their own decoding),
// and against hand-made files for the rules those encoders do not exercise.
#include "plugins/gif/gif_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

#include "plugins/gif/gif_scanner.h"
#include "tests/gif/gif_test_support.h"

namespace velmora::formats::gif {
namespace {

using test::GifBuilder;
using test::LoadFile;
using test::PictureBlock;
using test::Table;

// A read into a target block sized from the file's descriptor.
struct Decoded {
  Status status = Status::Ok();
  std::unique_ptr<PictureBlock> block;
  DibImage* image = nullptr;
  Image24* image24 = nullptr;
};

Decoded Decode(const std::vector<uint8_t>& file, int32_t rgbOrder = 0, int bits = 32) {
  Decoded result;
  MemorySource source(file);
  FirstImage first;
  const Status scanned = ScanToImageDescriptor(source, &first);
  // Failures before the size is known need no target.
  const int32_t width = scanned.ok() ? first.width : 1, height = scanned.ok() ? first.height : 1;
  result.block = std::make_unique<PictureBlock>(width, height, bits);
  if (bits == 32) {
    result.image = ReadGif32(file, result.block->image32(), rgbOrder, nullptr, &result.status);
  } else {
    result.image24 = ReadGif24(file, result.block->image24(), rgbOrder, nullptr, &result.status);
  }
  return result;
}

std::string Reason(const Status& status) {
  return status.reason() != nullptr ? status.reason() : "";
}

TEST(GifReader, MatchesPeerDecodingOfPeerFiles) {
  // 89a and 87a from two encoders, an interlaced file, a 4-entry local table over a
  // 256-entry global one with 8-bit codes, a 256-entry table with 2-bit codes, and a
  // transparent index (ignored).
  for (const char* name : {"rose89a", "rose87a", "rose_interlaced", "local_table_code8",
                           "wide_table_code2", "transparent"}) {
    SCOPED_TRACE(name);
    const test::RgbPicture expected = test::LoadPpm(test::FixturePath(std::string(name) + ".ppm"));
    const Decoded decoded = Decode(LoadFile(test::FixturePath(std::string(name) + ".gif")));
    ASSERT_NE(decoded.image, nullptr) << Reason(decoded.status);
    EXPECT_EQ(Width(decoded.image), expected.width);
    EXPECT_EQ(Height(decoded.image), expected.height);
    EXPECT_EQ(test::TopDownRgb(decoded.image), expected.rgb);
    for (int64_t i = 0; i < int64_t{expected.width} * expected.height; ++i) {
      ASSERT_EQ(Pixels(decoded.image)[i] >> 24, 255u) << "pixel " << i;
    }
  }
}

TEST(GifReader, TwentyFourBitReadMatchesPeerDecodingInPaddedRows) {
  // 70 pixels a row: 210 bytes padded to 212.
  const test::RgbPicture expected = test::LoadPpm(test::FixturePath("rose_interlaced.ppm"));
  for (const int32_t rgbOrder : {0, 1}) {
    const Decoded decoded =
        Decode(LoadFile(test::FixturePath("rose_interlaced.gif")), rgbOrder, 24);
    ASSERT_NE(decoded.image24, nullptr) << Reason(decoded.status);
    EXPECT_EQ(decoded.image24->header.bitCount, 24);
    const uint8_t* bytes = Bytes(decoded.image24);
    for (int32_t y = 0; y < expected.height; ++y) {
      const uint8_t* row = bytes + (expected.height - 1 - y) * Row24Bytes(expected.width);
      for (int32_t x = 0; x < expected.width; ++x) {
        const uint8_t* want = &expected.rgb[3 * (static_cast<size_t>(y) * expected.width + x)];
        const uint8_t* got = row + 3 * x;
        const uint8_t red = rgbOrder == 0 ? got[2] : got[0];
        const uint8_t blue = rgbOrder == 0 ? got[0] : got[2];
        ASSERT_EQ(red, want[0]) << x << "," << y;
        ASSERT_EQ(got[1], want[1]) << x << "," << y;
        ASSERT_EQ(blue, want[2]) << x << "," << y;
      }
    }
  }
}

TEST(GifReader, PixelByteOrderFollowsRgbOrder) {
  const std::vector<uint8_t> file = GifBuilder()
                                        .Header()
                                        .Screen(Table(2, {255, 0, 0}))
                                        .Image(1, 1)
                                        .Pixels(2, {0})
                                        .Trailer()
                                        .bytes();
  const Decoded bgr = Decode(file, 0);
  ASSERT_NE(bgr.image, nullptr);
  uint8_t bytes[4];
  std::memcpy(bytes, Pixels(bgr.image), 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
  const Decoded rgb = Decode(file, 1);
  ASSERT_NE(rgb.image, nullptr);
  std::memcpy(bytes, Pixels(rgb.image), 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST(GifReader, DecodesEveryMinimumCodeSizeWhateverTheTableSize) {
  struct Case {
    size_t tableEntries;
    int codeSize;
    std::vector<uint8_t> values;
  };
  const Case cases[] = {
      {2, 2, {0, 1}},            // the usual: a 2-entry table takes 2-bit codes
      {2, 8, {1, 0, 200, 255}},  // small table, 8-bit codes, indexes past the table
      {16, 8, {15, 3, 16, 128}},
      {256, 2, {3, 0, 2, 1}},  // full table, 2-bit codes
      {256, 5, {31, 7, 0, 19}},
      {4, 3, {7, 6, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tableEntries << " entries, code size " << c.codeSize);
    const std::vector<uint8_t> table = Table(c.tableEntries);
    const int32_t width = static_cast<int32_t>(c.values.size());
    const Decoded decoded = Decode(GifBuilder()
                                       .Header()
                                       .Screen(table)
                                       .Image(width, 1)
                                       .Pixels(c.codeSize, c.values)
                                       .Trailer()
                                       .bytes());
    ASSERT_NE(decoded.image, nullptr) << Reason(decoded.status);
    for (int32_t x = 0; x < width; ++x) {
      const size_t index = c.values[x];
      // Entries past the file's table are black.
      const uint32_t expected =
          index < c.tableEntries
              ? MakePixel(table[3 * index], table[3 * index + 1], table[3 * index + 2])
              : MakePixel(0, 0, 0);
      EXPECT_EQ(Pixels(decoded.image)[x], expected) << "index " << index;
    }
  }
}

TEST(GifReader, RefusesCodeSizesOutsideTwoToEight) {
  for (const int codeSize : {0, 1, 9, 12, 255}) {
    SCOPED_TRACE(codeSize);
    std::vector<uint8_t> file = GifBuilder()
                                    .Header()
                                    .Screen(Table(2))
                                    .Image(1, 1)
                                    .Raw({static_cast<uint8_t>(codeSize), 2, 0x44, 1, 0})
                                    .Trailer()
                                    .bytes();
    const Decoded decoded = Decode(file);
    EXPECT_EQ(decoded.image, nullptr);
    EXPECT_EQ(Reason(decoded.status), reason::kInvalidDataBits);
  }
}

TEST(GifReader, InterlacedRowsArriveInTheFourPasses) {
  // The n-th row in the file carries the value n; it must land on the row the
  // interlace order gives, counted from the top.
  const std::vector<uint8_t> file = GifBuilder()
                                        .Header()
                                        .Screen(Table(16))
                                        .Image(1, 10, /*interlaced=*/true)
                                        .Pixels(4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
                                        .Trailer()
                                        .bytes();
  const Decoded decoded = Decode(file);
  ASSERT_NE(decoded.image, nullptr) << Reason(decoded.status);
  const int fileRowOfTopRow[10] = {0, 5, 3, 6, 2, 7, 4, 8, 1, 9};  // order 0 8 4 2 6 1 3 5 7 9
  for (int top = 0; top < 10; ++top) {
    const uint32_t pixel = Pixels(decoded.image)[9 - top];
    EXPECT_EQ((pixel >> 16) & 0xFF, static_cast<uint32_t>(fileRowOfTopRow[top]))
        << "top row " << top;  // red = index in Table()
  }
}

TEST(GifReader, LocalTableReplacesTheGlobalOne) {
  const std::vector<uint8_t> file = GifBuilder()
                                        .Header()
                                        .Screen(Table(4, {255, 0, 0, 0, 0, 255}))
                                        .Image(3, 1, false, Table(2, {0, 255, 0}))
                                        .Pixels(2, {0, 1, 3})
                                        .Trailer()
                                        .bytes();
  const Decoded decoded = Decode(file);
  ASSERT_NE(decoded.image, nullptr) << Reason(decoded.status);
  // Entry 0 and 1 from the local table; entry 3 lies past it and keeps the global one,
  // as the local table is read over the global table.
  EXPECT_EQ(Pixels(decoded.image)[0], MakePixel(0, 255, 0));
  EXPECT_EQ(Pixels(decoded.image)[1], MakePixel(1, 2, 3));
  EXPECT_EQ(Pixels(decoded.image)[2], MakePixel(3, 6, 9));
}

TEST(GifReader, ReportsEachDamageWithItsReason) {
  const std::vector<uint8_t> screen = GifBuilder().Header().Screen(Table(2)).bytes();
  const auto after = [&](std::vector<uint8_t> tail) {
    std::vector<uint8_t> file = screen;
    file.insert(file.end(), tail.begin(), tail.end());
    return file;
  };
  const std::vector<uint8_t> image = after({',', 0, 0, 0, 0, 2, 0, 1, 0, 0});  // 2 x 1
  const auto imageWith = [&](std::vector<uint8_t> tail) {
    std::vector<uint8_t> file = image;
    file.insert(file.end(), tail.begin(), tail.end());
    return file;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* reason;  // "" for a failure without a message
  };
  const std::string gif = "GIF89a";
  const Case cases[] = {
      {"empty file", {}, reason::kIncompleteHeader},
      {"short header", {'G', 'I', 'F', '8'}, reason::kIncompleteHeader},
      {"not a GIF", {'G', 'I', 'X', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, reason::kInvalidHeader},
      {"short screen", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1}, reason::kNoScreenDescriptor},
      {"short global table",
       {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x81, 0, 0, 1, 2, 3},
       reason::kNoGlobalColourMap},
      {"nothing after the screen", screen, reason::kUnexpectedEnd},
      {"trailer before any image", after({';'}), ""},
      {"extension without label", after({'!'}), reason::kUnexpectedEnd},
      {"extension without length", after({'!', 0xF9}), reason::kUnexpectedEnd},
      {"short extension block", after({'!', 0xFE, 10, 'a', 'b'}), reason::kNoExtensionBlock},
      {"unknown block", after({'X'}), reason::kUnexpectedCharacter},
      {"short image descriptor", after({',', 0, 0, 0, 0, 1}), reason::kNoImageDescriptor},
      {"width 0", after({',', 0, 0, 0, 0, 0, 0, 1, 0, 0}), reason::kSizeOutOfRange},
      {"height 25001", after({',', 0, 0, 0, 0, 1, 0, 0xA9, 0x61, 0}), reason::kSizeOutOfRange},
      {"short local table", after({',', 0, 0, 0, 0, 1, 0, 1, 0, 0x81, 1, 2}),
       reason::kNoImageColourMap},
      {"no code size", image, reason::kPixelError},
      {"no data", imageWith({2}), reason::kPixelError},
      {"terminator before the last pixel", imageWith({2, 1, 0x04, 0}), reason::kPixelError},
      {"data ends inside a block", imageWith({2, 3, 0x44}), reason::kPixelError},
      // clear, 0, end: the second pixel never comes.
      {"end code before the last pixel", imageWith({2, 2, 0x44, 0x01, 0}), reason::kPixelError},
      // clear, then code 7 while 6 is the next free code.
      {"code not yet defined", imageWith({2, 1, 0x3C, 0}), reason::kPixelError},
      // clear, then code 6 with no previous code to build it from.
      {"free code right after a clear", imageWith({2, 1, 0x34, 0}), reason::kPixelError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded decoded = Decode(c.file);
    EXPECT_EQ(decoded.image, nullptr);
    EXPECT_FALSE(decoded.status.ok());
    EXPECT_EQ(Reason(decoded.status), c.reason);
  }
}

TEST(GifReader, TruncatedPeerFileFailsWherePixelsAreMissing) {
  const std::vector<uint8_t> whole = LoadFile(test::FixturePath("rose89a.gif"));
  // Cut inside the image data (the table ends at 781, the data starts at 800).
  for (const size_t keep : {size_t{801}, size_t{2000}, whole.size() - 3}) {
    SCOPED_TRACE(keep);
    const Decoded decoded = Decode(std::vector<uint8_t>(whole.begin(), whole.begin() + keep));
    EXPECT_EQ(decoded.image, nullptr);
    EXPECT_EQ(Reason(decoded.status), reason::kPixelError);
  }
  // The terminator and trailer are not needed once every pixel is decoded.
  const Decoded complete = Decode(std::vector<uint8_t>(whole.begin(), whole.end() - 2));
  EXPECT_NE(complete.image, nullptr) << Reason(complete.status);
}

TEST(GifReader, InfoAnswersTheFirstImageSizeAndFixedFields) {
  struct Case {
    int32_t width, height;
  };
  for (const Case c : {Case{25000, 1}, Case{1, 25000}, Case{70, 46}}) {
    const std::vector<uint8_t> file = GifBuilder()
                                          .Header("GIF87a")
                                          .Screen()
                                          .Extension(0xFE, {'h', 'i'})
                                          .Image(c.width, c.height)
                                          .bytes();
    MemorySource source(file);
    ImageInfo info;
    info.frameCount = 99;
    info.reserved1 = 7;
    ASSERT_TRUE(ReadGifInfo(source, &info).ok());
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.bitsPerPixel, 8);
    EXPECT_EQ(info.isVideo, 0);
    EXPECT_EQ(info.frameCount, 1);
    EXPECT_EQ(info.framesPerSecond, 25.0f);
    EXPECT_EQ(info.reserved1024, 1024);
    EXPECT_EQ(info.reserved1, 0);
    EXPECT_EQ(info.reserved2, 0);
  }
}

TEST(GifReader, RefusesPicturesPastThePixelLimitBeforeAllocating) {
  // 25000 x 25000 passes the per-side check but is more than any picture may hold;
  // no target and no raster services: only the size check can answer.
  const std::vector<uint8_t> file =
      GifBuilder().Header().Screen(Table(2)).Image(25000, 25000).Pixels(2, {0}).Trailer().bytes();
  Status status = Status::Ok();
  EXPECT_EQ(ReadGif32(file, nullptr, 0, nullptr, &status), nullptr);
  EXPECT_EQ(Reason(status), reason::kSizeOutOfRange);
  EXPECT_EQ(ReadGif24(file, nullptr, 0, nullptr, &status), nullptr);
  EXPECT_EQ(Reason(status), reason::kSizeOutOfRange);
}

TEST(GifReader, RefusesPicturesItsDataCannotFillBeforeAllocating) {
  // 16384 x 16384 is within the pixel limit, but a few bytes of LZW data can't
  // describe 2^28 pixels: the file is truncated, and nothing is allocated for it
  // (no raster services are given, so only the check can answer).
  const std::vector<uint8_t> file =
      GifBuilder().Header().Screen(Table(2)).Image(16384, 16384).Pixels(2, {0}).Trailer().bytes();
  Status status = Status::Ok();
  EXPECT_EQ(ReadGif32(file, nullptr, 0, nullptr, &status), nullptr);
  EXPECT_EQ(Reason(status), reason::kPixelError);
}

TEST(GifScanner, CountsTheImagesOfAnAnimation) {
  const auto frame = [](GifBuilder& builder, bool localTable) -> GifBuilder& {
    return builder.Extension(0xF9, {0, 10, 0, 0})
        .Image(4, 3, false, localTable ? Table(4) : std::vector<uint8_t>{})
        .Pixels(2, std::vector<uint8_t>(12, 1));
  };
  GifBuilder three;
  three.Header().Screen(Table(2)).Extension(0xFF, {'N', 'E', 'T'});
  frame(frame(frame(three, false), true), false).Trailer();
  const std::vector<uint8_t> whole = three.bytes();
  GifBuilder one;
  frame(one.Header().Screen(Table(2)), false).Trailer();
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int32_t images;
  };
  const Case cases[] = {
      {"three frames, one with its own table", whole, 3},
      {"a still picture", one.bytes(), 1},
      {"cut inside the last frame's data", {whole.begin(), whole.end() - 4}, 2},
      {"no trailer", {whole.begin(), whole.end() - 1}, 3},
      {"cut inside the first frame", {whole.begin(), whole.begin() + 40}, 0},
      {"no GIF", {'P', 'N', 'G', '8'}, 0},
  };
  for (const Case& c : cases) {
    MemorySource source(c.file);
    EXPECT_EQ(CountImages(source), c.images) << c.name;
  }
}

}  // namespace
}  // namespace velmora::formats::gif
