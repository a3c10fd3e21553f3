// The staged GIF.pio as the host meets it: loaded after the raster-service library,
// reached through the host's file services for reading, fitting and writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "host/abi/raster_services.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "tests/gif/gif_test_support.h"

namespace velmora::formats::gif {
namespace {

namespace fs = std::filesystem;

// The host and the GIF library are set up once per suite and shared through library_. Each test
// gets its own folder, and TearDown puts the colour count back to 256 so that a test which lowers
// it does not change the next.
class GifPluginTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    host::SetUpHost();
    host::ScanFolder(VELMORA_STAGE_DIR, "dmg");
    library_ = host::LoadPluginLibrary(std::string(VELMORA_STAGE_DIR) + "/System/GIF.pio");
  }
  void SetUp() override {
    ASSERT_NE(host::Raster(), nullptr);
    ASSERT_NE(library_, nullptr);
    folder_ = fs::temp_directory_path() / ("velmora-gif-plugin-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    host::SetGifColours(256);
  }

  // A picture made through the raster services; pixel (x, y from the top) is colour(x, y).
  template <typename Colour>
  DibImage* MakePicture(int32_t width, int32_t height, Colour colour) {
    DibImage* image = host::Raster()->CreateImage32(width, height, nullptr);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        // Raster rows run from the bottom: y counted from the top lands in row height-1-y, so with
        // height 300 the top row y = 0 is stored at row 299.
        Pixels(image)[static_cast<size_t>(height - 1 - y) * width + x] = colour(x, y);
      }
    }
    return image;
  }

  static inline LibraryNode* library_ = nullptr;
  fs::path folder_;
};

TEST_F(GifPluginTest, OffersOneFileFormatModuleForGifFiles) {
  LibraryTable* table = library_->table;
  EXPECT_EQ(table->GetInterfaceVersion(), 1);
  ASSERT_EQ(table->GetModuleCount(), 1);
  EXPECT_EQ(table->GetModuleKind(0), kModuleKindFileFormat);
  // Only index 0 exists; asking for index 1 gives kind 0 and no module.
  EXPECT_EQ(table->GetModuleKind(1), 0);
  EXPECT_EQ(table->GetModule(1), nullptr);
  // The extension is matched without regard to case: an upper-case .GIF finds the same module.
  EXPECT_EQ(host::FindModuleForFile("/pictures/Holiday.GIF"), table->GetModule(0));
}

TEST_F(GifPluginTest, ReadsThroughTheHost) {
  ImageInfo info{};
  ASSERT_EQ(host::GetImageInfo(test::FixturePath("rose89a.gif"), &info), 0);
  EXPECT_EQ(info.width, 70);
  EXPECT_EQ(info.height, 46);
  EXPECT_EQ(info.bitsPerPixel, 8);
  EXPECT_EQ(info.frameCount, 1);
  EXPECT_EQ(info.framesPerSecond, 25.0f);
  EXPECT_EQ(info.reserved1024, 1024);

  int32_t err = -1;
  DibImage* image = host::ReadImage(test::FixturePath("rose89a.gif"), nullptr, &err);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(test::TopDownRgb(image), test::LoadPpm(test::FixturePath("rose89a.ppm")).rgb);
  host::Raster()->FreeImage32(image);
}

TEST_F(GifPluginTest, FitsAFourHundredByThreeHundredPicture) {
  const std::string path = (folder_ / "wide.gif").string();
  // Red x % 200 and green y % 128 give 25600 colours, far more than a 256-entry table holds, so
  // the writer must reduce them.
  DibImage* picture = MakePicture(400, 300, [](int32_t x, int32_t y) {
    return MakePixel(static_cast<uint32_t>(x % 200), static_cast<uint32_t>(y % 128), 9);
  });
  host::SetGifColours(256);
  EXPECT_EQ(host::WriteImage(path, picture), 0);
  host::Raster()->FreeImage32(picture);

  struct Case {
    int32_t width, height, mode;
    int32_t wantWidth, wantHeight;  // 0 x 0: nothing is made
  };
  // Mode 1 keeps the 4:3 shape inside the box: 100 x 100 gives 100 x 75, and a zero height follows
  // from the width, so 200 gives 150. Mode 3 leaves 400 x 300 unenlarged in an 800 x 800 box, mode
  // 2 gives the box exactly, and 0 x 0 makes nothing yet still reports err 0.
  const Case cases[] = {
      {100, 100, 1, 100, 75}, {800, 800, 3, 400, 300}, {100, 100, 2, 100, 100},
      {200, 0, 1, 200, 150},  {0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << c.mode);
    ImageInfo info{};
    int32_t err = -1;
    DibImage* image = host::ReadAtSize(path, &info, c.width, c.height, c.mode, &err);
    EXPECT_EQ(err, 0);
    if (c.wantWidth == 0) {
      EXPECT_EQ(image, nullptr);
      continue;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Width(image), c.wantWidth);
    EXPECT_EQ(Height(image), c.wantHeight);
    host::Raster()->FreeImage32(image);
  }
}

TEST_F(GifPluginTest, WritesWithTheColourCountHandedOver) {
  const test::RgbPicture rose = test::LoadPpm(test::FixturePath("rose.ppm"));
  DibImage* picture = MakePicture(rose.width, rose.height, [&](int32_t x, int32_t y) {
    const uint8_t* p = &rose.rgb[3 * (static_cast<size_t>(y) * rose.width + x)];
    return MakePixel(p[0], p[1], p[2]);
  });
  const std::string path = (folder_ / "rose.gif").string();
  host::SetGifColours(16);
  EXPECT_EQ(host::WriteImage(path, picture), 0);
  host::Raster()->FreeImage32(picture);

  const std::vector<uint8_t> file = test::LoadFile(path);
  ASSERT_GT(file.size(), 13u);
  // Byte 10 is the screen's flag byte: 0xF3 sets the global-table bit, and its low three bits, 3,
  // give 2^(3+1) = 16 entries.
  EXPECT_EQ(file[10], 0xF3);  // a 16-entry table
  int32_t err = -1;
  DibImage* image = host::ReadImage(path, nullptr, &err);
  ASSERT_NE(image, nullptr);
  // These are the distinct pixels after reading back: no more than the 16 entries, and more than
  // 8, so most of the table is put to use.
  std::set<uint32_t> colours(Pixels(image), Pixels(image) + int64_t{rose.width} * rose.height);
  EXPECT_LE(colours.size(), 16u);
  EXPECT_GT(colours.size(), 8u);
  host::Raster()->FreeImage32(image);
}

}  // namespace
}  // namespace velmora::formats::gif
