// The HostObject: the host's side of the interface that libraries receive at
// Initialize, with the two registry heads and the shared records behind it.
#include <mutex>

#include "host/cache_manager.h"
#include "host/plugin_host.h"
#include "host/worker_pool.h"

namespace velmora::host {
namespace {

class HostObject final : public HostServiceTable {
 public:
  RasterServices* GetRasterServices() override { return raster_; }
  void SetRasterServices(RasterServices* services) override { raster_ = services; }
  LibraryNode* GetLibraryRegistry() override { return libraries_; }
  void SetLibraryRegistry(LibraryNode* head) override { libraries_ = head; }
  int32_t GetHostValue() override { return hostValue_; }
  void SetHostValue(int32_t value) override { hostValue_ = value; }
  ModuleNode* GetModuleRegistry() override { return modules_; }
  void SetModuleRegistry(ModuleNode* head) override { modules_ = head; }
  // The cache manager and the worker pool of background thumbnail loading; no library
  // of ours uses them, and a library that replaces them replaces only what it is given.
  void* GetCacheManager() override { return cacheManager_; }
  void SetCacheManager(void* manager) override { cacheManager_ = manager; }
  void* GetWorkerPool() override { return workerPool_; }
  void SetWorkerPool(void* pool) override { workerPool_ = pool; }
  int32_t* GetSharedRecord() override { return sharedRecord_; }
  void SetSharedRecord(int32_t* record) override { sharedRecord_ = record; }
  int32_t* GetLocaleRecord() override { return localeRecord_; }
  void SetLocaleRecord(int32_t* record) override { localeRecord_ = record; }

  void Attach(LibraryNode* libraries, ModuleNode* modules, int32_t* shared, int32_t* locale,
              CacheManager* caches, WorkerPool* pool) {
    cacheManager_ = caches;
    workerPool_ = pool;
    libraries_ = libraries;
    modules_ = modules;
    sharedRecord_ = shared;
    localeRecord_ = locale;
  }

 private:
  RasterServices* raster_ = nullptr;
  LibraryNode* libraries_ = nullptr;
  int32_t hostValue_ = 0;
  ModuleNode* modules_ = nullptr;
  void* cacheManager_ = nullptr;
  void* workerPool_ = nullptr;
  int32_t* sharedRecord_ = nullptr;
  int32_t* localeRecord_ = nullptr;
};

// Everything lives for the whole process: libraries keep pointers into it.
struct HostState {
  HostObject object;
  LibraryNode libraryHead;
  ModuleNode moduleHead;
  int32_t sharedRecord[9] = {};
  // Linux has no numeric thread locale; the word stays 0 and no library reads it.
  int32_t localeRecord[1] = {0};
  CacheManager caches;
  WorkerPool pool;
};

HostState* state = nullptr;
std::once_flag set_up_once;

}  // namespace

void SetUpHost() {
  std::call_once(set_up_once, [] {
    state = new HostState;
    state->object.Attach(&state->libraryHead, &state->moduleHead, state->sharedRecord,
                         state->localeRecord, &state->caches, &state->pool);
  });
}

HostServiceTable* GetHostObject() {
  SetUpHost();
  return &state->object;
}

LibraryNode* LibraryRegistryHead() {
  SetUpHost();
  return &state->libraryHead;
}

ModuleNode* ModuleRegistryHead() {
  SetUpHost();
  return &state->moduleHead;
}

CacheManager& SharedCacheManager() {
  SetUpHost();
  return state->caches;
}

WorkerPool& SharedWorkerPool() {
  SetUpHost();
  return state->pool;
}

RasterServices* Raster() { return GetHostObject()->GetRasterServices(); }

}  // namespace velmora::host
