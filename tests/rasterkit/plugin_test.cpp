// The rasterkit.dmg library as the host sees it: loaded by path from the staged
// installation folder and reached only through its entry point.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/abi/host_service_table.h"
#include "host/abi/library_table.h"
#include "host/abi/raster_services.h"

namespace velmora {
namespace {

// Records the order of the calls a library makes at Initialize.
class RecordingHost final : public HostServiceTable {
 public:
  // Names of the host calls, in the order the library made them.
  std::vector<std::string> calls;
  RasterServices* raster = nullptr;

  // The getter returns whatever the library stored through SetRasterServices.
  RasterServices* GetRasterServices() override { return Note("get raster", raster); }
  void SetRasterServices(RasterServices* services) override {
    calls.push_back("set raster");
    raster = services;
  }
  LibraryNode* GetLibraryRegistry() override {
    return Note<LibraryNode*>("get libraries", nullptr);
  }
  void SetLibraryRegistry(LibraryNode*) override { calls.push_back("set libraries"); }
  int32_t GetHostValue() override { return Note("get value", 0); }
  void SetHostValue(int32_t) override { calls.push_back("set value"); }
  ModuleNode* GetModuleRegistry() override { return Note<ModuleNode*>("get modules", nullptr); }
  void SetModuleRegistry(ModuleNode*) override { calls.push_back("set modules"); }
  void* GetCacheManager() override { return Note<void*>("get caches", nullptr); }
  void SetCacheManager(void*) override { calls.push_back("set caches"); }
  void* GetWorkerPool() override { return Note<void*>("get workers", nullptr); }
  void SetWorkerPool(void*) override { calls.push_back("set workers"); }
  int32_t* GetSharedRecord() override { return Note<int32_t*>("get shared", nullptr); }
  void SetSharedRecord(int32_t*) override { calls.push_back("set shared"); }
  int32_t* GetLocaleRecord() override { return Note<int32_t*>("get locale", nullptr); }
  void SetLocaleRecord(int32_t*) override { calls.push_back("set locale"); }

 private:
  // Note appends the call's name and passes the value back, so every getter leaves a trace.
  template <typename T>
  T Note(const char* call, T value) {
    calls.push_back(call);
    return value;
  }
};

TEST(RasterkitLibraryTest, OffersTheServicesAndSetsThemBeforeAskingTheHost) {
  const std::string path = std::string(VELMORA_STAGE_DIR) + "/rasterkit.dmg";
  // RTLD_NOW resolves every symbol at load time, so a missing one fails here; RTLD_LOCAL keeps the
  // library's symbols out of the global namespace.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  // Everything else is reached through this one exported symbol.
  auto entry = reinterpret_cast<LibEntryPointFn>(dlsym(handle, kLibEntryPointName));
  ASSERT_NE(entry, nullptr);
  LibraryTable* library = entry();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->GetInterfaceVersion(), 1);
  EXPECT_EQ(library->GetModuleCount(), 1);
  EXPECT_EQ(library->GetModuleKind(0), kModuleKindRasterServices);
  // Asking past the single module gives kind 0 and a null module.
  EXPECT_EQ(library->GetModuleKind(1), 0);
  EXPECT_EQ(library->GetModule(1), nullptr);

  RecordingHost host;
  // The same recording host is passed as both arguments; a result of 1 is expected.
  EXPECT_EQ(library->Initialize(&host, &host), 1);
  // The library must hand over its raster services before it reads anything from the host, so the
  // "get raster" that follows returns what was just set.
  const std::vector<std::string> expected = {"set raster",  "get raster",  "get libraries",
                                             "get value",   "get modules", "get caches",
                                             "get workers", "get shared",  "get locale"};
  EXPECT_EQ(host.calls, expected);
  auto* services = static_cast<RasterServices*>(library->GetModule(0));
  // The pointer given to the host must be the same object the library offers as module 0.
  EXPECT_EQ(host.raster, services);

  // One create and free through the loaded library shows that the offered table works across the
  // library boundary.
  DibImage* picture = services->CreateImage32(3, 2, nullptr);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->header.bitCount, 32);
  services->FreeImage32(picture);
  // Libraries stay loaded for the life of the process; no dlclose.
}

}  // namespace
}  // namespace velmora
