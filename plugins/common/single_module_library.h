// The LibraryTable of a library that offers one module. Initialize keeps the raster
// services and the host's objects exactly once, as every library of the system does.
#pragma once

#include <cstdint>
#include <utility>

#include "host/abi/host_service_table.h"
#include "host/abi/library_table.h"
#include "host/abi/module_table.h"

namespace velmora::plugin {

// What a library obtained from the host at its initialisation.
struct HostContext {
  RasterServices* raster = nullptr;
  LibraryNode* libraries = nullptr;
  int32_t hostValue = 0;
  ModuleNode* modules = nullptr;
  void* cacheManager = nullptr;
  void* workerPool = nullptr;
  int32_t* sharedRecord = nullptr;
  int32_t* localeRecord = nullptr;
};

class SingleModuleLibrary : public LibraryTable {
 public:
  SingleModuleLibrary(int32_t kind, void* module) : kind_(kind), module_(module) {}

  int32_t GetInterfaceVersion() override { return kInterfaceVersion; }
  int32_t GetModuleCount() override { return 1; }
  int32_t GetModuleKind(int32_t index) override { return index == 0 ? kind_ : 0; }
  void* GetModule(int32_t index) override { return index == 0 ? module_ : nullptr; }
  int32_t Initialize(HostServiceTable* host, void* libraryHandle) override {
    libraryHandle_ = libraryHandle;
    if (host == nullptr) return 1;
    BeforeHostQueries(host);
    context_.raster = host->GetRasterServices();
    context_.libraries = host->GetLibraryRegistry();
    context_.hostValue = host->GetHostValue();
    context_.modules = host->GetModuleRegistry();
    context_.cacheManager = host->GetCacheManager();
    context_.workerPool = host->GetWorkerPool();
    context_.sharedRecord = host->GetSharedRecord();
    context_.localeRecord = host->GetLocaleRecord();
    return 1;
  }
  void Terminate() override {}

  const HostContext& context() const { return context_; }
  void* libraryHandle() const { return libraryHandle_; }

 protected:
  // The raster-service library sets its table here before asking for it back.
  virtual void BeforeHostQueries(HostServiceTable*) {}

 private:
  int32_t kind_;
  void* module_;
  void* libraryHandle_ = nullptr;
  HostContext context_;
};

// Holds a library's module, so that it is made before the table that points at it.
template <typename Module>
struct ModuleHolder {
  Module module;
};

// The table of a file-format library, holding its one module. The module learns of the
// host the way it asks: the whole context at once (SetContext; the initialisation fills
// it in), or the raster services once the host has handed them over (AttachRasterServices).
// Every format library's entry point returns one of these.
template <typename Module>
class FormatLibrary final : private ModuleHolder<Module>, public SingleModuleLibrary {
 public:
  template <typename... Args>
  explicit FormatLibrary(Args&&... args)
      : ModuleHolder<Module>{Module(std::forward<Args>(args)...)},
        SingleModuleLibrary(kModuleKindFileFormat, static_cast<ModuleTable*>(&this->module)) {
    if constexpr (requires(Module & m, const HostContext* c) { m.SetContext(c); })
      this->module.SetContext(&context());
  }

  int32_t Initialize(HostServiceTable* host, void* libraryHandle) override {
    const int32_t result = SingleModuleLibrary::Initialize(host, libraryHandle);
    if constexpr (requires(Module & m, RasterServices * r) { m.AttachRasterServices(r); })
      this->module.AttachRasterServices(context().raster);
    return result;
  }
};

}  // namespace velmora::plugin
