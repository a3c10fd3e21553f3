// The staged library files as the host meets them: loaded by path, entered through
// their only export, initialised with the host's object, then used.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "host/abi/host_service_table.h"
#include "host/abi/library_table.h"
#include "host/abi/module_table.h"
#include "tests/formats-lib/format_test_support.h"

namespace velmora::formats {
namespace {

using namespace velmora::formats::fixtures;

// A host that offers the raster services and nothing else.
class RasterOnlyHost final : public HostServiceTable {
 public:
  // The raster services are the only table this host offers; every other getter returns null or
  // zero and every setter drops its value.
  RasterServices* GetRasterServices() override { return &Raster(); }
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

// Each staged file is opened the way the host opens it, must export exactly one file-format
// module, is initialised, and then has to read one fixture without error.
TEST(FormatLibraryTest, StagedLibrariesServeTheirFormats) {
  struct Case {
    const char* file;
    const char* extensions;
    const char* fixture;
    int32_t canWrite;
  };
  const Case cases[] = {
      {"JPEG.pio", ".jpg .jpeg", "jpeg/baseline.jpg", 1},
      {"PNG.pio", ".png", "png/rgba8.png", 1},
      {"TIFF.pio", ".tif .tiff", "tiff/rgb_lzw.tif", 0},
  };
  RasterOnlyHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(VELMORA_STAGE_DIR) + "/System/" + c.file;
    // RTLD_NOW resolves every symbol while loading, so an unresolved one fails here with the
    // dlerror text; RTLD_LOCAL keeps one library's symbols from resolving the next library's.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<LibEntryPointFn>(dlsym(handle, kLibEntryPointName));
    ASSERT_NE(entry, nullptr);
    LibraryTable* library = entry();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetInterfaceVersion(), 1);
    // With one module, index 1 is past the end and must give kind 0 and a null module.
    ASSERT_EQ(library->GetModuleCount(), 1);
    EXPECT_EQ(library->GetModuleKind(0), kModuleKindFileFormat);
    EXPECT_EQ(library->GetModuleKind(1), 0);
    EXPECT_EQ(library->GetModule(1), nullptr);
    // Initialisation with the host comes before module 0 is fetched and used, and must return 1.
    EXPECT_EQ(library->Initialize(&host, nullptr), 1);

    auto* module = static_cast<ModuleTable*>(library->GetModule(0));
    ASSERT_NE(module, nullptr);
    EXPECT_STREQ(module->GetExtensions(), c.extensions);
    EXPECT_EQ(module->CanWrite32(), c.canWrite);
    // The error starts at -1, so the check below proves the read wrote 0 rather than leaving it
    // untouched.
    int32_t err = -1;
    const DibPtr picture(module->ReadImage32(FixturePath(c.fixture).c_str(), nullptr, &err, 0));
    EXPECT_NE(picture, nullptr);
    EXPECT_EQ(err, 0);
    // Libraries stay loaded for the life of the process, as with the host.
  }
}

}  // namespace
}  // namespace velmora::formats
