// Embedded colour profiles: the conversion of BGRA rows to sRGB, checked against the
// published matrices of the colour spaces, and the readers that apply it.
#include "plugins/formats/common/colour_profile.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugins/formats/jpeg/jpeg_decoder.h"
#include "plugins/formats/jpeg/jpeg_module.h"
#include "plugins/formats/jpeg/libjpeg.h"
#include "plugins/formats/png/png_module.h"
#include "plugins/formats/tiff/tiff_module.h"
#include "tests/formats-lib/format_test_support.h"

namespace velmora::formats {
namespace {

// ---- profiles made here with Little CMS ----------------------------------------------

std::vector<uint8_t> SaveProfile(cmsHPROFILE profile) {
  // Little CMS is asked twice: first with no buffer to learn the size, then to fill a buffer of
  // that size. The profile handle is closed here, so callers hand it over and must not use it
  // again.
  cmsUInt32Number size = 0;
  EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
  std::vector<uint8_t> bytes(size);
  EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
  cmsCloseProfile(profile);
  return bytes;
}

cmsToneCurve* SrgbCurve() {
  // Parametric type 4 is Y = (aX + b)^g from d up and cX below d. With these numbers it is the
  // sRGB curve: X = 0.5 gives (0.474 + 0.052)^2.4 ≈ 0.214.
  const double params[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  return cmsBuildParametricToneCurve(nullptr, 4, params);
}

// Builds a D65 RGB profile with one curve on all three channels and frees that curve afterwards,
// so each call needs a curve of its own.
std::vector<uint8_t> RgbProfile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
  const cmsCIExyY white = {0.3127, 0.3290, 1.0};  // D65 as the colour spaces define it
  cmsToneCurve* curves[3] = {curve, curve, curve};
  std::vector<uint8_t> bytes = SaveProfile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return bytes;
}

std::vector<uint8_t> DisplayP3Profile() {
  // Display P3 uses its own primaries with sRGB's white and curve, which is why its neutrals come
  // out unchanged.
  return RgbProfile({{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}}, SrgbCurve());
}

// Adobe RGB (1998)'s primaries and its gamma of 563/256.
std::vector<uint8_t> WideGamutProfile() {
  // The pure power curve has no linear toe, unlike sRGB's, so mid greys shift.
  return RgbProfile({{0.640, 0.330, 1.0}, {0.210, 0.710, 1.0}, {0.150, 0.060, 1.0}},
                    cmsBuildGamma(nullptr, 563.0 / 256.0));
}

// A profile already equal to the target, for checking the no-change path.
std::vector<uint8_t> SrgbProfile() { return SaveProfile(cmsCreate_sRGBProfile()); }

std::vector<uint8_t> LinearGreyProfile() {
  // A grey profile with a straight-line curve and a D50 white. The curve is freed here because
  // SaveProfile only closes the profile.
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  std::vector<uint8_t> bytes = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), linear));
  cmsFreeToneCurve(linear);
  return bytes;
}

// ---- the expected colours, worked out from the colour spaces' definitions ------------

double SrgbToLinear(double v) {
  // sRGB decoding: linear below 0.04045 and a 2.4 power above it, so 128/255 = 0.502 gives 0.216.
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double LinearToSrgb(double v) {
  // Clamping first makes out-of-gamut results clip to 0 or 255, as the P3 red case expects.
  v = std::clamp(v, 0.0, 1.0);
  return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// Each source profile comes with its own decoding curve and matrix, so expected colours are worked
// out independently of the converter.
struct Space {
  const char* name;
  std::vector<uint8_t> (*profile)();
  double (*toLinear)(double);
  double toSrgb[3][3];  // linear RGB to linear sRGB, same white
};

// 563/256 ≈ 2.199 applied as a plain power, with no linear segment.
double Gamma563(double v) { return std::pow(v, 563.0 / 256.0); }

// Each matrix row sums to about 1 (1.2249 − 0.2247 = 1.0002), so equal R, G and B stay neutral
// apart from the curves.
const Space kSpaces[] = {
    {"DisplayP3",
     DisplayP3Profile,
     SrgbToLinear,
     {{1.2249, -0.2247, 0.0}, {-0.0420, 1.0419, 0.0}, {-0.0197, -0.0786, 1.0979}}},
    {"WideGamut",
     WideGamutProfile,
     Gamma563,
     {{1.3982, -0.3982, 0.0}, {0.0, 1.0, 0.0}, {0.0, -0.0429, 1.0429}}},
};

// Each channel is decoded with the space's curve, mixed by the matrix, encoded with sRGB's curve
// and rounded. Wide-gamut grey 128 becomes 0.502^2.199 ≈ 0.220 linear, which the row sums keep,
// and sRGB encodes that as 0.506, or 129.
std::array<uint8_t, 3> ExpectedSrgb(const Space& space, const uint8_t rgb[3]) {
  double linear[3];
  for (int c = 0; c < 3; ++c) linear[c] = space.toLinear(rgb[c] / 255.0);
  std::array<uint8_t, 3> out{};
  for (int r = 0; r < 3; ++r) {
    double v = 0;
    for (int c = 0; c < 3; ++c) v += space.toSrgb[r][c] * linear[c];
    // The clamp inside LinearToSrgb keeps this product within 0..255 before rounding.
    out[r] = static_cast<uint8_t>(std::lround(LinearToSrgb(v) * 255.0));
  }
  return out;
}

// A few rows of varied colours in BGRA, with varied alpha and a padded stride whose
// padding must survive.
struct Rows {
  // Each row holds 37 × 4 = 148 pixel bytes and 12 padding bytes, 160 in all, so 5 rows take 800
  // bytes.
  static constexpr int kWidth = 37, kHeight = 5, kStride = kWidth * 4 + 12;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kStride * kHeight);
  Rows() {
    // A fixed arithmetic fill (i × 89 + 7, wrapping at 256) gives repeatable, varied colours. It
    // marks the padding bytes too, so any write into them shows.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 89 + 7);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = Pixel(x, y);
        // Alpha runs 0, 7, 14 … 252 along each row, replacing the fill, so it is checked over many
        // values.
        p[3] = static_cast<uint8_t>(x * 7);  // alpha
      }
  }
  uint8_t* Pixel(int x, int y) { return &bytes[y * kStride + x * 4]; }
  // Converts the whole block in place and passes the padded stride, so the converter must step
  // over the 12 extra bytes of each row.
  bool Convert(const std::vector<uint8_t>& icc) {
    return ConvertBgraToSrgb(icc.data(), icc.size(), bytes.data(), kWidth, kHeight, kStride);
  }
};

TEST(ConvertBgraToSrgbTest, WideSpacesMatchTheirPublishedMatrices) {
  for (const Space& space : kSpaces) {
    SCOPED_TRACE(space.name);
    Rows rows;
    const Rows before = rows;
    ASSERT_TRUE(rows.Convert(space.profile()));
    int worst = 0;
    for (int y = 0; y < Rows::kHeight; ++y)
      for (int x = 0; x < Rows::kWidth; ++x) {
        const uint8_t* was = &before.bytes[y * Rows::kStride + x * 4];
        // The source bytes are B, G, R, A, so they are reordered to R, G, B for ExpectedSrgb, and
        // got[2 - c] maps back the other way.
        const uint8_t rgb[3] = {was[2], was[1], was[0]};
        const auto want = ExpectedSrgb(space, rgb);
        const uint8_t* got = rows.Pixel(x, y);
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[2 - c] - want[c]));
        // Alpha must be copied through exactly.
        ASSERT_EQ(got[3], was[3]) << "alpha at " << x << "," << y;
      }
    // The worst channel difference over all 185 pixels may be at most 2 levels.
    EXPECT_LE(worst, 2);
    // Some pixels must actually have changed, or the test above proves nothing.
    EXPECT_NE(rows.bytes, before.bytes);
    // Only the 12 bytes after each row's pixels are compared here, and they must be untouched.
    for (int y = 0; y < Rows::kHeight; ++y)
      EXPECT_EQ(0, std::memcmp(&rows.bytes[y * Rows::kStride + Rows::kWidth * 4],
                               &before.bytes[y * Rows::kStride + Rows::kWidth * 4],
                               Rows::kStride - Rows::kWidth * 4))
          << "padding of row " << y;
  }
}

TEST(ConvertBgraToSrgbTest, KnownColours) {
  struct Case {
    const char* what;
    std::vector<uint8_t> (*profile)();
    uint8_t in[3];  // R, G, B
    uint8_t want[3];
  };
  const Case cases[] = {
      // Same white and curve as sRGB: neutrals stay as they are.
      {"P3 grey", DisplayP3Profile, {128, 128, 128}, {128, 128, 128}},
      {"P3 white", DisplayP3Profile, {255, 255, 255}, {255, 255, 255}},
      {"P3 black", DisplayP3Profile, {0, 0, 0}, {0, 0, 0}},
      // P3's red lies outside sRGB and clips to sRGB's red.
      {"P3 red", DisplayP3Profile, {255, 0, 0}, {255, 0, 0}},
      // Gamma 2.2 against sRGB's curve lifts the middle by one level.
      {"wide grey", WideGamutProfile, {128, 128, 128}, {129, 129, 129}},
      // A linear grey profile: 50 % light is sRGB 188.
      {"linear grey", LinearGreyProfile, {128, 128, 128}, {188, 188, 188}},
      {"linear grey black", LinearGreyProfile, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto icc = c.profile();
    // One BGRA pixel with alpha 77 and a stride of 4; the alpha has to come back unchanged.
    uint8_t pixel[4] = {c.in[2], c.in[1], c.in[0], 77};
    ASSERT_TRUE(ConvertBgraToSrgb(icc.data(), icc.size(), pixel, 1, 1, 4));
    // pixel[2 - k] reads R, G, B in turn out of BGRA, each within one level of the expected value.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixel[2 - k], c.want[k], 1) << "channel " << k;
    EXPECT_EQ(pixel[3], 77);
  }
}

// An sRGB profile must report success and leave every byte identical, padding included.
TEST(ConvertBgraToSrgbTest, SrgbProfileLeavesPixelsAlone) {
  Rows rows;
  const Rows before = rows;
  EXPECT_TRUE(rows.Convert(SrgbProfile()));
  EXPECT_EQ(rows.bytes, before.bytes);
}

// Each case must return false and leave all 800 bytes as they were. The cases are unreadable data,
// profiles cut short or with an impossible tag table, a valid Lab profile, and inputs too short to
// hold a header.
TEST(ConvertBgraToSrgbTest, UnusableProfilesLeavePixelsAloneAndSayNo) {
  std::vector<uint8_t> garbage(3000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 31 + 5);
  std::vector<uint8_t> truncated = DisplayP3Profile();
  truncated.resize(truncated.size() / 2);
  // A valid header whose tag table points past the end.
  std::vector<uint8_t> badTags = DisplayP3Profile();
  std::fill(badTags.begin() + 128, badTags.begin() + 132, 0xff);  // tag count
  // A valid profile, but for Lab, neither RGB nor grey.
  std::vector<uint8_t> lab = SaveProfile(cmsCreateLab4Profile(nullptr));
  std::vector<uint8_t> headerOnly = DisplayP3Profile();
  // The ICC header takes the first 128 bytes, so this keeps it and drops everything after.
  headerOnly.resize(128);
  const struct {
    const char* what;
    std::vector<uint8_t> icc;
  } cases[] = {{"garbage", garbage}, {"truncated", truncated},    {"bad tag table", badTags},
               {"Lab profile", lab}, {"header only", headerOnly}, {"empty", {}},
               {"tiny", {1, 2, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rows rows;
    const Rows before = rows;
    EXPECT_FALSE(rows.Convert(c.icc));
    EXPECT_EQ(rows.bytes, before.bytes);
    // Asked again, the cached answer is the same.
    EXPECT_FALSE(rows.Convert(c.icc));
  }
}

TEST(ConvertBgraToSrgbTest, RejectsBadGeometry) {
  // Every call with bad geometry must fail without touching the 64 bytes: null pixels, zero width,
  // negative height, and a 4-pixel row (16 bytes) that cannot fit an 8-byte stride.
  const auto icc = DisplayP3Profile();
  std::vector<uint8_t> pixels(64, 100);
  const std::vector<uint8_t> before = pixels;
  EXPECT_FALSE(ConvertBgraToSrgb(icc.data(), icc.size(), nullptr, 2, 2, 8));
  EXPECT_FALSE(ConvertBgraToSrgb(icc.data(), icc.size(), pixels.data(), 0, 2, 8));
  EXPECT_FALSE(ConvertBgraToSrgb(icc.data(), icc.size(), pixels.data(), 2, -1, 8));
  EXPECT_FALSE(ConvertBgraToSrgb(icc.data(), icc.size(), pixels.data(), 4, 2, 8));  // overlap
  EXPECT_EQ(pixels, before);
  // Bottom-up rows: a negative stride from the last row in memory.
  EXPECT_TRUE(ConvertBgraToSrgb(icc.data(), icc.size(), pixels.data() + 32, 2, 2, -32));
}

// The same pixels in other byte orders must convert to the colours the BGRA path gives, for both a
// colour profile and a grey one.
TEST(ConvertBgraToSrgbTest, EveryByteOrderGivesTheSameColours) {
  for (const auto& icc : {DisplayP3Profile(), LinearGreyProfile()}) {
    Rows reference;
    const Rows before = reference;
    ASSERT_TRUE(reference.Convert(icc));
    const struct {
      PixelLayout layout;
      int step;
      bool redFirst;
    } layouts[] = {
        {PixelLayout::kRgba, 4, true}, {PixelLayout::kBgr, 3, false}, {PixelLayout::kRgb, 3, true}};
    for (const auto& l : layouts) {
      // The trace label is step × 10 + redFirst: 41 for RGBA, 30 for BGR, 31 for RGB.
      SCOPED_TRACE(l.step * 10 + l.redFirst);
      // The same pixels in this layout, tightly packed.
      std::vector<uint8_t> pixels;
      for (int y = 0; y < Rows::kHeight; ++y)
        for (int x = 0; x < Rows::kWidth; ++x) {
          const uint8_t* p = &before.bytes[y * Rows::kStride + x * 4];
          const uint8_t bgra[4] = {p[0], p[1], p[2], p[3]};
          // Red comes first for RGB and RGBA and blue first for BGR; the 3-byte layouts drop
          // alpha.
          pixels.push_back(l.redFirst ? bgra[2] : bgra[0]);
          pixels.push_back(bgra[1]);
          pixels.push_back(l.redFirst ? bgra[0] : bgra[2]);
          if (l.step == 4) pixels.push_back(bgra[3]);
        }
      // The stride is the packed row, 37 × 3 = 111 bytes for the 3-byte layouts, so an odd stride
      // with no padding is covered.
      ASSERT_TRUE(ConvertToSrgb(icc.data(), icc.size(), pixels.data(), Rows::kWidth, Rows::kHeight,
                                Rows::kWidth * l.step, l.layout));
      int worst = 0;
      for (int y = 0; y < Rows::kHeight; ++y)
        for (int x = 0; x < Rows::kWidth; ++x) {
          const uint8_t* want = reference.Pixel(x, y);
          const uint8_t* got = &pixels[(y * Rows::kWidth + x) * l.step];
          // got's blue, green and red, found through the layout's order, are compared with the
          // reference's bytes at offsets 0, 1 and 2.
          worst =
              std::max({worst, std::abs(got[l.redFirst ? 2 : 0] - want[0]),
                        std::abs(got[1] - want[1]), std::abs(got[l.redFirst ? 0 : 2] - want[2])});
          if (l.step == 4) {
            // RGBA must carry the same alpha as the BGRA reference.
            ASSERT_EQ(got[3], want[3]);
          }
        }
      // The 3- and 4-byte paths of the library may round differently by a level.
      EXPECT_LE(worst, 1);
    }
  }
}

TEST(ConvertBgraToSrgbTest, ThreadsSharingProfilesGetTheSingleThreadedResult) {
  const std::vector<uint8_t> profiles[] = {DisplayP3Profile(), WideGamutProfile(),
                                           LinearGreyProfile()};
  // The expected bytes come from one thread before any other thread starts.
  std::vector<Rows> expected(3);
  for (int p = 0; p < 3; ++p) ASSERT_TRUE(expected[p].Convert(profiles[p]));

  std::vector<std::thread> threads;
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        // (t + round) % 3 rotates the profiles, so threads convert with the same profile and with
        // different ones at once; 8 threads × 20 rounds make 160 conversions.
        const int p = (t + round) % 3;
        Rows rows;
        // The return value goes unchecked; a wrong or missing conversion shows up as differing
        // bytes.
        rows.Convert(profiles[p]);
        if (rows.bytes != expected[p].bytes) ++mismatches[t];
      }
    });
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// ---- the readers ---------------------------------------------------------------------

using fixtures::DibPtr;
using fixtures::RgbaPicture;

// A colourful picture: ramps, a hue wheel of saturated colours and neutrals, so a wrong
// matrix, curve or channel order shows in the mean.
constexpr int kPictureWidth = 96, kPictureHeight = 64;

// Rows 0–31 hold ramps: red rising left to right, green rising top to bottom, blue falling. Rows
// 32–47 hold a hue wheel and rows 48–63 a grey ramp.
std::vector<uint8_t> PatternRgb() {
  std::vector<uint8_t> rgb(kPictureWidth * kPictureHeight * 3);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      uint8_t* p = &rgb[(y * kPictureWidth + x) * 3];
      if (y < 32) {
        p[0] = static_cast<uint8_t>(x * 255 / (kPictureWidth - 1));
        p[1] = static_cast<uint8_t>(y * 255 / 31);
        p[2] = static_cast<uint8_t>(255 - x * 255 / (kPictureWidth - 1));
      } else if (y < 48) {
        // Here hue = 16x (6 × 256 / 96), so the sector is x / 16 and the part is 16 × (x % 16). At
        // x = 20 that gives hue 320, sector 1 and part 64, so the colour is (191, 255, 0).
        const int hue = x * 6 * 256 / kPictureWidth, part = hue % 256, sector = hue / 256;
        const int rising = part, falling = 255 - part;
        const int table[6][3] = {{255, rising, 0},  {falling, 255, 0}, {0, 255, rising},
                                 {0, falling, 255}, {rising, 0, 255},  {255, 0, falling}};
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(table[sector][c]);
      } else {
        p[0] = p[1] = p[2] = static_cast<uint8_t>(x * 255 / (kPictureWidth - 1));
      }
    }
  return rgb;
}

// Writes the pattern as an RGB JPEG at quality 95 and embeds the profile only when one is given.
void WriteJpeg(const std::string& path, const std::vector<uint8_t>& icc) {
  const std::vector<uint8_t> rgb = PatternRgb();
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  jpeg_stdio_dest(&info, file);
  info.image_width = kPictureWidth;
  info.image_height = kPictureHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // libjpeg accepts profile markers only between jpeg_start_compress and the first scanline, so
  // this call sits exactly there.
  if (!icc.empty()) jpeg_write_icc_profile(&info, icc.data(), static_cast<unsigned>(icc.size()));
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is non-const, hence the cast; rows go out in next_scanline order.
    JSAMPROW row = const_cast<uint8_t*>(&rgb[info.next_scanline * kPictureWidth * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

// The same picture as an 8-bit RGB PNG without interlacing; the profile goes into an iCCP chunk
// named "embedded".
void WritePng(const std::string& path, const std::vector<uint8_t>& icc) {
  const std::vector<uint8_t> rgb = PatternRgb();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 now. If libpng later reports an error, it jumps back here with a non-zero
  // value and the assertion fails.
  ASSERT_FALSE(setjmp(png_jmpbuf(png)));
  png_init_io(png, file);
  png_set_IHDR(png, info, kPictureWidth, kPictureHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // libpng checks a profile before writing it; a broken one is left out with a warning.
  png_set_benign_errors(png, 1);
  if (!icc.empty())
    png_set_iCCP(png, info, "embedded", PNG_COMPRESSION_TYPE_BASE, icc.data(),
                 static_cast<png_uint_32>(icc.size()));
  png_write_info(png, info);
  // Rows are written top to bottom, each 96 × 3 = 288 bytes.
  for (int y = 0; y < kPictureHeight; ++y) png_write_row(png, &rgb[y * kPictureWidth * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// The same picture as a single-strip TIFF with interleaved RGB samples; the ICC tag is set only
// for a non-empty profile.
void WriteTiff(const std::string& path, const std::vector<uint8_t>& icc) {
  std::vector<uint8_t> rgb = PatternRgb();
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kPictureWidth);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kPictureHeight);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kPictureHeight);
  if (!icc.empty())
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(icc.size()), icc.data());
  for (int y = 0; y < kPictureHeight; ++y)
    TIFFWriteScanline(tiff, &rgb[y * kPictureWidth * 3], static_cast<uint32_t>(y), 0);
  TIFFClose(tiff);
}

// One module per type, made and given the raster services on the first call, then reused by every
// test. The static's initialiser runs once even if first calls race, and the module is never
// deleted.
template <typename Module>
FormatModule& ModuleOf() {
  static Module* module = [] {
    auto* m = new Module;
    m->AttachRasterServices(&fixtures::Raster());
    return m;
  }();
  return *module;
}

// Ties an extension to its writer and to the module that reads it back, so each test can loop over
// the three formats.
struct Format {
  const char* extension;
  void (*write)(const std::string&, const std::vector<uint8_t>&);
  FormatModule& (*module)();
};

const Format kFormats[] = {
    {"jpg", WriteJpeg, ModuleOf<jpeg::JpegModule>},
    {"png", WritePng, ModuleOf<png::PngModule>},
    {"tif", WriteTiff, ModuleOf<tiff::TiffModule>},
};

RgbaPicture ReadWith(const Format& format, const std::string& path) {
  // err starts at -1, so a reader that never sets it fails the check. A null picture reads as
  // empty, which WorstChannelMean scores as 256.
  int32_t err = -1;
  const DibPtr picture(format.module().ReadImage32(path.c_str(), nullptr, &err, 0));
  EXPECT_EQ(err, 0) << path;
  return picture ? fixtures::FromDib(picture.get()) : RgbaPicture{};
}

// The largest of the three colour channels' mean differences, in levels.
double WorstChannelMean(const RgbaPicture& a, const RgbaPicture& b) {
  // 256 is above any mean level difference, so a size mismatch or a failed read fails every bound
  // used below.
  if (a.width != b.width || a.height != b.height || a.rgba.empty()) return 256;
  double sums[3] = {};
  // Steps over whole RGBA pixels and skips alpha, summing absolute differences per channel.
  for (size_t i = 0; i < a.rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c) sums[c] += std::abs(a.rgba[i + c] - b.rgba[i + c]);
  const double pixels = static_cast<double>(a.rgba.size() / 4);
  // The worst channel's mean: red off by 2 on half the pixels, with the rest equal, gives 1.0.
  return std::max({sums[0], sums[1], sums[2]}) / pixels;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  fixtures::WriteFileBytes(path, bytes);
}

TEST(ProfiledReadTest, MatchesThePeerToolsConversion) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  fixtures::ScratchFolder folder;
  const std::string srgbPath = folder.File("srgb.icc");
  WriteBytes(srgbPath, SrgbProfile());
  for (const Space& space : kSpaces)
    for (const Format& format : kFormats) {
      SCOPED_TRACE(std::string(space.name) + " " + format.extension);
      const std::string file = folder.File(std::string(space.name) + "." + format.extension);
      const std::string converted = file + ".pam";
      format.write(file, space.profile());

      // ImageMagick converts from the file's embedded profile to the sRGB profile and writes 8-bit
      // PAM, the reference the readers must match within 2 levels.
      const std::string command = "convert '" + file + "' -profile '" + srgbPath + "' -depth 8 '" +
                                  converted + "' 2>/dev/null";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      const auto peer = fixtures::ReadPam(converted);
      ASSERT_TRUE(peer.has_value());
      const RgbaPicture ours = ReadWith(format, file);
      EXPECT_LT(WorstChannelMean(ours, *peer), 2.0);
      // And the conversion did happen: the unconverted pixels are much further away.
      const std::string plain = folder.File(std::string("plain.") + format.extension);
      // The same pattern written without a profile, to stand for the unconverted read.
      format.write(plain, {});
      EXPECT_GT(WorstChannelMean(ReadWith(format, plain), *peer), 2.0);
    }
}

TEST(ProfiledReadTest, UnusableOrMissingProfilesLeaveTheDecodedPixels) {
  fixtures::ScratchFolder folder;
  std::vector<uint8_t> garbage(2000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 17);
  std::vector<uint8_t> badTags = DisplayP3Profile();
  std::fill(badTags.begin() + 128, badTags.begin() + 132, 0xff);
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.extension);
    const std::string plainPath = folder.File(std::string("plain.") + format.extension);
    format.write(plainPath, {});
    const RgbaPicture plain = ReadWith(format, plainPath);
    ASSERT_FALSE(plain.rgba.empty());
    // The pattern reads back as written (JPEG within its loss on saturated edges).
    const std::vector<uint8_t> rgb = PatternRgb();
    double sum = 0;
    for (int i = 0; i < kPictureWidth * kPictureHeight; ++i)
      for (int c = 0; c < 3; ++c)
        sum += std::abs(plain.At(i % kPictureWidth, i / kPictureWidth)[c] - rgb[i * 3 + c]);
    EXPECT_LT(sum / (kPictureWidth * kPictureHeight * 3), 3.0);

    const struct {
      const char* what;
      std::vector<uint8_t> icc;
    } cases[] = {{"garbage", garbage},
                 {"bad tag table", badTags},
                 {"sRGB", SrgbProfile()},
                 {"grey profile on colour", LinearGreyProfile()}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string path = folder.File(std::string(c.what) + "." + format.extension);
      format.write(path, c.icc);
      const RgbaPicture read = ReadWith(format, path);
      // Every case must give exactly the bytes of the profile-free read. Broken profiles and a
      // grey profile on colour data are ignored, and sRGB needs no change.
      EXPECT_EQ(read.rgba, plain.rgba);
    }
  }
}

// Readers that reduce first convert afterwards, on the fewer pixels: the JPEG thumbnail
// after the DCT reduction, the PNG scaled read after the row-by-row area reduction.
// Against converting the whole picture and then reducing it (averaging before or after a
// non-linear conversion), that may add less than the 2 levels allowed against the peer
// tool to what the reduced read differs by anyway. On this saturated pattern it adds
// about 1.6 levels for the PNG area reduction, under one for the JPEG.
TEST(ProfiledReadTest, ReducedReadsConvertAfterReducingWithinTheBound) {
  const auto thumbnail = [](const Format& format, const std::string& path, int32_t width,
                            int32_t height) {
    // Width, height and fit reach the module through pointers, and err must come back as 0.
    int32_t fit = 2, err = -1;
    DibImage* made =
        format.module().MakeThumbnail(path.c_str(), nullptr, &width, &height, &fit, &err);
    EXPECT_EQ(err, 0);
    return DibPtr(made);
  };
  // The PNG path creates the target at the asked size and lets ReadScaled32 fill it.
  const auto scaledRead = [](const Format& format, const std::string& path, int32_t width,
                             int32_t height) {
    DibPtr made(fixtures::Raster().CreateImage32(width, height, nullptr));
    EXPECT_EQ(format.module().ReadScaled32(path.c_str(), made.get()), 0);
    return made;
  };
  using Reduce = DibPtr (*)(const Format&, const std::string&, int32_t, int32_t);
  const struct {
    const Format& format;
    Reduce reduce;
  } cases[] = {{kFormats[0], thumbnail}, {kFormats[1], scaledRead}};

  fixtures::ScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format.extension);
    const auto reducedAgainstWhole = [&](const std::vector<uint8_t>& icc) {
      const std::string path =
          folder.File(std::string(icc.empty() ? "plain." : "profiled.") + c.format.extension);
      c.format.write(path, icc);
      // A quarter size each way, so 96 × 64 becomes 24 × 16.
      const int32_t width = kPictureWidth / 4, height = kPictureHeight / 4;
      const DibPtr reduced = c.reduce(c.format, path, width, height);
      int32_t err = -1;
      // The reference is the whole picture read at full size, then scaled once by the same raster
      // services.
      const DibPtr whole(c.format.module().ReadImage32(path.c_str(), nullptr, &err, 0));
      const DibPtr wholeReduced(fixtures::Raster().CreateImage32(width, height, nullptr));
      // Any failed step scores 256, so both bounds below fail.
      if (!reduced || !whole || !wholeReduced) return 256.0;
      fixtures::Raster().ScaleInto(whole.get(), wholeReduced.get());
      return WorstChannelMean(fixtures::FromDib(reduced.get()),
                              fixtures::FromDib(wholeReduced.get()));
    };
    const double plain = reducedAgainstWhole({});
    const double profiled = reducedAgainstWhole(WideGamutProfile());
    // Without a profile, the reduced read may differ from the reference by less than 10 levels
    // from the reduction methods alone.
    EXPECT_LT(plain, 10.0);
    EXPECT_LT(profiled, plain + 2.0);
  }
}

// A JPEG thumbnail averages its rows as they are decoded; each strip is converted on the
// way, which must give the bytes of converting the whole reduced picture first.
TEST(ProfiledReadTest, JpegThumbnailConvertsStripsAsTheWholeReducedPicture) {
  fixtures::ScratchFolder folder;
  const std::string path = folder.File("profiled.jpg");
  WriteJpeg(path, WideGamutProfile());
  // Decoded at 1/8 (12 x 8), then averaged in areas.
  const int32_t width = 7, height = 5;

  jpeg::JpegDecoder decoder;
  ASSERT_TRUE(decoder.Open(path.c_str()));
  // The decoder picks the reduced scale for 7 × 5 and reports its own output size, which the
  // target is then sized from.
  ASSERT_TRUE(decoder.PrepareReducedDecode(width, height));
  const DibPtr reduced(
      fixtures::Raster().CreateImage32(decoder.outputWidth(), decoder.outputHeight(), nullptr));
  ASSERT_TRUE(decoder.Decode(ViewOf(reduced.get()), PixelLayout::kBgra));
  const DibPtr expected(fixtures::Raster().CreateImage32(width, height, nullptr));
  // Scaling that decoded picture once, to exactly 7 × 5, gives the expected result.
  fixtures::Raster().ScaleInto(reduced.get(), expected.get());

  // The thumbnail is asked for the same 7 × 5, passed through pointers.
  int32_t w = width, h = height, fit = 2, err = -1;
  const DibPtr thumbnail(
      ModuleOf<jpeg::JpegModule>().MakeThumbnail(path.c_str(), nullptr, &w, &h, &fit, &err));
  ASSERT_NE(thumbnail, nullptr);
  ASSERT_EQ(Width(thumbnail.get()), width);
  ASSERT_EQ(Height(thumbnail.get()), height);
  // Byte for byte over 4 × 7 × 5 = 140 bytes, with no tolerance.
  EXPECT_EQ(std::memcmp(Pixels(thumbnail.get()), Pixels(expected.get()),
                        size_t{4} * width * height),
            0);
}

}  // namespace
}  // namespace velmora::formats
