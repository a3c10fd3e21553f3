// The staged BMP.pio, TGA.pio, PCX.pio and PSD.pio as the host meets them: loaded by
// path, entered through their only export, initialised with the host's object, then
// reading pictures made with the raster services and writing them back.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/abi/host_service_table.h"
#include "host/abi/library_table.h"
#include "host/abi/module_table.h"
#include "plugins/rasterkit/rasterkit.h"
#include "tests/formats-own/fixture_support.h"

namespace velmora {
namespace {

// A host that offers the raster services and nothing else.
class RasterOnlyHost final : public HostServiceTable {
 public:
  // The only service this host supplies; every other getter returns null or zero and every setter
  // drops its value, so the modules run with the raster services alone.
  RasterServices* GetRasterServices() override { return rasterkit::Services(); }
  void SetRasterServices(RasterServices*) override {}
  LibraryNode* GetLibraryRegistry() override { return nullptr; }
  void SetLibraryRegistry(LibraryNode*) override {}
  int32_t GetHostValue() override { return 0; }
  void SetHostValue(int32_t) override {}
  ModuleNode* GetModuleRegistry() override { return nullptr; }
  void SetModuleRegistry(ModuleNode*) override {}
  void* GetCacheManager() override { return nullptr; }
  void SetCacheManager(void*) override {}
  void* GetWorkerPool() override { return nullptr; }
  void SetWorkerPool(void*) override {}
  int32_t* GetSharedRecord() override { return nullptr; }
  void SetSharedRecord(int32_t*) override {}
  int32_t* GetLocaleRecord() override { return nullptr; }
  void SetLocaleRecord(int32_t*) override {}
};

// Returns pictures to the raster services that create them; DibPtr calls this when it goes out of
// scope.
struct FreeDib {
  void operator()(DibImage* image) const { rasterkit::Services()->FreeImage32(image); }
};
using DibPtr = std::unique_ptr<DibImage, FreeDib>;

// Libraries stay loaded for the life of the process, as with the host.
ModuleTable* LoadModule(const char* file, HostServiceTable* host) {
  // VELMORA_STAGE_DIR is a build definition; the libraries are looked up in its System folder.
  const std::string path = std::string(VELMORA_STAGE_DIR) + "/System/" + file;
  // RTLD_NOW resolves every symbol at load, so a missing symbol fails here; RTLD_LOCAL keeps one
  // library's symbols from resolving those of the next one loaded.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // EXPECT rather than ASSERT because gtest ASSERT macros only work in functions returning void;
  // the caller asserts on the null this returns.
  EXPECT_NE(handle, nullptr) << dlerror();
  if (handle == nullptr) return nullptr;
  auto entry = reinterpret_cast<LibEntryPointFn>(dlsym(handle, kLibEntryPointName));
  EXPECT_NE(entry, nullptr);
  if (entry == nullptr) return nullptr;
  // The table must report interface version 1 and exactly one file-format module; asking for index
  // 1 must give kind 0 and null, and Initialize with the host must return 1 before module 0 is
  // taken.
  LibraryTable* library = entry();
  EXPECT_EQ(library->GetInterfaceVersion(), 1);
  EXPECT_EQ(library->GetModuleCount(), 1);
  EXPECT_EQ(library->GetModuleKind(0), kModuleKindFileFormat);
  EXPECT_EQ(library->GetModuleKind(1), 0);
  EXPECT_EQ(library->GetModule(1), nullptr);
  EXPECT_EQ(library->Initialize(host, nullptr), 1);
  return static_cast<ModuleTable*>(library->GetModule(0));
}

TEST(StagedFormatLibraries, ReadThroughTheRasterServices) {
  struct Case {
    const char* file;
    const char* extensions;
    const char* fixture;
    int32_t canWrite;
  };
  const Case cases[] = {
      {"BMP.pio", ".bmp", "bmp/v5_32_alpha.bmp", 1},
      {"TGA.pio", ".tga", "tga/type10_32.tga", 1},
      {"PCX.pio", ".pcx", "pcx/rgb_24.pcx", 0},
      {"PSD.pio", ".psd", "psd/rgba_8_rle.psd", 0},
  };
  RasterOnlyHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ModuleTable* module = LoadModule(c.file, &host);
    ASSERT_NE(module, nullptr);
    EXPECT_STREQ(module->GetExtensions(), c.extensions);
    EXPECT_EQ(module->IsVideoModule(), 0);
    EXPECT_EQ(module->CanRead32(), 1);
    EXPECT_EQ(module->CanWrite32(), c.canWrite);
    EXPECT_EQ(module->CanMakeThumbnail(), 0);

    // Starting at -1 makes the check for 0 show that ReadImage32 wrote the error code.
    int32_t err = -1;
    const DibPtr picture(
        module->ReadImage32(testing::FixturePath(c.fixture).c_str(), nullptr, &err, 0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(Width(picture.get()), 23);
    ASSERT_EQ(Height(picture.get()), 17);
    // The top-left pixel is the last row's first in memory.
    const std::vector<uint8_t> reference = testing::ReadFixture(std::string(c.fixture) + ".rgba");
    // Rows are kept bottom-up, so the top row of 17 starts at index 16 x 23 = 368; the reference's
    // first four bytes are its top-left pixel.
    const uint32_t topLeft = Pixels(picture.get())[16 * 23];
    EXPECT_EQ(topLeft, MakePixel(reference[0], reference[1], reference[2], reference[3]));
  }
}

TEST(StagedFormatLibraries, WritersKeepAlphaThroughTheHostsPictures) {
  RasterOnlyHost host;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "velmora-staged-formats-XXXXXX").string();
  // mkdtemp replaces XXXXXX in place and creates the folder, so it needs the string's writable
  // buffer.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  const uint32_t pixels[] = {MakePixel(10, 20, 30, 0), MakePixel(40, 50, 60, 128),
                             MakePixel(70, 80, 90, 255), MakePixel(1, 2, 3, 64)};
  const DibPtr source(rasterkit::Services()->CreateImage32(2, 2, pixels));
  const int32_t thirtyTwo = 32;
  for (const char* file : {"BMP.pio", "TGA.pio"}) {
    SCOPED_TRACE(file);
    ModuleTable* module = LoadModule(file, &host);
    ASSERT_NE(module, nullptr);
    module->SetWriteSettings(&thirtyTwo);  // the BMP hand-over; TGA ignores it
    // GetExtensions gives ".bmp" or ".tga", so the files are out.bmp and out.tga.
    const std::string path = (folder / (std::string("out") + module->GetExtensions())).string();
    ASSERT_EQ(module->WriteImage32(path.c_str(), source.get()), 0);
    ImageInfo info;
    ASSERT_EQ(module->GetImageInfo(path.c_str(), &info), 0);
    EXPECT_EQ(info.bitsPerPixel, 32);
    int32_t err = -1;
    const DibPtr read(module->ReadImage32(path.c_str(), nullptr, &err, 0));
    ASSERT_NE(read, nullptr);
    // Pixels come back in memory order and must equal the source exactly, including the alpha
    // values 0, 64, 128 and 255 and the colour under alpha 0.
    EXPECT_EQ(std::vector<uint32_t>(Pixels(read.get()), Pixels(read.get()) + 4),
              std::vector<uint32_t>(pixels, pixels + 4));
  }
  // Removes the folder and both written files.
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velmora
