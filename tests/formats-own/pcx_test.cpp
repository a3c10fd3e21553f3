// PCX reader paths the peer fixtures do not reach: runs across scanlines, the grey
// fallback of 8-bit files without their palette, 2-bit and 32-bit layouts, and
// lying headers.
#include <gtest/gtest.h>

#include <functional>

#include "plugins/formats/pcx/pcx_decoder.h"
#include "tests/formats-own/fixture_support.h"

namespace velmora {
namespace {

using Bytes = std::vector<uint8_t>;

// A version 5 header of a `width` x `height` picture; the header palette holds
// entry i = (i * 16, 0, 255 - i * 16).
Bytes PcxFile(uint16_t width, uint16_t height, uint8_t bits, uint8_t planes, uint16_t bytesPerLine,
              const Bytes& data) {
  Bytes file(128, 0);
  file[0] = 0x0a;
  file[1] = 5;
  file[2] = 1;
  file[3] = bits;
  file[8] = static_cast<uint8_t>(width - 1);
  file[9] = static_cast<uint8_t>((width - 1) >> 8);
  file[10] = static_cast<uint8_t>(height - 1);
  file[11] = static_cast<uint8_t>((height - 1) >> 8);
  for (int i = 0; i < 16; ++i) {
    file[16 + 3 * i] = static_cast<uint8_t>(i * 16);
    file[18 + 3 * i] = static_cast<uint8_t>(255 - i * 16);
  }
  file[65] = planes;
  file[66] = static_cast<uint8_t>(bytesPerLine);
  file[67] = static_cast<uint8_t>(bytesPerLine >> 8);
  file.resize(128 + data.size());
  std::copy(data.begin(), data.end(), file.begin() + 128);
  return file;
}

uint32_t HeaderColour(int i) { return MakePixel(i * 16, 0, 255 - i * 16); }

struct ReadCase {
  const char* name;
  Bytes file;
  std::vector<uint32_t> topDown;  // 2 x 2
  bool hasAlpha;
};

class PcxReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PcxReadTest, Decodes) {
  const ReadCase& c = GetParam();
  formats::picture_codec::Picture picture;
  ASSERT_TRUE(formats::pcx::DecodePcx(c.file, picture));
  EXPECT_EQ(picture.hasAlpha, c.hasAlpha);
  EXPECT_EQ(testing::TopDownRgba(picture),
            testing::TopDownRgba(testing::MakePicture(2, c.topDown)));
}

uint32_t Grey(uint32_t level) { return MakePixel(level, level, level); }

INSTANTIATE_TEST_SUITE_P(
    Cases, PcxReadTest,
    ::testing::Values(
        // One run of 3 covers the first scanline (2 bytes) and the next one's first
        // byte; a literal above 0xc0 has to be a run of one.
        ReadCase{"run_across_scanlines_grey_fallback",
                 PcxFile(2, 2, 8, 1, 2, {0xc3, 40, 0xc1, 0xd0}),
                 {Grey(40), Grey(40), Grey(40), Grey(0xd0)},
                 false},
        // 2-bit packed indexes from the header palette: 0, 1 / 2, 3.
        ReadCase{"two_bit_packed",
                 PcxFile(2, 2, 2, 1, 2, {0x10, 0, 0xb0, 0}),
                 {HeaderColour(0), HeaderColour(1), HeaderColour(2), HeaderColour(3)},
                 false},
        // Four 8-bit planes: red, green, blue, alpha.
        ReadCase{"four_planes_with_alpha",
                 PcxFile(2, 2, 8, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
                 {MakePixel(1, 3, 5, 7), MakePixel(2, 4, 6, 8), MakePixel(9, 11, 13, 15),
                  MakePixel(10, 12, 14, 16)},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

struct HostileCase {
  const char* name;
  std::function<void(Bytes&)> spoil;
};

class PcxHostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(PcxHostileTest, FailsCleanly) {
  Bytes file = PcxFile(4, 2, 8, 1, 4, {0xc8, 9});
  GetParam().spoil(file);
  formats::picture_codec::Picture picture;
  EXPECT_FALSE(formats::pcx::DecodePcx(file, picture));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PcxHostileTest,
    ::testing::Values(HostileCase{"wrong_maker", [](Bytes& f) { f[0] = 0x0b; }},
                      HostileCase{"unknown_encoding", [](Bytes& f) { f[2] = 2; }},
                      HostileCase{"truncated_header", [](Bytes& f) { f.resize(100); }},
                      HostileCase{"right_edge_before_left", [](Bytes& f) { f[4] = 10; }},
                      HostileCase{"bottom_edge_before_top", [](Bytes& f) { f[6] = 10; }},
                      HostileCase{"line_shorter_than_picture", [](Bytes& f) { f[66] = 3; }},
                      HostileCase{"eight_bits_two_planes", [](Bytes& f) { f[65] = 2; }},
                      HostileCase{"sixteen_bits", [](Bytes& f) { f[3] = 16; }},
                      HostileCase{"data_cut_short", [](Bytes& f) { f[128] = 0xc7; }},
                      HostileCase{"run_value_missing", [](Bytes& f) { f.pop_back(); }},
                      // The largest allowed size, refused for the file's length before allocating.
                      HostileCase{"largest_size_small_file",
                                  [](Bytes& f) {
                                    f[8] = f[10] = 0xff;
                                    f[9] = f[11] = 0x3f;
                                    f[66] = 0;
                                    f[67] = 0x40;
                                  }},
                      HostileCase{"too_many_pixels",
                                  [](Bytes& f) {
                                    f[8] = f[9] = f[10] = f[11] = 0xff;
                                    f[66] = f[67] = 0xff;
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
