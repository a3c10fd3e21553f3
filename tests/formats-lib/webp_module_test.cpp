// The WebP library: its writer read back through its reader (lossy within a bound,
// lossless exactly), animations made here with libwebp's animation encoder, fitted
// thumbnails against the whole picture resampled, and files that must fail.
#include "plugins/formats/webp/webp_module.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>

#include "plugins/formats/common/colour_profile.h"
#include "plugins/formats/webp/webp_decoder.h"
#include "plugins/formats/webp/webp_encoder.h"
#include "tests/formats-lib/format_test_support.h"

namespace velmora::formats::webp {
namespace {

using namespace velmora::formats::fixtures;

// A picture with smooth colour in both directions (so a flipped or mirrored read shows)
// and, when asked, alpha that runs from transparent to opaque, with colour kept under
// the fully transparent pixels.
DibPtr MakePicture(int32_t width, int32_t height, bool withAlpha) {
  DibPtr picture(Raster().CreateImage32(width, height, nullptr));
  uint8_t* p = reinterpret_cast<uint8_t*>(Pixels(picture.get()));
  for (int32_t row = 0; row < height; ++row) {
    // Rows are stored bottom-up, so memory row 0 holds picture row height - 1. A reader that flips
    // the picture therefore shows up in the green gradient.
    const int32_t y = height - 1 - row;  // stored bottom-up
    for (int32_t x = 0; x < width; ++x, p += 4) {
      p[0] = static_cast<uint8_t>(40 + 160 * x / width);                    // blue
      p[1] = static_cast<uint8_t>(30 + 180 * y / height);                   // green
      p[2] = static_cast<uint8_t>(200 - 100 * (x + y) / (width + height));  // red
      // Alpha is 255 × x / (width - 1), so column 0 is 0 and the last column is 255. The colour is
      // still written under the transparent pixels.
      p[3] = withAlpha ? static_cast<uint8_t>(255 * x / (width - 1)) : 255;
    }
  }
  return picture;
}

// An animation of solid frames, the later ones smaller and placed inside the canvas.
std::vector<uint8_t> MakeAnimation(int32_t width, int32_t height,
                                   const std::vector<uint32_t>& argbColours) {
  WebPAnimEncoderOptions options;
  EXPECT_TRUE(WebPAnimEncoderOptionsInit(&options));
  // With allow_mixed at 0, every frame follows the lossless setting in the config below instead of
  // the encoder choosing per frame.
  options.allow_mixed = 0;
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
  WebPConfig config;
  EXPECT_TRUE(WebPConfigInit(&config));
  config.lossless = 1;
  int timestamp = 0;
  for (const uint32_t colour : argbColours) {
    WebPPicture frame;
    WebPPictureInit(&frame);
    frame.use_argb = 1;
    frame.width = width;
    frame.height = height;
    EXPECT_TRUE(WebPPictureAlloc(&frame));
    for (int32_t i = 0; i < width * height; ++i) frame.argb[i] = colour;
    // Each frame starts 100 ms after the last one.
    EXPECT_TRUE(WebPAnimEncoderAdd(encoder, &frame, timestamp, &config));
    WebPPictureFree(&frame);
    timestamp += 100;
  }
  // The closing call with a null frame gives the timestamp at which the last frame ends.
  EXPECT_TRUE(WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr));
  WebPData data;
  WebPDataInit(&data);
  EXPECT_TRUE(WebPAnimEncoderAssemble(encoder, &data));
  // The bytes are copied out before WebPDataClear releases the assembled buffer.
  std::vector<uint8_t> bytes(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return bytes;
}

// A profile with sRGB's primaries but linear curves: stored values come out lighter.
std::vector<uint8_t> LinearRgbProfile() {
  // The white point is D65 and the primaries are sRGB's, so only the tone curves differ from sRGB.
  const cmsCIExyY white = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(linear);
  cmsUInt32Number size = 0;
  // The first call, with a null buffer, only reports the size needed. The second call writes the
  // profile into a buffer of that size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// The file with an ICCP chunk added.
std::vector<uint8_t> WithProfile(const std::vector<uint8_t>& file,
                                 const std::vector<uint8_t>& icc) {
  const WebPData data{file.data(), file.size()};
  // A copy_data of 0 makes the mux refer to the file's own bytes, which outlive the mux in this
  // function.
  WebPMux* mux = WebPMuxCreate(&data, 0);
  EXPECT_NE(mux, nullptr);
  const WebPData chunk{icc.data(), icc.size()};
  // A copy_data of 1 makes the mux keep its own copy of the profile bytes.
  EXPECT_EQ(WebPMuxSetChunk(mux, "ICCP", &chunk, 1), WEBP_MUX_OK);
  WebPData assembled;
  WebPDataInit(&assembled);
  EXPECT_EQ(WebPMuxAssemble(mux, &assembled), WEBP_MUX_OK);
  std::vector<uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return bytes;
}

class WebpModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { module_.AttachRasterServices(&Raster()); }

  DibPtr Read(const std::string& path, int32_t* err = nullptr, int32_t rgbOrder = 0) {
    return DibPtr(module_.ReadImage32(path.c_str(), nullptr, err, rgbOrder));
  }
  void Hand(int32_t quality, int32_t lossless) {
    // The settings record is two int32 values: quality, then lossless.
    const int32_t record[2] = {quality, lossless};
    EXPECT_EQ(module_.SetWriteSettings(record), 0);
  }
  std::string Write(const std::string& name, const DibImage* picture) {
    const std::string path = folder_.File(name);
    // A write that returns 0 has succeeded. The path is returned so that the test can read the
    // file back.
    EXPECT_EQ(module_.WriteImage32(path.c_str(), picture), 0);
    return path;
  }

  WebpModule module_;
  ScratchFolder folder_;
};

TEST_F(WebpModuleTest, AnswersAsAStillPictureReaderWriterWithThumbnails) {
  EXPECT_STREQ(module_.GetExtensions(), ".webp");
  EXPECT_EQ(module_.IsVideoModule(), 0);
  EXPECT_EQ(module_.CanRead32(), 1);
  EXPECT_EQ(module_.CanMakeThumbnail(), 1);
  EXPECT_EQ(module_.CanWrite32(), 1);
  const WebpWriteSettings defaults = module_.settings();
  // The defaults are quality 90, lossy.
  EXPECT_EQ(defaults.quality, 90);
  EXPECT_EQ(defaults.lossless, 0);
}

TEST_F(WebpModuleTest, RoundTripsLossyWithinABoundAndLosslessExactly) {
  struct Case {
    const char* name;
    int32_t lossless;
    bool alpha;
    int32_t wantBits;
    double meanBound;  // 0: every byte back exactly
  };
  const Case cases[] = {
      {"lossy", 0, false, 24, 2.5},
      {"lossy alpha", 0, true, 32, 2.5},
      {"lossless", 1, false, 24, 0.0},
      {"lossless alpha", 1, true, 32, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The odd sizes, 97 × 61, avoid widths and heights that divide evenly into the coder's blocks.
    const DibPtr picture = MakePicture(97, 61, c.alpha);
    Hand(90, c.lossless);
    const std::string path = Write(std::string(c.name) + ".webp", picture.get());

    ImageInfo info;
    ASSERT_EQ(module_.GetImageInfo(path.c_str(), &info), 0);
    EXPECT_EQ(info.width, 97);
    EXPECT_EQ(info.height, 61);
    // The expected bit depth is 24 without alpha and 32 with it.
    EXPECT_EQ(info.bitsPerPixel, c.wantBits);
    EXPECT_EQ(info.frameCount, 1);
    EXPECT_EQ(info.isVideo, 0);
    EXPECT_EQ(info.reserved1024, 1024);

    int32_t err = -1;
    const DibPtr back = Read(path, &err);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(err, 0);
    const Difference d = Compare(FromDib(back.get()), FromDib(picture.get()));
    // A mean bound of 0 marks the lossless cases, which must match byte for byte. Lossy cases get
    // a mean bound and a hard limit of 40 on any single byte.
    if (c.meanBound == 0.0) {
      EXPECT_EQ(d.max, 0);
    } else {
      EXPECT_LT(d.mean, c.meanBound);
      EXPECT_LT(d.max, 40);
    }
    // Red first on request, the same picture otherwise.
    const DibPtr redFirst = Read(path, nullptr, 1);
    ASSERT_NE(redFirst, nullptr);
    // Red-first output, once mapped back through FromDib, must equal the blue-first read exactly.
    EXPECT_EQ(Compare(FromDib(redFirst.get(), true), FromDib(back.get())).max, 0);
  }
}

TEST_F(WebpModuleTest, QualityAndLosslessReachTheWriter) {
  const DibPtr picture = MakePicture(200, 150, false);
  auto sizeWith = [&](int32_t quality, int32_t lossless) {
    Hand(quality, lossless);
    // The helper encodes straight from the module's settings, so each size shows what the settings
    // reached.
    return EncodeWebp(*picture, module_.settings()).size();
  };
  EXPECT_LT(sizeWith(5, 0), sizeWith(95, 0));
  // Out-of-range qualities write as their nearest end.
  EXPECT_EQ(sizeWith(-20, 0), sizeWith(0, 0));
  EXPECT_EQ(sizeWith(300, 0), sizeWith(100, 0));
  // Lossless ignores the lossy quality.
  EXPECT_EQ(sizeWith(5, 1), sizeWith(95, 1));
  // A null record changes nothing.
  Hand(33, 1);
  // A null record still returns 0 and leaves the earlier quality of 33 and the lossless flag in
  // place.
  EXPECT_EQ(module_.SetWriteSettings(nullptr), 0);
  EXPECT_EQ(module_.settings().quality, 33);
  EXPECT_EQ(module_.settings().lossless, 1);
}

TEST_F(WebpModuleTest, AnimationsTellTheirFramesAndReadTheFirst) {
  const std::string path = folder_.File("animated.webp");
  // Opaque red, then green, then half-transparent blue.
  WriteFileBytes(path, MakeAnimation(40, 30, {0xffff0000u, 0xff00ff00u, 0x800000ffu}));

  ImageInfo info;
  ASSERT_EQ(module_.GetImageInfo(path.c_str(), &info), 0);
  EXPECT_EQ(info.width, 40);
  EXPECT_EQ(info.height, 30);
  // The frame count comes from the animation: the three colours passed in give three frames.
  EXPECT_EQ(info.frameCount, 3);
  EXPECT_EQ(info.bitsPerPixel, 32);

  for (const int32_t rgbOrder : {0, 1}) {
    SCOPED_TRACE(rgbOrder);
    const DibPtr first = Read(path, nullptr, rgbOrder);
    ASSERT_NE(first, nullptr);
    const RgbaPicture seen = FromDib(first.get(), rgbOrder == 1);
    ASSERT_EQ(seen.width, 40);
    ASSERT_EQ(seen.height, 30);
    // The corners and the centre of the first frame must all be opaque red, whatever the channel
    // order.
    for (const auto& [x, y] : {std::pair{0, 0}, {39, 29}, {20, 15}}) {
      const uint8_t* p = seen.At(x, y);
      EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{255, 0, 0, 255}));
    }
  }

  // A thumbnail of an animation is its first frame resampled.
  int32_t w = 20, h = 20, mode = 1, err = -1;
  // Mode 1 fits the 40 × 30 canvas inside a 20 × 20 box as 20 × 15.
  const DibPtr thumbnail(module_.MakeThumbnail(path.c_str(), nullptr, &w, &h, &mode, &err));
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(thumbnail->header.width, 20);
  EXPECT_EQ(thumbnail->header.height, 15);
  // Channel 0 is red in FromDib's RGBA layout, so 255 at the centre means the thumbnail came from
  // the first, red frame.
  EXPECT_EQ(FromDib(thumbnail.get()).At(10, 7)[0], 255);
}

TEST_F(WebpModuleTest, ThumbnailsHaveTheFittedSizeAndLookLikeTheWholePicture) {
  struct Case {
    bool alpha;
    int32_t width, height, mode;
    int32_t wantWidth, wantHeight;
  };
  // From the table: mode 1 keeps 4:3 inside the box, so 100 × 100 gives 100 × 75. A zero side
  // comes from the other side, so 0 × 50 gives 50 × 640 / 480 = 66.67, truncated to 66. Mode 2
  // gives exactly the size asked for. Mode 3 is like mode 1 but never goes past the picture.
  const Case cases[] = {
      {false, 320, 240, 1, 320, 240},  // decoded at the size
      {false, 100, 100, 1, 100, 75},
      {false, 200, 0, 1, 200, 150},
      {false, 0, 50, 1, 66, 50},
      {false, 50, 90, 2, 50, 90},
      {false, 800, 800, 3, 640, 480},  // not enlarged: the picture
                                       // itself
      {false, 800, 800, 1, 800, 600},  // enlarged through the raster services
      {false, 700, 100, 2, 700, 100},  // wider than the picture: decoded whole
      {true, 160, 160, 1, 160, 120},
  };
  const DibPtr opaque = MakePicture(640, 480, false);
  const DibPtr transparent = MakePicture(640, 480, true);
  Hand(90, 1);
  const std::string opaquePath = Write("opaque.webp", opaque.get());
  const std::string alphaPath = Write("alpha.webp", transparent.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << "x" << c.height << " mode " << c.mode << (c.alpha ? " alpha" : ""));
    const std::string& path = c.alpha ? alphaPath : opaquePath;
    ImageInfo info;
    int32_t w = c.width, h = c.height, mode = c.mode, err = -1;
    const DibPtr thumbnail(module_.MakeThumbnail(path.c_str(), &info, &w, &h, &mode, &err));
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(err, 0);
    // The fitted size is also written back through the width and height pointers.
    EXPECT_EQ(w, c.wantWidth);
    EXPECT_EQ(h, c.wantHeight);
    EXPECT_EQ(thumbnail->header.width, c.wantWidth);
    EXPECT_EQ(thumbnail->header.height, c.wantHeight);
    // The info reports the whole picture's size, not the thumbnail's.
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);

    // Close to the whole picture resampled by the raster services.
    const DibPtr full = Read(path);
    const DibPtr expected(Raster().CreateImage32(c.wantWidth, c.wantHeight, nullptr));
    // The expected image is the full decoding resampled by the raster services to the thumbnail's
    // size. The thumbnail only has to come close to it, because it may have been scaled while
    // decoding.
    Raster().ScaleInto(full.get(), expected.get());
    const Difference d = Compare(FromDib(thumbnail.get()), FromDib(expected.get()));
    EXPECT_LT(d.mean, 3.0);
  }

  // Nothing asked, nothing made, and no error.
  int32_t w = 0, h = 0, mode = 1, err = -1;
  // A box of 0 × 0 makes nothing, returns null and still reports no error.
  EXPECT_EQ(module_.MakeThumbnail(opaquePath.c_str(), nullptr, &w, &h, &mode, &err), nullptr);
  EXPECT_EQ(err, 0);
}

TEST_F(WebpModuleTest, EmbeddedProfilesAreConvertedToSrgb) {
  const DibPtr picture = MakePicture(64, 48, true);
  // The settings are quality 90 and lossless, so the stored colours are exactly the picture's and
  // only the profile changes the result.
  const WebpWriteSettings lossless{90, 1};
  const std::vector<uint8_t> plain = EncodeWebp(*picture, lossless);
  const std::vector<uint8_t> icc = LinearRgbProfile();
  const std::string plainPath = folder_.File("plain.webp");
  const std::string profiledPath = folder_.File("profiled.webp");
  WriteFileBytes(plainPath, plain);
  WriteFileBytes(profiledPath, WithProfile(plain, icc));

  // What the stored colours are in sRGB; alpha stays.
  const DibPtr expected = Read(plainPath);
  ASSERT_NE(expected, nullptr);
  // Converting the plain decoding through the same profile gives the target result. The stride is
  // 64 × 4 bytes, one BGRA row.
  ASSERT_TRUE(ConvertBgraToSrgb(
      icc.data(), icc.size(), reinterpret_cast<uint8_t*>(Pixels(expected.get())), 64, 48, 64 * 4));
  // A mean change above 10 shows that the profile really moves the colours, so a reader that
  // ignored the ICCP chunk would fail below.
  ASSERT_GT(Compare(FromDib(expected.get()), FromDib(picture.get())).mean, 10.0);

  for (const int32_t rgbOrder : {0, 1}) {
    SCOPED_TRACE(rgbOrder);
    const DibPtr read = Read(profiledPath, nullptr, rgbOrder);
    ASSERT_NE(read, nullptr);
    // The profiled file must decode to the converted pixels exactly, in both orders.
    EXPECT_EQ(Compare(FromDib(read.get(), rgbOrder == 1), FromDib(expected.get())).max, 0);
  }
  // A thumbnail scaled while decoding is converted too.
  int32_t w = 32, h = 24, mode = 1, err = -1;
  const DibPtr thumbnail(module_.MakeThumbnail(profiledPath.c_str(), nullptr, &w, &h, &mode, &err));
  ASSERT_NE(thumbnail, nullptr);
  const DibPtr reduced(Raster().CreateImage32(32, 24, nullptr));
  Raster().ScaleInto(expected.get(), reduced.get());
  EXPECT_LT(Compare(FromDib(thumbnail.get()), FromDib(reduced.get())).mean, 3.0);
}

TEST_F(WebpModuleTest, DamagedAndOversizedFilesFailCleanly) {
  const DibPtr picture = MakePicture(120, 80, true);
  Hand(80, 0);
  const std::vector<uint8_t> still = EncodeWebp(*picture, module_.settings());
  std::vector<uint8_t> animation = MakeAnimation(40, 30, {0xffff0000u, 0xff00ff00u});
  // The still file must be longer than 100 bytes, so the 30-byte prefix cuts it well short.
  ASSERT_GT(still.size(), 100u);

  // The animation's canvas (three-byte fields after "VP8X" and its flags) claims 20000 x
  // 20000, more pixels than allowed but within what libwebp accepts; its frames still fit
  // inside, so only the cap stops it.
  std::vector<uint8_t> huge = animation;
  // The check that "VP8X" sits at offset 12 makes sure the patch below lands in the extended
  // header.
  ASSERT_EQ(std::memcmp(huge.data() + 12, "VP8X", 4), 0);
  for (const size_t at : {size_t{24}, size_t{27}}) {
    huge[at] = 0x1f;
    huge[at + 1] = 0x4e;
    huge[at + 2] = 0x00;  // 20000 - 1
  }
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
      {"empty", {}},
      {"not webp", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"header only", std::vector<uint8_t>(still.begin(), still.begin() + 30)},
      {"cut in half", std::vector<uint8_t>(still.begin(), still.begin() + still.size() / 2)},
      {"animation cut", std::vector<uint8_t>(animation.begin(), animation.end() - 20)},
      {"huge canvas", huge},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = folder_.File(std::string(name) + ".webp");
    WriteFileBytes(path, bytes);
    ImageInfo info;
    // Each damaged file must fail in all three entry points: info, read and thumbnail.
    EXPECT_EQ(module_.GetImageInfo(path.c_str(), &info), 1);
    int32_t err = -1;
    EXPECT_EQ(Read(path, &err), nullptr);
    EXPECT_EQ(err, 1);
    int32_t w = 50, h = 50, mode = 1;
    err = -1;
    EXPECT_EQ(module_.MakeThumbnail(path.c_str(), nullptr, &w, &h, &mode, &err), nullptr);
    EXPECT_EQ(err, 1);
  }
  int32_t err = -1;
  EXPECT_EQ(Read(folder_.File("missing.webp"), &err), nullptr);
  EXPECT_EQ(err, 1);
}

TEST_F(WebpModuleTest, AFailedWriteLeavesTheExistingFile) {
  const std::string path = folder_.File("kept.webp");
  WriteFileBytes(path, {'o', 'l', 'd'});
  // Wider than any WebP file can be.
  const DibPtr wide(Raster().CreateImage32(20000, 1, nullptr));
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(module_.WriteImage32(path.c_str(), wide.get()), 1);
  // The refused write leaves the old bytes in place.
  EXPECT_EQ(ReadFileBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(module_.WriteImage32(path.c_str(), nullptr), 1);
  // A null picture also fails, and no extra file is left in the folder.
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"kept.webp"});
}

}  // namespace
}  // namespace velmora::formats::webp
