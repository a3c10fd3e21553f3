// Every fixture made by a peer tool decodes to exactly the pixels the peer itself
// decodes from the same file.
#include <gtest/gtest.h>

#include <functional>

#include "plugins/formats/bmp/bmp_decoder.h"
#include "plugins/formats/pcx/pcx_decoder.h"
#include "plugins/formats/psd/psd_decoder.h"
#include "plugins/formats/tga/tga_decoder.h"
#include "tests/formats-own/fixture_support.h"

namespace velmora {
namespace {

using Decoder = bool (*)(std::span<const uint8_t>, formats::picture_codec::Picture&);
using Prober = std::optional<formats::picture_codec::PictureFacts> (*)(std::span<const uint8_t>);

// One fixture, with the depth its probe must report; both tolerances default to 0, an exact match.
struct ReferenceCase {
  const char* file;
  int32_t bitsPerPixel;  // what the probe reports
  // Largest allowed difference of a colour and of an alpha byte. Channels narrower
  // than 8 bits are scaled so that their full level is 255; the peer does so too,
  // except for 4-bit fields (levels times 16) and a 1-bit alpha field (a set bit
  // is 128) and loses up to 2 levels of 10-bit fields; and the reference of one 16-bit
  // file is its rounded source.
  int colourTolerance = 0;
  int alphaTolerance = 0;
};

// The decoder and prober of one format, chosen together so a case never mixes two formats.
struct Format {
  Decoder decode;
  Prober probe;
};

// Chooses by the text after the last dot; any extension other than bmp, tga or pcx falls to the
// PSD pair, and a name without a dot has rfind return npos, npos + 1 wraps to 0, and the whole
// name is compared.
Format FormatOf(const std::string& file) {
  const std::string extension = file.substr(file.rfind('.') + 1);
  if (extension == "bmp") return {formats::bmp::DecodeBmp, formats::bmp::ProbeBmp};
  if (extension == "tga") return {formats::tga::DecodeTga, formats::tga::ProbeTga};
  if (extension == "pcx") return {formats::pcx::DecodePcx, formats::pcx::ProbePcx};
  return {formats::psd::DecodePsd, formats::psd::ProbePsd};
}

class ReferenceDecodingTest : public ::testing::TestWithParam<ReferenceCase> {};

// Each fixture has a .rgba file beside it holding the peer's decoding, top-down RGBA bytes; an
// empty string from FirstDifference means every pixel is within the case's tolerances.
TEST_P(ReferenceDecodingTest, MatchesThePeerDecoding) {
  const ReferenceCase& c = GetParam();
  const std::vector<uint8_t> file = testing::ReadFixture(c.file);
  const std::vector<uint8_t> reference = testing::ReadFixture(std::string(c.file) + ".rgba");
  ASSERT_FALSE(file.empty());
  // 23 x 17 pixels of 4 bytes is 1564 bytes, so a reference for a different size stops the case
  // before any comparison.
  ASSERT_EQ(reference.size(), 23u * 17u * 4u);
  const Format format = FormatOf(c.file);

  const auto facts = format.probe(file);
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->width, 23);
  EXPECT_EQ(facts->height, 17);
  EXPECT_EQ(facts->bitsPerPixel, c.bitsPerPixel);

  formats::picture_codec::Picture picture;
  ASSERT_TRUE(format.decode(file, picture));
  // Alpha is expected exactly when the probe reports 32 bits, so a 16-bit TGA with alpha or a 4444
  // BMP is listed as 32.
  EXPECT_EQ(picture.hasAlpha, c.bitsPerPixel == 32);
  EXPECT_EQ(testing::FirstDifference(picture, reference, c.colourTolerance, c.alphaTolerance), "");
}

// Parameter names may hold only letters, digits and underscores, so each other character becomes
// '_': "bmp/core_24.bmp" becomes "bmp_core_24_bmp".
std::string CaseName(const ::testing::TestParamInfo<ReferenceCase>& info) {
  std::string name = info.param.file;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// The tolerances follow the block comment above ReferenceCase: a 4-bit level of 15 is 255 here but
// 15 x 16 = 240 for the peer, a difference of 15; a set 1-bit alpha is 255 here against the peer's
// 128, a difference of 127.
INSTANTIATE_TEST_SUITE_P(
    Bmp, ReferenceDecodingTest,
    ::testing::Values(ReferenceCase{"bmp/core_24.bmp", 24}, ReferenceCase{"bmp/core_8.bmp", 8},
                      ReferenceCase{"bmp/info_1.bmp", 1}, ReferenceCase{"bmp/info_4.bmp", 4},
                      ReferenceCase{"bmp/info_8.bmp", 8}, ReferenceCase{"bmp/info_24.bmp", 24},
                      ReferenceCase{"bmp/info_24_topdown.bmp", 24},
                      ReferenceCase{"bmp/info_rle8.bmp", 8}, ReferenceCase{"bmp/info_rle4.bmp", 4},
                      ReferenceCase{"bmp/info_16_masks_after_header.bmp", 16},
                      ReferenceCase{"bmp/info_32_fields_10bit.bmp", 24, 2, 0},
                      ReferenceCase{"bmp/v4_32_alpha.bmp", 32},
                      ReferenceCase{"bmp/v5_32_alpha.bmp", 32},
                      ReferenceCase{"bmp/v5_rgb565.bmp", 16},
                      ReferenceCase{"bmp/v5_argb4444.bmp", 32, 15, 15},
                      ReferenceCase{"bmp/v5_argb1555.bmp", 32, 1, 127}),
    CaseName);

// TGA and PCX fixtures must match the peer exactly.
INSTANTIATE_TEST_SUITE_P(
    Tga, ReferenceDecodingTest,
    ::testing::Values(
        ReferenceCase{"tga/type1_8.tga", 8}, ReferenceCase{"tga/type9_8.tga", 8},
        ReferenceCase{"tga/type1_map15.tga", 8}, ReferenceCase{"tga/type1_map16.tga", 8},
        ReferenceCase{"tga/type1_map32_alpha.tga", 32}, ReferenceCase{"tga/type2_15.tga", 15},
        ReferenceCase{"tga/type2_16_alpha.tga", 32}, ReferenceCase{"tga/type2_24.tga", 24},
        ReferenceCase{"tga/type2_24_right_top.tga", 24}, ReferenceCase{"tga/type2_32.tga", 32},
        ReferenceCase{"tga/type3_8.tga", 8}, ReferenceCase{"tga/type10_24_top.tga", 24},
        ReferenceCase{"tga/type10_32.tga", 32}, ReferenceCase{"tga/type10_32_across_rows.tga", 32},
        ReferenceCase{"tga/type11_8_top.tga", 8}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(Pcx, ReferenceDecodingTest,
                         ::testing::Values(ReferenceCase{"pcx/mono_1.pcx", 1},
                                           ReferenceCase{"pcx/planar_4.pcx", 4},
                                           ReferenceCase{"pcx/packed_4.pcx", 4},
                                           ReferenceCase{"pcx/palette_8.pcx", 8},
                                           ReferenceCase{"pcx/rgb_24.pcx", 24}),
                         CaseName);

// grey_16_raw reports 8 bits, and rgba_16_raw allows one level either way because its reference is
// the rounded 16-bit source.
INSTANTIATE_TEST_SUITE_P(Psd, ReferenceDecodingTest,
                         ::testing::Values(ReferenceCase{"psd/rgb_8_rle.psd", 24},
                                           ReferenceCase{"psd/rgb_8_raw.psd", 24},
                                           ReferenceCase{"psd/rgba_8_rle.psd", 32},
                                           ReferenceCase{"psd/rgb_16_rle.psd", 24},
                                           ReferenceCase{"psd/rgba_16_raw.psd", 32, 1, 1},
                                           ReferenceCase{"psd/grey_8_rle.psd", 8},
                                           ReferenceCase{"psd/grey_16_raw.psd", 8},
                                           ReferenceCase{"psd/indexed_8.psd", 8},
                                           ReferenceCase{"psd/layers_rgb.psd", 24}),
                         CaseName);

}  // namespace
}  // namespace velmora
