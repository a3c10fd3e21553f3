// The four modules as the host drives them: the ImageInfo record, reads into a
// caller's picture in either byte order, the BMP depth hand-over, and writes that
// never leave half a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "plugins/formats/bmp/bmp_decoder.h"
#include "plugins/formats/bmp/bmp_module.h"
#include "plugins/formats/pcx/pcx_module.h"
#include "plugins/formats/psd/psd_module.h"
#include "plugins/formats/tga/tga_decoder.h"
#include "plugins/formats/tga/tga_module.h"
#include "tests/formats-own/fixture_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A caller-owned picture block of the given type and size, header left as garbage so
// that the module has to set it.
template <typename Block>
struct OwnedBlock {
  OwnedBlock(size_t pixelBytes) : storage(sizeof(BitmapInfoHeader) + pixelBytes, 0xcd) {}
  Block* get() { return reinterpret_cast<Block*>(storage.data()); }
  std::vector<uint8_t> storage;
};

// A DibImage block holding `picture`, as the host hands pictures to writers.
OwnedBlock<DibImage> DibOf(const formats::picture_codec::Picture& picture) {
  OwnedBlock<DibImage> block(picture.pixels.size() * 4);
  EXPECT_NE(formats::picture_codec::ToDibImage(picture, nullptr, block.get(), 0), nullptr);
  return block;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "velmora-formats-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  std::string File(const char* name) const { return (path_ / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  fs::path path_;
};

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct InfoCase {
  plugin::ModuleDefaults* module;
  const char* fixture;
  int32_t bitsPerPixel;
};

TEST(FormatModules, GetImageInfoFillsTheRecord) {
  formats::bmp::BmpModule bmpModule;
  formats::tga::TgaModule tgaModule;
  formats::pcx::PcxModule pcxModule;
  formats::psd::PsdModule psdModule;
  const InfoCase cases[] = {{&bmpModule, "bmp/v5_32_alpha.bmp", 32},
                            {&tgaModule, "tga/type1_8.tga", 8},
                            {&pcxModule, "pcx/rgb_24.pcx", 24},
                            {&psdModule, "psd/layers_rgb.psd", 24}};
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    ImageInfo info;
    info.reserved2 = 77;  // the caller zeroes the record; the module sets every field
    ASSERT_EQ(c.module->GetImageInfo(testing::FixturePath(c.fixture).c_str(), &info), 0);
    EXPECT_EQ(info.width, 23);
    EXPECT_EQ(info.height, 17);
    EXPECT_EQ(info.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(info.isVideo, 0);
    EXPECT_EQ(info.frameCount, 1);
    EXPECT_EQ(info.reserved1024, 1024);
    EXPECT_EQ(info.reserved2, 0);
    // Another format's file, a folder and a missing file are not pictures of this one.
    ImageInfo other;
    EXPECT_EQ(c.module->GetImageInfo(testing::FixturePath("pcx/mono_1.pcx.rgba").c_str(), &other),
              1);
    EXPECT_EQ(c.module->GetImageInfo(testing::FixturePath("").c_str(), &other), 1);
    EXPECT_EQ(c.module->GetImageInfo("/nonexistent/picture", &other), 1);
  }
}

TEST(FormatModules, ReadsIntoTheCallersPictureInEitherByteOrder) {
  formats::tga::TgaModule module;
  const std::string path = testing::FixturePath("tga/type10_32.tga");
  const Bytes reference = testing::ReadFixture("tga/type10_32.tga.rgba");  // R, G, B, A
  for (int32_t rgbOrder : {0, 1}) {
    SCOPED_TRACE(rgbOrder);
    OwnedBlock<DibImage> target(23 * 17 * 4);
    int32_t err = -1;
    ASSERT_EQ(module.ReadImage32(path.c_str(), target.get(), &err, rgbOrder), target.get());
    EXPECT_EQ(err, 0);
    const BitmapInfoHeader& header = target.get()->header;
    EXPECT_EQ(header.size, 40u);
    EXPECT_EQ(header.width, 23);
    EXPECT_EQ(header.height, 17);
    EXPECT_EQ(header.planes, 1);
    EXPECT_EQ(header.bitCount, 32);
    EXPECT_EQ(header.compression, 0u);
    // The first row in memory is the bottom row of the picture.
    const uint8_t* bottomLeft = target.storage.data() + 40;
    const uint8_t* expected = reference.data() + 16 * 23 * 4;
    EXPECT_EQ(bottomLeft[0], expected[rgbOrder == 0 ? 2 : 0]);
    EXPECT_EQ(bottomLeft[1], expected[1]);
    EXPECT_EQ(bottomLeft[2], expected[rgbOrder == 0 ? 0 : 2]);
    EXPECT_EQ(bottomLeft[3], expected[3]);

    OwnedBlock<Image24> target24(Row24Bytes(23) * 17);
    err = -1;
    ASSERT_EQ(module.ReadImage24(path.c_str(), target24.get(), &err, rgbOrder), target24.get());
    EXPECT_EQ(err, 0);
    EXPECT_EQ(target24.get()->header.bitCount, 24);
    // Rows of 69 bytes padded to 72; the pad bytes are zero.
    const uint8_t* secondRow = target24.storage.data() + 40 + 72;
    EXPECT_EQ(secondRow[-3], 0);
    EXPECT_EQ(secondRow[0], expected[-23 * 4 + (rgbOrder == 0 ? 2 : 0)]);
  }
  int32_t err = 0;
  EXPECT_EQ(module.ReadImage32("/nonexistent/picture.tga", nullptr, &err, 0), nullptr);
  EXPECT_EQ(err, 1);
}

// The BMP module writes the depth last handed over; a value it does not know is
// ignored.
TEST(FormatModules, BmpWritesTheDepthLastHandedOver) {
  ScratchFolder folder;
  formats::bmp::BmpModule module;
  EXPECT_EQ(module.bitsPerPixel(), 24);
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 40 * 30; ++i)
    pixels.push_back(MakePixel(i % 40 * 6, i / 40 * 8, 90, i % 5 ? 255 : 0));
  const formats::picture_codec::Picture picture = testing::MakePicture(40, pixels, true);
  auto block = DibOf(picture);

  struct Step {
    int32_t handed;
    int32_t probed;  // what the written file says
  };
  for (const Step step : {Step{8, 8}, Step{16, 8}, Step{32, 32}, Step{24, 24}}) {
    SCOPED_TRACE(step.handed);
    EXPECT_EQ(module.SetWriteSettings(&step.handed), 0);
    const std::string path = folder.File("out.bmp");
    ASSERT_EQ(module.WriteImage32(path.c_str(), block.get()), 0);
    const Bytes file = ReadAll(path);
    ASSERT_EQ(formats::bmp::ProbeBmp(file)->bitsPerPixel, step.probed);
    formats::picture_codec::Picture read;
    ASSERT_TRUE(formats::bmp::DecodeBmp(file, read));
    if (step.probed == 32) {
      EXPECT_EQ(read.pixels, picture.pixels);
    }
    if (step.probed == 24) {
      for (size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_EQ(read.pixels[i], picture.pixels[i] | 0xff000000u);
      }
    }
    if (step.probed == 8) {
      // A few hundred colours fit the palette closely.
      int worst = 0;
      for (size_t i = 0; i < pixels.size(); ++i) {
        for (int shift : {0, 8, 16}) {
          worst = std::max(worst, std::abs(int((read.pixels[i] >> shift) & 0xff) -
                                           int((picture.pixels[i] >> shift) & 0xff)));
        }
      }
      EXPECT_LE(worst, 24);
    }
  }
  EXPECT_EQ(module.SetWriteSettings(nullptr), 0);
  EXPECT_EQ(module.bitsPerPixel(), 24);
}

TEST(FormatModules, AFailedWriteLeavesTheOldFileAndNoLitter) {
  ScratchFolder folder;
  formats::tga::TgaModule module;
  const std::string path = folder.File("kept.tga");
  { std::ofstream(path) << "old contents"; }
  // Too wide for the format: the encoder refuses it after the module accepted it.
  auto wide = DibOf(testing::MakePicture(70000, std::vector<uint32_t>(70000, MakePixel(1, 2, 3))));
  EXPECT_EQ(module.WriteImage32(path.c_str(), wide.get()), 1);
  EXPECT_EQ(ReadAll(path), (Bytes{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.tga"});

  auto small = DibOf(testing::MakePicture(1, {MakePixel(1, 2, 3)}));
  EXPECT_EQ(module.WriteImage32(folder.File("missing/x.tga").c_str(), small.get()), 1);
  EXPECT_EQ(module.WriteImage32(path.c_str(), nullptr), 1);
  ASSERT_EQ(module.WriteImage32(path.c_str(), small.get()), 0);
  formats::picture_codec::Picture read;
  ASSERT_TRUE(formats::tga::DecodeTga(ReadAll(path), read));
  EXPECT_EQ(read.pixels, std::vector<uint32_t>{MakePixel(1, 2, 3)});
}

TEST(FormatModules, ReadOnlyFormatsRefuseToWrite) {
  formats::pcx::PcxModule pcxModule;
  formats::psd::PsdModule psdModule;
  ScratchFolder folder;
  auto small = DibOf(testing::MakePicture(1, {MakePixel(1, 2, 3)}));
  for (plugin::ModuleDefaults* module : {static_cast<plugin::ModuleDefaults*>(&pcxModule),
                                         static_cast<plugin::ModuleDefaults*>(&psdModule)}) {
    EXPECT_EQ(module->CanWrite32(), 0);
    EXPECT_EQ(module->CanWrite24(), 0);
    EXPECT_EQ(module->WriteImage32(folder.File("x").c_str(), small.get()), 1);
  }
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
}  // namespace velmora
