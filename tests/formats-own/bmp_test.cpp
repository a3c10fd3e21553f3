// BMP reader paths the peer fixtures do not reach (RLE escapes, lying headers) and
// the writer at every depth it offers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "plugins/formats/bmp/bmp_decoder.h"
#include "plugins/formats/bmp/bmp_encoder.h"
#include "tests/formats-own/fixture_support.h"

namespace velmora {
namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// An 8-bit (or 4-bit) info-header file with a four-entry colour table (black, red,
// green, blue) and the given compression and pixel bytes.
Bytes IndexedFile(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                  const Bytes& pixels) {
  Bytes file(14 + 40 + 16, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(file.size() + pixels.size()));
  Put32(file, 10, static_cast<uint32_t>(file.size()));
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<uint32_t>(width));
  Put32(file, 22, static_cast<uint32_t>(height));
  file[26] = 1;
  file[28] = static_cast<uint8_t>(bits);
  Put32(file, 30, compression);
  Put32(file, 46, 4);  // colours used
  const uint32_t table[] = {0x000000, 0xff0000, 0x00ff00, 0x0000ff};
  for (int i = 0; i < 4; ++i) Put32(file, 54 + 4 * i, table[i]);
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

constexpr uint32_t K = MakePixel(0, 0, 0);
constexpr uint32_t R = MakePixel(255, 0, 0);
constexpr uint32_t G = MakePixel(0, 255, 0);
constexpr uint32_t B = MakePixel(0, 0, 255);

struct RunLengthCase {
  const char* name;
  uint16_t bits;
  uint32_t compression;
  Bytes data;                     // rows bottom-up, as the file stores them
  std::vector<uint32_t> topDown;  // 4 x 3 expected pixels
};

class BmpRunLengthTest : public ::testing::TestWithParam<RunLengthCase> {};

TEST_P(BmpRunLengthTest, DecodesEscapes) {
  const RunLengthCase& c = GetParam();
  formats::picture_codec::Picture picture;
  ASSERT_TRUE(formats::bmp::DecodeBmp(IndexedFile(4, 3, c.bits, c.compression, c.data), picture));
  EXPECT_EQ(picture.width, 4);
  EXPECT_EQ(picture.height, 3);
  EXPECT_EQ(testing::TopDownRgba(picture),
            testing::TopDownRgba(testing::MakePicture(4, c.topDown)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BmpRunLengthTest,
    ::testing::Values(
        // Bottom row: run of 2 red, then absolute 3 pixels (odd: one pad byte) cut at
        // the row's end; end of line; delta right 1 and up 1 past the middle row
        // (skipped pixels take entry 0); run of green; end of bitmap with the top
        // row unfinished.
        RunLengthCase{"rle8_delta_and_early_end",
                      8,
                      1,
                      {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 1, 2, 2, 0, 1},
                      {K, G, G, K, K, K, K, K, R, R, G, B}},
        // A run longer than the row is cut; the stream may end after the last row.
        RunLengthCase{"rle8_run_past_row_end",
                      8,
                      1,
                      {9, 3, 0, 0, 4, 1, 0, 0, 4, 2},
                      {G, G, G, G, R, R, R, R, B, B, B, B}},
        // RLE4: runs alternate their two nibbles; an absolute run of 3 nibbles takes
        // two bytes (already even), then a run of one; end of line; end of bitmap.
        RunLengthCase{"rle4_nibbles",
                      4,
                      2,
                      {4, 0x12, 0, 0, 0, 3, 0x32, 0x10, 1, 0x30, 0, 0, 4, 0x33, 0, 1},
                      {B, B, B, B, B, G, R, B, R, G, R, G}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pixels with no colour are not painted black in silence: the file is refused, and
// the reason says why.
TEST(BmpReader, IndexesPastTheColourTableRefuseTheFile) {
  formats::picture_codec::Picture picture;
  EXPECT_FALSE(formats::bmp::DecodeBmp(IndexedFile(4, 1, 8, 0, {1, 200, 3, 4}), picture));
  EXPECT_NE(picture.note.find("pixel indexes run past the colour table"), std::string::npos)
      << picture.note;
}

struct HostileCase {
  const char* name;
  std::function<void(Bytes&)> spoil;
};

class BmpHostileTest : public ::testing::TestWithParam<HostileCase> {};

// Every spoilt file is refused; none is read out of bounds (the sanitizer build and
// the fuzzer watch for that).
TEST_P(BmpHostileTest, FailsCleanly) {
  Bytes file = IndexedFile(4, 2, 8, 0, Bytes(8, 1));
  GetParam().spoil(file);
  formats::picture_codec::Picture picture;
  EXPECT_FALSE(formats::bmp::DecodeBmp(file, picture));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BmpHostileTest,
    ::testing::Values(
        HostileCase{"not_bmp", [](Bytes& f) { f[0] = 'X'; }},
        HostileCase{"truncated_header", [](Bytes& f) { f.resize(30); }},
        HostileCase{"header_size_past_end", [](Bytes& f) { Put32(f, 14, 4000); }},
        HostileCase{"header_size_too_small", [](Bytes& f) { Put32(f, 14, 8); }},
        HostileCase{"pixels_past_end", [](Bytes& f) { Put32(f, 10, 5000); }},
        HostileCase{"pixels_truncated", [](Bytes& f) { f.pop_back(); }},
        HostileCase{"zero_width", [](Bytes& f) { Put32(f, 18, 0); }},
        HostileCase{"zero_height", [](Bytes& f) { Put32(f, 22, 0); }},
        HostileCase{"negative_width", [](Bytes& f) { Put32(f, 18, 0xfffffffc); }},
        HostileCase{"most_negative_height", [](Bytes& f) { Put32(f, 22, 0x80000000); }},
        HostileCase{"too_many_pixels", [](Bytes& f) { Put32(f, 18, 40000), Put32(f, 22, 40000); }},
        HostileCase{"bits_7", [](Bytes& f) { f[28] = 7; }},
        HostileCase{"rle8_with_24_bits", [](Bytes& f) { f[28] = 24, Put32(f, 30, 1); }},
        HostileCase{"bit_fields_with_8_bits", [](Bytes& f) { Put32(f, 30, 3); }},
        HostileCase{"jpeg_compression", [](Bytes& f) { Put32(f, 30, 4); }},
        HostileCase{"rle8_stream_cut_in_absolute_run",
                    [](Bytes& f) {
                      Put32(f, 30, 1);
                      f.resize(f.size() - 8);
                      f.insert(f.end(), {0, 5, 1, 2});
                    }},
        HostileCase{"rle8_stream_without_rows",
                    [](Bytes& f) {
                      Put32(f, 30, 1);
                      f.resize(f.size() - 8);
                      f.insert(f.end(), {2, 1});
                    }},
        // An end-of-bitmap marker would "fill" any size; the data cannot draw more
        // than 255 pixels for every two bytes.
        HostileCase{"rle8_16384_square_from_eight_bytes",
                    [](Bytes& f) {
                      Put32(f, 18, 16384), Put32(f, 22, 16384), Put32(f, 30, 1);
                      f.resize(f.size() - 8);
                      f.insert(f.end(), {255, 1, 255, 2, 0, 0, 0, 1});
                    }},
        HostileCase{"rle4_more_rows_than_its_data_draws",
                    [](Bytes& f) {
                      Put32(f, 18, 8), Put32(f, 22, 200), Put32(f, 30, 2), f[28] = 4;
                      f.resize(f.size() - 8);
                      f.insert(f.end(), {8, 0x12, 0, 0, 8, 0x12, 0, 1});
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture with every alpha level kind: opaque, clear, half.
formats::picture_codec::Picture TestPicture(int32_t width, int32_t height) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t alpha = (x + y) % 3 == 0 ? 255 : (x + y) % 3 == 1 ? 0 : 128;
      pixels.push_back(MakePixel(x * 40 % 256, y * 70 % 256, (x * y * 13) % 256, alpha));
    }
  }
  return testing::MakePicture(width, pixels, true);
}

// Widths 1 to 4 give every row padding of the 24-bit layout.
class BmpWriterTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(BmpWriterTest, TwentyFourBitsDropAlpha) {
  const formats::picture_codec::Picture original = TestPicture(GetParam(), 3);
  const Bytes file = formats::bmp::EncodeBmp24(original);
  ASSERT_EQ(file.size(), 54u + 3 * ((3 * GetParam() + 3) / 4 * 4));
  formats::picture_codec::Picture read;
  ASSERT_TRUE(formats::bmp::DecodeBmp(file, read));
  EXPECT_FALSE(read.hasAlpha);
  formats::picture_codec::Picture opaque = original;
  for (uint32_t& pixel : opaque.pixels) pixel |= 0xff000000u;
  EXPECT_EQ(read.pixels, opaque.pixels);
  EXPECT_EQ(formats::bmp::ProbeBmp(file)->bitsPerPixel, 24);
}

TEST_P(BmpWriterTest, ThirtyTwoBitsKeepAlpha) {
  const formats::picture_codec::Picture original = TestPicture(GetParam(), 3);
  const Bytes file = formats::bmp::EncodeBmp32(original);
  formats::picture_codec::Picture read;
  ASSERT_TRUE(formats::bmp::DecodeBmp(file, read));
  EXPECT_TRUE(read.hasAlpha);
  EXPECT_EQ(read.pixels, original.pixels);
  EXPECT_EQ(formats::bmp::ProbeBmp(file)->bitsPerPixel, 32);
}

TEST_P(BmpWriterTest, EightBitsKeepTheTableAndIndexes) {
  const int32_t width = GetParam();
  const std::vector<uint32_t> palette = {K, R, G, B};
  std::vector<uint8_t> indexes;
  std::vector<uint32_t> expected;  // bottom-up, as the indexes
  for (int32_t i = 0; i < width * 3; ++i) {
    indexes.push_back(static_cast<uint8_t>(i % 4));
    expected.push_back(palette[i % 4]);
  }
  const Bytes file = formats::bmp::EncodeBmp8(width, 3, palette, indexes);
  formats::picture_codec::Picture read;
  ASSERT_TRUE(formats::bmp::DecodeBmp(file, read));
  EXPECT_EQ(read.pixels, expected);
  EXPECT_EQ(formats::bmp::ProbeBmp(file)->bitsPerPixel, 8);
}

INSTANTIATE_TEST_SUITE_P(Widths, BmpWriterTest, ::testing::Values(1, 2, 3, 4));

TEST(BmpWriter, RefusesInconsistentInput) {
  formats::picture_codec::Picture empty;
  EXPECT_TRUE(formats::bmp::EncodeBmp24(empty).empty());
  EXPECT_TRUE(formats::bmp::EncodeBmp32(empty).empty());
  EXPECT_TRUE(formats::bmp::EncodeBmp8(2, 2, std::vector<uint32_t>{K}, std::vector<uint8_t>(3)).empty());
  EXPECT_TRUE(formats::bmp::EncodeBmp8(1, 1, std::vector<uint32_t>(257), std::vector<uint8_t>(1)).empty());
}

}  // namespace
}  // namespace velmora
