// The LibraryTable of a library that offers one module. Initialize keeps the raster
// services and the host's objects exactly once, as every library of the system does.
#pragma once

#include <cstdint>

#include "host/abi/host_service_table.h"
#include "host/abi/library_table.h"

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

}  // namespace velmora::plugin
