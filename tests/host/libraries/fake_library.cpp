// A configurable test-only plug-in library. Compile definitions choose its answers:
//   FAKE_VERSION, FAKE_MODULE_COUNT, FAKE_KIND, FAKE_NO_EXPORT, FAKE_EXTENSIONS,
//   FAKE_MORE_EXTENSIONS, FAKE_SETS_RASTER.
// Exported probes tell the tests what the library saw while it was loaded.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/abi/host_service_table.h"
#include "host/abi/library_table.h"
#include "plugins/common/module_defaults.h"

#ifndef FAKE_VERSION
#define FAKE_VERSION 1
#endif
#ifndef FAKE_MODULE_COUNT
#define FAKE_MODULE_COUNT 1
#endif
#ifndef FAKE_KIND
#define FAKE_KIND 1
#endif
#ifndef FAKE_EXTENSIONS
#define FAKE_EXTENSIONS ".fake"
#endif
#ifndef FAKE_MORE_EXTENSIONS
#define FAKE_MORE_EXTENSIONS ""
#endif

// C names and default visibility let the tests look the probes up by name.
#define PROBE extern "C" __attribute__((visibility("default")))

namespace {

std::string path_at_load;
std::string directory_at_load;
int initialize_calls = 0;
bool raster_at_initialize = false;
// Only its address is used, and only when FAKE_SETS_RASTER is defined.
[[maybe_unused]] int raster_sentinel = 0;

// Constructed while the library is being loaded, so it records PATH and the working directory as
// they are during the load.
struct RecordLoadEnvironment {
  RecordLoadEnvironment() {
    if (const char* path = std::getenv("PATH")) path_at_load = path;
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) != nullptr) directory_at_load = buffer;
  }
} record_load_environment;

class FakeModule final : public velmora::plugin::ModuleDefaults {
 public:
  const char* GetExtensions() override { return FAKE_EXTENSIONS; }
  const char* GetMoreExtensions() override { return FAKE_MORE_EXTENSIONS; }
  const char* GetDescription() override { return "test module"; }
} module;

class FakeLibrary final : public velmora::LibraryTable {
 public:
  int32_t GetInterfaceVersion() override { return FAKE_VERSION; }
  int32_t GetModuleCount() override { return FAKE_MODULE_COUNT; }
  // Modules exist only for indices 0 to FAKE_MODULE_COUNT - 1; any other index gives kind 0 here
  // and null from GetModule.
  int32_t GetModuleKind(int32_t index) override {
    return index >= 0 && index < FAKE_MODULE_COUNT ? FAKE_KIND : 0;
  }
  void* GetModule(int32_t index) override {
    return index >= 0 && index < FAKE_MODULE_COUNT ? &module : nullptr;
  }
  int32_t Initialize(velmora::HostServiceTable* host, void*) override {
    // Counts calls so the tests can tell whether, and how often, this library was initialised.
    ++initialize_calls;
#ifdef FAKE_SETS_RASTER
    // Stands in for the raster-service library: only the pointer's presence matters.
    host->SetRasterServices(reinterpret_cast<velmora::RasterServices*>(&raster_sentinel));
#endif
    // Read after the optional set, so a library built with FAKE_SETS_RASTER reports the services
    // as present.
    raster_at_initialize = host->GetRasterServices() != nullptr;
    return 1;
  }
  void Terminate() override {}
} library;

}  // namespace

PROBE const char* FakePathAtLoad() { return path_at_load.c_str(); }
PROBE const char* FakeDirectoryAtLoad() { return directory_at_load.c_str(); }
PROBE int FakeInitializeCalls() { return initialize_calls; }
PROBE int FakeRasterAtInitialize() { return raster_at_initialize ? 1 : 0; }

#ifndef FAKE_NO_EXPORT
// Left out under FAKE_NO_EXPORT to build a library that has no entry point.
VELMORA_PLUGIN_ENTRY_POINT { return &library; }
#endif
