// PSD reader paths the peer fixtures do not reach: greyscale with alpha, PackBits
// no-ops and runs past the row, large-document files, lying headers and row counts.
#include <gtest/gtest.h>

#include <functional>

#include "plugins/formats/psd/psd_decoder.h"
#include "tests/formats-own/fixture_support.h"

namespace velmora {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low `bytes` bytes of value, most significant first, which is the byte order of every
// PSD number; PutBig(out, 0x0102, 2) appends 0x01 then 0x02, and any higher bytes of value are
// dropped.
void PutBig(Bytes& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The fields of a minimal PSD; the defaults describe a valid 2 x 2, 8-bit greyscale file with two
// channels (grey, then alpha), raw data and no colour mode data.
struct PsdRecipe {
  uint16_t version = 1;
  uint16_t channels = 2;
  uint32_t width = 2;
  uint32_t height = 2;
  uint16_t depth = 8;
  uint16_t mode = 1;  // greyscale
  Bytes modeData{};
  uint16_t compression = 0;
  Bytes imageData{};  // after the compression word
};

// Lays the sections out in file order: signature, version, six zero reserved bytes, channels,
// height before width, depth, mode, the length-prefixed colour mode data, a resource section, an
// empty layer section, the compression word and the image data as given.
Bytes PsdFile(const PsdRecipe& s) {
  Bytes out = {'8', 'B', 'P', 'S'};
  PutBig(out, s.version, 2);
  out.insert(out.end(), 6, 0);
  PutBig(out, s.channels, 2);
  PutBig(out, s.height, 4);
  PutBig(out, s.width, 4);
  PutBig(out, s.depth, 2);
  PutBig(out, s.mode, 2);
  PutBig(out, s.modeData.size(), 4);
  out.insert(out.end(), s.modeData.begin(), s.modeData.end());
  PutBig(out, 4, 4);  // image resources: four bytes nobody reads
  out.insert(out.end(), 4, 0xee);
  // The width of this length follows the version: 8 bytes for version 2, 4 for any other.
  PutBig(out, 0, s.version == 2 ? 8 : 4);  // no layers
  PutBig(out, s.compression, 2);
  out.insert(out.end(), s.imageData.begin(), s.imageData.end());
  return out;
}

// A grey pixel repeats its level in red, green and blue.
uint32_t GreyAlpha(uint32_t level, uint32_t alpha) { return MakePixel(level, level, level, alpha); }

// One decode case: the recipe to build, the four expected pixels row by row from the top, and
// whether the picture must report alpha.
struct ReadCase {
  const char* name;
  PsdRecipe recipe;
  std::vector<uint32_t> topDown;  // 2 x 2
  bool hasAlpha;
};

class PsdReadTest : public ::testing::TestWithParam<ReadCase> {};

// Both sides go through the same TopDownRgba conversion, so whatever row order Picture keeps in
// memory applies equally to the decoded and the expected picture.
TEST_P(PsdReadTest, Decodes) {
  const ReadCase& c = GetParam();
  formats::picture_codec::Picture picture;
  ASSERT_TRUE(formats::psd::DecodePsd(PsdFile(c.recipe), picture));
  EXPECT_EQ(picture.hasAlpha, c.hasAlpha);
  EXPECT_EQ(testing::TopDownRgba(picture),
            testing::TopDownRgba(testing::MakePicture(2, c.topDown)));
}

// In the version 2 case the row count 2 covers 0xfd 0xff, a run of 4 bytes that gives two 16-bit
// samples of 0xffff; the count 5 covers 0x03 and a literal of 4 bytes, the samples 0x8000 and
// 0x0001.
INSTANTIATE_TEST_SUITE_P(
    Cases, PsdReadTest,
    ::testing::Values(
        // Planar: grey rows, then alpha rows; rows top-down.
        ReadCase{"grey_with_alpha_raw",
                 {.imageData = {10, 20, 30, 40, 255, 0, 128, 64}},
                 {GreyAlpha(10, 255), GreyAlpha(20, 0), GreyAlpha(30, 128), GreyAlpha(40, 64)},
                 true},
        // Row counts 3, 3, 2, 2; a no-op byte (-128), a run of 3 cut to the row's 2
        // bytes, a literal of 2 in one packet.
        ReadCase{"packbits_no_op_and_long_run",
                 {.compression = 1,
                  .imageData = {0, 3, 0, 3, 0, 2, 0, 2, 0x80, 0xfe, 50, 0x01, 60, 70, 0xfe, 9, 0xff,
                                200}},
                 {GreyAlpha(50, 9), GreyAlpha(50, 9), GreyAlpha(60, 200), GreyAlpha(70, 200)},
                 true},
        // Version 2: 8-byte layer section length, 4-byte row counts; 16-bit levels
        // (0xffff is 255, 0x8000 is 127: levels truncate).
        ReadCase{"large_document_16_bits",
                 {.version = 2,
                  .channels = 1,
                  .depth = 16,
                  .compression = 1,
                  .imageData = {0, 0, 0, 2, 0, 0, 0, 5, 0xfd, 0xff, 0x03, 0x80, 0x00, 0x00, 0x01}},
                 {GreyAlpha(255, 255), GreyAlpha(255, 255), GreyAlpha(127, 255), GreyAlpha(0, 255)},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// The colour mode data is 768 bytes read as three planes of 256 (all reds, then all greens, then
// all blues), so only entry 7 has red; pixel index 0 stays black because the table is zero there.
TEST(PsdReader, IndexedColoursComeFromTheColourModeTable) {
  Bytes table(768, 0);
  table[7] = 255;          // red of entry 7
  table[256 + 9] = 255;    // green of entry 9
  table[512 + 255] = 255;  // blue of entry 255
  formats::picture_codec::Picture picture;
  ASSERT_TRUE(formats::psd::DecodePsd(
      PsdFile({.channels = 1, .mode = 2, .modeData = table, .imageData = {7, 9, 255, 0}}),
      picture));
  const std::vector<uint32_t> expected = {MakePixel(255, 0, 0), MakePixel(0, 255, 0),
                                          MakePixel(0, 0, 255), MakePixel(0, 0, 0)};
  EXPECT_EQ(testing::TopDownRgba(picture), testing::TopDownRgba(testing::MakePicture(2, expected)));
}

// spoil edits the recipe before it is built; cut, when set, edits the finished bytes, for faults a
// recipe cannot express, such as a bad signature or a file one byte short.
struct HostileCase {
  const char* name;
  std::function<void(PsdRecipe&)> spoil;
  std::function<void(Bytes&)> cut = nullptr;
};

class PsdHostileTest : public ::testing::TestWithParam<HostileCase> {};

// Every case starts from the valid grey-with-alpha recipe of the first read case, so the only
// reason to fail is the one change the case applies.
TEST_P(PsdHostileTest, FailsCleanly) {
  PsdRecipe recipe{.imageData = {10, 20, 30, 40, 255, 0, 128, 64}};
  GetParam().spoil(recipe);
  Bytes file = PsdFile(recipe);
  if (GetParam().cut) GetParam().cut(file);
  formats::picture_codec::Picture picture;
  EXPECT_FALSE(formats::psd::DecodePsd(file, picture));
}

// mode_data_past_end works because byte 29 is the low byte of the colour mode length (26 bytes of
// header come before it); 0xff claims 255 bytes where only 22 remain. largest_size_small_file asks
// for 16384 x 16384 = 268,435,456 pixels from 8 bytes of data.
INSTANTIATE_TEST_SUITE_P(
    Cases, PsdHostileTest,
    ::testing::Values(
        HostileCase{"version_3", [](PsdRecipe& s) { s.version = 3; }},
        HostileCase{"bitmap_mode", [](PsdRecipe& s) { s.mode = 0; }},
        HostileCase{"cmyk_mode", [](PsdRecipe& s) { s.mode = 4; }},
        HostileCase{"depth_32", [](PsdRecipe& s) { s.depth = 32; }},
        HostileCase{"indexed_16_bits", [](PsdRecipe& s) { s.mode = 2, s.depth = 16; }},
        HostileCase{"indexed_without_table", [](PsdRecipe& s) { s.mode = 2, s.channels = 1; }},
        HostileCase{"rgb_with_two_channels", [](PsdRecipe& s) { s.mode = 3; }},
        HostileCase{"no_channels", [](PsdRecipe& s) { s.channels = 0; }},
        HostileCase{"too_many_channels", [](PsdRecipe& s) { s.channels = 57; }},
        HostileCase{"zero_width", [](PsdRecipe& s) { s.width = 0; }},
        HostileCase{"too_many_pixels", [](PsdRecipe& s) { s.width = s.height = 30000; }},
        HostileCase{"sides_whose_product_overflows",
                    [](PsdRecipe& s) { s.width = s.height = 0xffffffffu; }},
        HostileCase{"largest_size_small_file", [](PsdRecipe& s) { s.width = s.height = 16384; }},
        HostileCase{"zip_compression", [](PsdRecipe& s) { s.compression = 2; }},
        HostileCase{"raw_rows_cut", [](PsdRecipe&) {}, [](Bytes& f) { f.pop_back(); }},
        HostileCase{"signature", [](PsdRecipe&) {}, [](Bytes& f) { f[0] = '9'; }},
        HostileCase{"mode_data_past_end", [](PsdRecipe& s) { s.modeData.clear(); },
                    [](Bytes& f) { f[29] = 0xff; }},
        HostileCase{"row_counts_cut",
                    [](PsdRecipe& s) {
                      // Five bytes hold two counts and half of a third, while two rows of two
                      // channels need four two-byte counts, eight bytes.
                      s.compression = 1, s.imageData = {0, 2, 0, 2, 0};
                    }},
        HostileCase{"row_counts_past_end",
                    [](PsdRecipe& s) {
                      s.compression = 1;
                      // The first three rows use 6 of the 9 bytes after the counts, so the fourth
                      // row's count of 90 reaches 87 bytes past the end.
                      s.imageData = {0, 2, 0, 2, 0, 2, 0, 90, 1, 1, 2, 1, 3, 4, 1, 5, 6};
                    }},
        HostileCase{"row_count_too_small_for_width",
                    [](PsdRecipe& s) {
                      s.width = 200;
                      s.compression = 1;
                      // Each row is 0xa0 and one byte, a run of 97 (0xa0 is -96 as a signed byte,
                      // and 1 + 96 = 97), short of the 200 bytes a row of width 200 needs.
                      s.imageData = {0, 2, 0, 2, 0, 2, 0, 2, 0xa0, 1, 0xa0, 2, 0xa0, 3, 0xa0, 4};
                    }},
        HostileCase{"packbits_literal_past_row_data",
                    [](PsdRecipe& s) {
                      s.compression = 1;
                      // The first row's header 5 starts a literal of 6 bytes, but that row's count
                      // gives it only 2 bytes.
                      s.imageData = {0, 2, 0, 2, 0, 2, 0, 2, 5, 1, 0xff, 2, 0xff, 3, 0xff, 4};
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
