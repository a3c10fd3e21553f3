// The staged Mpeg.pio through the host's file services, as the program uses it: a video's
// information and its thumbnail, the frame a tenth of the way in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/abi/raster_services.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "tests/mpeg/mpeg_test_support.h"

namespace velmora::formats::mpeg::test {
namespace {

class HostVideoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host::SetUpHost();
    host::ScanFolder(VELMORA_STAGE_DIR, "dmg");
    host::ScanFolder(std::string(VELMORA_STAGE_DIR) + "/System", "pio");
  }
};

TEST_F(HostVideoTest, ImageInfoOfVideos) {
  struct Case {
    const char* file;
    int32_t width, height, frames;
    float rate;
  };
  const Case cases[] = {
      {"mpeg2_program.mpg", 150, 100, 25, 25.0f},
      {"videocd.dat", 128, 96, 25, 25.0f},
      {"dropframe.m2v", 32, 32, 1858, static_cast<float>(30000.0 / 1001.0)},
  };
  for (const Case& c : cases) {
    std::string path = Fixture(c.file);
    if (path.size() > 4 && path.substr(path.size() - 4) == ".m2v") {
      // Served by extension: the elementary stream under the module's own name.
      const std::string copy = TempPath("dropframe.mpeg");
      WriteFile(copy, ReadFile(path));
      path = copy;
    }
    ImageInfo info{};
    ASSERT_EQ(host::GetImageInfo(path, &info), 0) << c.file;
    EXPECT_EQ(info.width, c.width) << c.file;
    EXPECT_EQ(info.height, c.height) << c.file;
    EXPECT_EQ(info.bitsPerPixel, 0);
    EXPECT_EQ(info.isVideo, 1);
    EXPECT_EQ(info.frameCount, c.frames) << c.file;
    EXPECT_FLOAT_EQ(info.framesPerSecond, c.rate) << c.file;
    EXPECT_EQ(info.reserved1024, 1024);
  }
  // A transport stream under a video name is refused.
  const std::string transport = TempPath("transport.mpg");
  WriteFile(transport, ReadFile(Fixture("transport.ts")));
  ImageInfo info{};
  EXPECT_EQ(host::GetImageInfo(transport, &info), 1);
  std::remove(transport.c_str());
  std::remove(TempPath("dropframe.mpeg").c_str());
}

TEST_F(HostVideoTest, ThumbnailIsTheFrameATenthOfTheWayIn) {
  const std::string path = Fixture("mpeg1_system.mpg");
  ImageInfo info{};
  int32_t err = 1;
  DibImage* thumbnail = host::ReadAtSize(path, &info, 64, 48, 2, &err);
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Width(thumbnail), 64);
  EXPECT_EQ(Height(thumbnail), 48);
  EXPECT_EQ(info.frameCount, 25);
  EXPECT_FLOAT_EQ(info.framesPerSecond, 25.0f);

  // Frame 25 / 10 = 2, fetched through a reader of the module and resampled the same way.
  RasterServices* raster = host::Raster();
  ASSERT_NE(raster, nullptr);
  ModuleTable* module = host::FindModuleForFile(path);
  ASSERT_NE(module, nullptr);
  VideoReader* reader = module->CreateVideoReader();
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(reader->Open(path.c_str()), 1);
  DibImage* frame = reader->GetFrame32(2, nullptr, &err, 0);
  ASSERT_NE(frame, nullptr);
  DibImage* expected = raster->CreateImage32(64, 48, nullptr);
  raster->ResampleInto(frame, expected);
  EXPECT_EQ(0, std::memcmp(Pixels(thumbnail), Pixels(expected), 64 * 48 * 4));
  // The 24-bit form of the same frame, made by the raster services.
  Image24* frame24 = reader->GetFrame24(2, nullptr, &err, 1);
  ASSERT_NE(frame24, nullptr);
  EXPECT_EQ(Bytes(frame24)[0], (Pixels(frame)[0] >> 16) & 0xFF);  // red first
  raster->FreeImage24(frame24);
  raster->FreeImage32(expected);
  raster->FreeImage32(frame);
  raster->FreeImage32(thumbnail);
  reader->Close();
  reader->ReleaseFrames();
  delete reader;
}

}  // namespace
}  // namespace velmora::formats::mpeg::test
