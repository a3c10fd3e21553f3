// TGA reader paths the peer fixtures do not reach (16-bit grey with alpha, 16-bit
// indexes, a colour map that starts past 0, packets cut at the end, lying headers)
// and the run-length writer.
#include <gtest/gtest.h>

#include <functional>

#include "plugins/formats/tga/tga_decoder.h"
#include "plugins/formats/tga/tga_encoder.h"
#include "tests/formats-own/fixture_support.h"

namespace velmora {
namespace {

using Bytes = std::vector<uint8_t>;

struct TgaHeader {
  uint8_t idLength = 0;
  uint8_t mapType = 0;
  uint8_t type = 2;
  uint16_t mapFirst = 0;
  uint16_t mapLength = 0;
  uint8_t mapBits = 0;
  uint16_t width = 2;
  uint16_t height = 2;
  uint8_t depth = 24;
  uint8_t descriptor = 0;
};

Bytes TgaFile(const TgaHeader& h, const Bytes& body) {
  Bytes file = {h.idLength,
                h.mapType,
                h.type,
                static_cast<uint8_t>(h.mapFirst),
                static_cast<uint8_t>(h.mapFirst >> 8),
                static_cast<uint8_t>(h.mapLength),
                static_cast<uint8_t>(h.mapLength >> 8),
                h.mapBits,
                0,
                0,
                0,
                0,
                static_cast<uint8_t>(h.width),
                static_cast<uint8_t>(h.width >> 8),
                static_cast<uint8_t>(h.height),
                static_cast<uint8_t>(h.height >> 8),
                h.depth,
                h.descriptor};
  file.resize(file.size() + body.size());
  std::copy(body.begin(), body.end(), file.end() - static_cast<std::ptrdiff_t>(body.size()));
  return file;
}

struct ReadCase {
  const char* name;
  TgaHeader header;
  Bytes body;
  std::vector<uint32_t> topDown;  // 2 x 2
  bool hasAlpha;
};

class TgaReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TgaReadTest, Decodes) {
  const ReadCase& c = GetParam();
  formats::picture_codec::Picture picture;
  ASSERT_TRUE(formats::tga::DecodeTga(TgaFile(c.header, c.body), picture));
  EXPECT_EQ(picture.hasAlpha, c.hasAlpha);
  EXPECT_EQ(testing::TopDownRgba(picture),
            testing::TopDownRgba(testing::MakePicture(2, c.topDown)));
}

constexpr uint32_t K = MakePixel(0, 0, 0);
constexpr uint32_t W = MakePixel(255, 255, 255);
constexpr uint32_t R = MakePixel(255, 0, 0);
constexpr uint32_t B = MakePixel(0, 0, 255);

INSTANTIATE_TEST_SUITE_P(
    Cases, TgaReadTest,
    ::testing::Values(
        // Grey and alpha bytes; bottom row first.
        ReadCase{"grey_with_alpha",
                 {.type = 3, .depth = 16, .descriptor = 8},
                 {10, 255, 20, 128, 30, 0, 40, 64},
                 {MakePixel(30, 30, 30, 0), MakePixel(40, 40, 40, 64), MakePixel(10, 10, 10, 255),
                  MakePixel(20, 20, 20, 128)},
                 true},
        // 16-bit indexes into a map that starts at index 300, the first of its two.
        ReadCase{"map_starting_past_zero",
                 {.mapType = 1,
                  .type = 1,
                  .mapFirst = 300,
                  .mapLength = 2,
                  .mapBits = 24,
                  .depth = 16,
                  .descriptor = 0x20},
                 {0, 0, 255, 255, 0, 0, 0x2c, 1, 0x2d, 1, 44, 1, 0x2d, 1},
                 {R, B, R, B},
                 false},
        // One run packet of 3 crossing into the top row, then a run of 4 of which
        // only one pixel is left to fill.
        ReadCase{"runs_cut_at_the_end",
                 {.type = 10, .descriptor = 0x10},
                 {0x82, 0, 0, 255, 0x83, 255, 255, 255},
                 {W, R, R, R},
                 false},
        // Without announced alpha bits the fourth byte is not alpha.
        ReadCase{"thirty_two_bits_without_alpha_bits",
                 {.depth = 32},
                 {0, 0, 255, 0, 0, 0, 255, 7, 255, 0, 0, 0, 255, 0, 0, 9},
                 {B, B, R, R},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

struct HostileCase {
  const char* name;
  TgaHeader header;
  Bytes body;
};

class TgaHostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(TgaHostileTest, FailsCleanly) {
  formats::picture_codec::Picture picture;
  EXPECT_FALSE(formats::tga::DecodeTga(TgaFile(GetParam().header, GetParam().body), picture));
}

const Bytes kTwelve(12, 7);  // exactly the pixels of a 2 x 2 24-bit picture

INSTANTIATE_TEST_SUITE_P(
    Cases, TgaHostileTest,
    ::testing::Values(
        HostileCase{"no_image_type", {.type = 0}, kTwelve},
        HostileCase{"unknown_type", {.type = 4}, kTwelve},
        HostileCase{"unknown_rle_type", {.type = 12}, kTwelve},
        HostileCase{"colour_mapped_without_map", {.type = 1, .depth = 8}, kTwelve},
        HostileCase{"map_entries_of_8_bits",
                    {.mapType = 1, .type = 1, .mapLength = 2, .mapBits = 8, .depth = 8},
                    kTwelve},
        HostileCase{"map_past_the_end",
                    {.mapType = 1, .type = 1, .mapLength = 900, .mapBits = 24, .depth = 8},
                    kTwelve},
        // Pixels with no colour in the map refuse the file rather than turn black.
        HostileCase{"index_past_the_map",
                    {.mapType = 1, .type = 1, .mapLength = 2, .mapBits = 24, .depth = 8},
                    {1, 2, 3, 4, 5, 6, 0, 1, 1, 9}},
        HostileCase{
            "index_below_the_map",
            {.mapType = 1, .type = 1, .mapFirst = 5, .mapLength = 2, .mapBits = 24, .depth = 8},
            {1, 2, 3, 4, 5, 6, 5, 6, 0, 6}},
        HostileCase{"identification_past_the_end", {.idLength = 200}, kTwelve},
        HostileCase{"depth_20", {.depth = 20}, kTwelve},
        HostileCase{"grey_of_24_bits", {.type = 3}, kTwelve},
        HostileCase{"zero_width", {.width = 0}, kTwelve},
        HostileCase{"zero_height", {.height = 0}, kTwelve},
        HostileCase{"raw_pixels_short", {}, Bytes(11, 7)},
        HostileCase{"too_many_pixels", {.width = 65535, .height = 65535}, kTwelve},
        HostileCase{"largest_size_small_file", {.width = 16384, .height = 16384}, kTwelve},
        HostileCase{"largest_size_few_packets",
                    {.type = 10, .width = 16384, .height = 16384},
                    {0xff, 1, 2, 3}},
        HostileCase{"raw_packet_cut", {.type = 10}, {0x03, 1, 2, 3, 4, 5, 6}},
        HostileCase{"run_packet_cut", {.type = 10}, {0x80, 1, 2, 3, 0x82, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Widths around the 128-pixel packet limit, rows of runs and of noise.
class TgaWriterTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(TgaWriterTest, RoundTripsWithAlpha) {
  const int32_t width = GetParam();
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t noise = (x * 7919u + y * 104729u) % 251;
      pixels.push_back(y == 1 ? MakePixel(9, 8, 7, 128)  // one long run
                              : MakePixel(noise, x % 256, y * 50, (x / 3) % 2 ? 0 : 255));
    }
  }
  const formats::picture_codec::Picture original = testing::MakePicture(width, pixels, true);
  const Bytes file = formats::tga::EncodeTga(original);
  ASSERT_GT(file.size(), 18u + 26u);
  EXPECT_EQ(file[2], 10);   // run-length true colour
  EXPECT_EQ(file[16], 32);  // bits per pixel
  EXPECT_EQ(file[17], 8);   // eight alpha bits, bottom-left origin
  EXPECT_EQ(std::string(file.end() - 18, file.end() - 1), "TRUEVISION-XFILE.");
  formats::picture_codec::Picture read;
  ASSERT_TRUE(formats::tga::DecodeTga(file, read));
  EXPECT_TRUE(read.hasAlpha);
  EXPECT_EQ(read.pixels, original.pixels);
  EXPECT_EQ(formats::tga::ProbeTga(file)->bitsPerPixel, 32);
}

INSTANTIATE_TEST_SUITE_P(Widths, TgaWriterTest, ::testing::Values(1, 2, 3, 127, 128, 129, 300));

TEST(TgaWriter, RunsStopAtTheRowEnd) {
  // Two rows of one colour: one run packet per row, never one across both.
  const Bytes file = formats::tga::EncodeTga(testing::MakePicture(3, std::vector<uint32_t>(6, W)));
  const Bytes pixelData(file.begin() + 18, file.end() - 26);
  EXPECT_EQ(pixelData, (Bytes{0x82, 255, 255, 255, 255, 0x82, 255, 255, 255, 255}));
}

TEST(TgaWriter, RefusesSizesTheFormatCannotHold) {
  EXPECT_TRUE(formats::tga::EncodeTga(testing::MakePicture(70000, std::vector<uint32_t>(70000, W))).empty());
  EXPECT_TRUE(formats::tga::EncodeTga(formats::picture_codec::Picture{}).empty());
}

}  // namespace
}  // namespace velmora
