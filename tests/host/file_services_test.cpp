/*
 * Checks the host's image-file services: the size arithmetic of FitRequestedSize on its own, then
 * reading, writing, video thumbnails and format settings through real raster services and the fake
 * format libraries. The fixture loads these libraries once for the whole suite: first the staged
 * raster library, then the three fakes. The fakes report what they were handed through exported
 * probes, which the tests read with Probe. The fakes ignore the path they receive, so paths such
 * as /x/a.f24 name no real file and only their extension picks a module.
 */
#include <gtest/gtest.h>

#include "host/abi/raster_services.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "tests/host/plugin_folder.h"

namespace velmora {
namespace {

using testing::PluginFolder;
using testing::Probe;

// Mode 1 fits the picture inside the box and keeps its shape, enlarging it if needed. Mode 3 does
// the same but never grows past the picture's own size, and mode 2 takes the box as given. A zero
// side follows the other: 50 wide of 240 × 180 gives 50 × 180 / 240 = 37.5, truncated to 37.
TEST(FitRequestedSize, FollowsTheModeRules) {
  const struct {
    int infoWidth, infoHeight, width, height, mode;
    int wantWidth, wantHeight, wantMode;
  } cases[] = {
      {400, 300, 100, 100, 1, 100, 75, 1},               // inside
      {400, 300, 800, 800, 3, 400, 300, 3},              // inside, never larger
      {400, 300, 100, 100, 3, 100, 75, 3},               // smaller request: as inside
      {400, 300, 800, 800, 1, 800, 600, 1},              // inside enlarges
      {400, 300, 800, 800, 2, 800, 800, 2},              // exact
      {400, 300, 200, 0, 1, 200, 150, 1},                // height from width
      {400, 300, 0, 150, 1, 200, 150, 1},                // width from height
      {400, 300, 0, 0, 1, 0, 0, 0},                      // nothing asked
      {400, 300, 50, 50, 0, 50, 50, 0},                  // mode 0 stays 0, size untouched
      {10000, 10, 1, 100, 1, 1, 1, 1},                   // computed 0 is raised to 1
      {60000, 40000, 30000, 30000, 1, 30000, 20000, 1},  // no 32-bit overflow
      // The limiting side keeps the request: 6000 x 4000 gives 320 x 213.33, and the
      // width must not be computed back from the truncated 213 (319.5).
      {6000, 4000, 320, 240, 1, 320, 213, 1},
      {6000, 4000, 320, 240, 3, 320, 213, 3},
      {6000, 4000, 320, 30000, 1, 320, 213, 1},  // a width-bound box
      {4000, 6000, 240, 320, 1, 213, 320, 1},    // height limits: it stays
      {4000, 6000, 30000, 320, 1, 213, 320, 1},
      {240, 180, 50, 0, 1, 50, 37, 1},  // the given width stays, the height follows it
      {180, 240, 0, 50, 1, 37, 50, 1},
      {240, 180, 50, 0, 3, 50, 37, 3},
  };
  for (const auto& c : cases) {
    ImageInfo info{};
    info.width = c.infoWidth;
    info.height = c.infoHeight;
    int32_t w = c.width, h = c.height, mode = c.mode;
    host::FitRequestedSize(info, w, h, mode);
    EXPECT_EQ(mode, c.wantMode) << c.width << "x" << c.height << " mode " << c.mode;
    // With mode 0 the sizes are not compared, so rows whose mode comes back 0 check only the mode.
    if (mode != 0) {
      EXPECT_EQ(w, c.wantWidth) << c.width << "x" << c.height << " mode " << c.mode;
      EXPECT_EQ(h, c.wantHeight) << c.width << "x" << c.height << " mode " << c.mode;
    }
  }
}

// Real raster services from the staged installation, then the test formats.
class FileServicesTest : public ::testing::Test {
 protected:
  // The staged raster library is scanned before the fakes because they create pictures through the
  // raster services in their library context. The loader tests show that a library sees those
  // services only when it is loaded after the raster library.
  static void SetUpTestSuite() {
    host::SetUpHost();
    host::ScanFolder(VELMORA_STAGE_DIR, "dmg");
    folder_ = new PluginFolder;
    format24_ = folder_->Add("fake_format_24", "f24.pio");
    video_ = folder_->Add("fake_format_video", "video.pio");
    settings_ = folder_->Add("fake_format_settings", "settings.pio");
    host::ScanFolder(folder_->path(), "pio");
  }
  // Deletes the folder object; nothing here unloads the libraries loaded from it.
  static void TearDownTestSuite() { delete folder_; }
  RasterServices* raster() { return host::Raster(); }

  static inline PluginFolder* folder_ = nullptr;
  // Paths of the copied fake libraries, used to look up their probes.
  static inline std::string format24_, video_, settings_;
};

TEST_F(FileServicesTest, NoModuleForTheExtension) {
  ImageInfo info{};
  int32_t err = 0;
  EXPECT_EQ(host::GetImageInfo("/x/photo.unknown", &info), 1);
  EXPECT_EQ(host::ReadImage("/x/photo.unknown", nullptr, &err), nullptr);
  EXPECT_EQ(err, 1);
  err = 0;
  EXPECT_EQ(host::ReadAtSize("/x/photo.unknown", &info, 10, 10, 1, &err), nullptr);
  EXPECT_EQ(err, 1);
  // SetWriteSettings answers 0 here even though no module serves the extension, unlike the other
  // calls, which answer 1.
  EXPECT_EQ(host::SetWriteSettings("/x/photo.unknown", nullptr), 0);
  ASSERT_NE(raster(), nullptr);
  DibImage* picture = raster()->CreateImage32(2, 2, nullptr);
  EXPECT_EQ(host::WriteImage("/x/photo.unknown", picture), 1);
  raster()->FreeImage32(picture);
}

TEST_F(FileServicesTest, TwentyFourBitModulesAreBridgedBothWays) {
  ASSERT_NE(raster(), nullptr);
  int32_t err = 1;
  DibImage* picture = host::ReadImage("/x/a.f24", nullptr, &err);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(err, 0);
  ASSERT_EQ(Width(picture), 3);
  ASSERT_EQ(Height(picture), 2);
  // The 24-bit picture arrives as 32 bits, and the first byte of each 24-bit pixel becomes
  // MakePixel's third argument. Pixel 5 is memory row 1, column 2, so it carries 10 × 1 + 2 = 12.
  EXPECT_EQ(Pixels(picture)[0], MakePixel(200, 100, 0));
  EXPECT_EQ(Pixels(picture)[5], MakePixel(200, 100, 12));

  // A 32-bit picture goes to a 24-bit writer as a 24-bit copy.
  Pixels(picture)[0] = MakePixel(7, 8, 9, 40);
  EXPECT_EQ(host::WriteImage("/x/out.f24", picture), 0);
  EXPECT_EQ(Probe<int (*)()>(format24_, "FakeLastWriteWidth")(), 3);
  EXPECT_EQ(Probe<int (*)()>(format24_, "FakeLastWriteHeight")(), 2);
  EXPECT_EQ(Probe<int (*)()>(format24_, "FakeLastWriteBits")(), 24);
  auto byte = Probe<int (*)(int)>(format24_, "FakeLastWritePixelByte");
  // The bytes come out as 9, 8, 7: MakePixel's third argument is written first, and the alpha of
  // 40 is dropped.
  EXPECT_EQ(byte(0), 9);
  EXPECT_EQ(byte(1), 8);
  EXPECT_EQ(byte(2), 7);
  raster()->FreeImage32(picture);

  // Read at size through the whole-picture read and the choosing resample.
  ImageInfo info{};
  err = 1;
  // Width 6 with height 0 in mode 1 gives 6 × 2 / 3 = 4 rows.
  DibImage* scaled = host::ReadAtSize("/x/a.f24", &info, 6, 0, 1, &err);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Width(scaled), 6);
  EXPECT_EQ(Height(scaled), 4);
  raster()->FreeImage32(scaled);

  err = 1;
  // 0 × 0 asks for nothing: the result is null, yet err is 0 because nothing failed.
  EXPECT_EQ(host::ReadAtSize("/x/a.f24", &info, 0, 0, 1, &err), nullptr);
  EXPECT_EQ(err, 0);
}

TEST_F(FileServicesTest, VideoInformationAndTheFrameATenthOfTheWayIn) {
  ImageInfo info{};
  info.reserved2 = 77;
  ASSERT_EQ(host::GetImageInfo("/x/clip.fvid", &info), 0);
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 48);
  // bitsPerPixel is 0 for video, although the reader reports 24.
  EXPECT_EQ(info.bitsPerPixel, 0);
  EXPECT_EQ(info.isVideo, 1);
  EXPECT_EQ(info.frameCount, 95);
  EXPECT_FLOAT_EQ(info.framesPerSecond, 25.0f);  // the stream's own rate
  EXPECT_EQ(info.reserved1024, 1024);
  EXPECT_EQ(info.reserved2, 77);  // left as the caller set it

  ImageInfo sized{};
  int32_t err = 1;
  // A tenth of 95 frames is 9.5, and the frame requested is 9. 64 × 48 fitted into 32 × 32 gives
  // 32 × 24, and because the frame is a single colour, pixel 0 still carries the frame index.
  DibImage* thumbnail = host::ReadAtSize("/x/clip.fvid", &sized, 32, 32, 1, &err);
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Probe<int (*)()>(video_, "FakeRequestedFrame")(), 9);
  EXPECT_EQ(Width(thumbnail), 32);
  EXPECT_EQ(Height(thumbnail), 24);
  EXPECT_EQ(Pixels(thumbnail)[0], MakePixel(9, 0, 0));
  EXPECT_FLOAT_EQ(sized.framesPerSecond, 25.0f);
  raster()->FreeImage32(thumbnail);
}

TEST_F(FileServicesTest, FormatHandOversReachTheModuleWithTheirRecords) {
  // Each hand-over is preceded by telling the fake how many words to copy, since the record's form
  // depends on the format; 0 keeps only the pointer, through which the JPEG quality is read.
  auto expectWords = Probe<void (*)(int)>(settings_, "FakeExpectSettingsWords");
  auto word = Probe<int (*)(int)>(settings_, "FakeSettingsWord");
  auto pointer = Probe<const void* (*)()>(settings_, "FakeSettingsPointer");

  expectWords(1);
  host::SetGifColours(16);
  EXPECT_EQ(word(0), 16);
  host::SetBmpBits(32);
  EXPECT_EQ(word(0), 32);
  expectWords(4);
  host::SetPngSettings(3, 1, 1);
  // From the arguments 3, 1, 1 the PNG record holds four words: 3, 1, 0, 1.
  EXPECT_EQ((std::vector<int>{word(0), word(1), word(2), word(3)}), (std::vector<int>{3, 1, 0, 1}));
  expectWords(0);
  host::SetJpegQuality(42);
  EXPECT_EQ(QualityFromRecord(pointer()), 42);
}

}  // namespace
}  // namespace velmora
