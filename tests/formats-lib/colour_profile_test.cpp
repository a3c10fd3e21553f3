// Embedded colour profiles: the conversion of BGRA rows to sRGB, checked against the
// published matrices of the colour spaces, and the readers that apply it.
#include "plugins/formats/common/colour_profile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace velmora::formats {
namespace {

// ---- profiles made here with Little CMS ----------------------------------------------

std::vector<uint8_t> SaveProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
  std::vector<uint8_t> bytes(size);
  EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
  cmsCloseProfile(profile);
  return bytes;
}

cmsToneCurve* SrgbCurve() {
  const double params[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  return cmsBuildParametricToneCurve(nullptr, 4, params);
}

std::vector<uint8_t> RgbProfile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
  const cmsCIExyY white = {0.3127, 0.3290, 1.0};  // D65 as the colour spaces define it
  cmsToneCurve* curves[3] = {curve, curve, curve};
  std::vector<uint8_t> bytes = SaveProfile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return bytes;
}

std::vector<uint8_t> DisplayP3Profile() {
  return RgbProfile({{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}}, SrgbCurve());
}

// Adobe RGB (1998)'s primaries and its gamma of 563/256.
std::vector<uint8_t> WideGamutProfile() {
  return RgbProfile({{0.640, 0.330, 1.0}, {0.210, 0.710, 1.0}, {0.150, 0.060, 1.0}},
                    cmsBuildGamma(nullptr, 563.0 / 256.0));
}

std::vector<uint8_t> SrgbProfile() { return SaveProfile(cmsCreate_sRGBProfile()); }

std::vector<uint8_t> LinearGreyProfile() {
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  std::vector<uint8_t> bytes = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), linear));
  cmsFreeToneCurve(linear);
  return bytes;
}

// ---- the expected colours, worked out from the colour spaces' definitions ------------

double SrgbToLinear(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double LinearToSrgb(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

struct Space {
  const char* name;
  std::vector<uint8_t> (*profile)();
  double (*toLinear)(double);
  double toSrgb[3][3];  // linear RGB to linear sRGB, same white
};

double Gamma563(double v) { return std::pow(v, 563.0 / 256.0); }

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

std::array<uint8_t, 3> ExpectedSrgb(const Space& space, const uint8_t rgb[3]) {
  double linear[3];
  for (int c = 0; c < 3; ++c) linear[c] = space.toLinear(rgb[c] / 255.0);
  std::array<uint8_t, 3> out{};
  for (int r = 0; r < 3; ++r) {
    double v = 0;
    for (int c = 0; c < 3; ++c) v += space.toSrgb[r][c] * linear[c];
    out[r] = static_cast<uint8_t>(std::lround(LinearToSrgb(v) * 255.0));
  }
  return out;
}

// A few rows of varied colours in BGRA, with varied alpha and a padded stride whose
// padding must survive.
struct Rows {
  static constexpr int kWidth = 37, kHeight = 5, kStride = kWidth * 4 + 12;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kStride * kHeight);
  Rows() {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 89 + 7);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = Pixel(x, y);
        p[3] = static_cast<uint8_t>(x * 7);  // alpha
      }
  }
  uint8_t* Pixel(int x, int y) { return &bytes[y * kStride + x * 4]; }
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
        const uint8_t rgb[3] = {was[2], was[1], was[0]};
        const auto want = ExpectedSrgb(space, rgb);
        const uint8_t* got = rows.Pixel(x, y);
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[2 - c] - want[c]));
        ASSERT_EQ(got[3], was[3]) << "alpha at " << x << "," << y;
      }
    EXPECT_LE(worst, 2);
    // Some pixels must actually have changed, or the test above proves nothing.
    EXPECT_NE(rows.bytes, before.bytes);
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
    uint8_t pixel[4] = {c.in[2], c.in[1], c.in[0], 77};
    ASSERT_TRUE(ConvertBgraToSrgb(icc.data(), icc.size(), pixel, 1, 1, 4));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixel[2 - k], c.want[k], 1) << "channel " << k;
    EXPECT_EQ(pixel[3], 77);
  }
}

TEST(ConvertBgraToSrgbTest, SrgbProfileLeavesPixelsAlone) {
  Rows rows;
  const Rows before = rows;
  EXPECT_TRUE(rows.Convert(SrgbProfile()));
  EXPECT_EQ(rows.bytes, before.bytes);
}

TEST(ConvertBgraToSrgbTest, UnusableProfilesLeavePixelsAloneAndSayNo) {
  std::vector<uint8_t> garbage(3000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 31 + 5);
  std::vector<uint8_t> truncated = DisplayP3Profile();
  truncated.resize(truncated.size() / 2);
  // A valid header whose tag table points past the end.
  std::vector<uint8_t> badTags = DisplayP3Profile();
  std::fill(badTags.begin() + 128, badTags.begin() + 132, 0xff);  // tag count
  std::vector<uint8_t> lab = SaveProfile(cmsCreateLab4Profile(nullptr));
  std::vector<uint8_t> headerOnly = DisplayP3Profile();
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

TEST(ConvertBgraToSrgbTest, ThreadsSharingProfilesGetTheSingleThreadedResult) {
  const std::vector<uint8_t> profiles[] = {DisplayP3Profile(), WideGamutProfile(),
                                           LinearGreyProfile()};
  std::vector<Rows> expected(3);
  for (int p = 0; p < 3; ++p) ASSERT_TRUE(expected[p].Convert(profiles[p]));

  std::vector<std::thread> threads;
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        const int p = (t + round) % 3;
        Rows rows;
        rows.Convert(profiles[p]);
        if (rows.bytes != expected[p].bytes) ++mismatches[t];
      }
    });
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace velmora::formats
