// What the host offers a library at Initialize: the raster services and the host's
// shared objects, as getter/setter pairs in fixed slot order.
#pragma once

#include <cstdint>

#include "host/abi/library_table.h"

namespace velmora {

class RasterServices;

// Registry nodes. Plug-ins may walk the lists from the heads the host hands out;
// each list starts with a head node that holds no entry.
struct LibraryNode {
  void* loadHandle = nullptr;
  void* handleByPath = nullptr;
  LibraryTable* table = nullptr;
  LibraryNode* next = nullptr;
};

struct ModuleNode {
  LibraryNode* library = nullptr;
  int32_t kind = 0;
  void* module = nullptr;
  ModuleNode* next = nullptr;
};

class HostServiceTable {
 public:
  /* 0 */ virtual RasterServices* GetRasterServices() = 0;
  /* 1 */ virtual void SetRasterServices(RasterServices* services) = 0;
  /* 2 */ virtual LibraryNode* GetLibraryRegistry() = 0;
  /* 3 */ virtual void SetLibraryRegistry(LibraryNode* head) = 0;
  /* 4 */ virtual int32_t GetHostValue() = 0;
  /* 5 */ virtual void SetHostValue(int32_t value) = 0;
  /* 6 */ virtual ModuleNode* GetModuleRegistry() = 0;
  /* 7 */ virtual void SetModuleRegistry(ModuleNode* head) = 0;
  /* 8 */ virtual void* GetCacheManager() = 0;
  /* 9 */ virtual void SetCacheManager(void* manager) = 0;
  /* 10 */ virtual void* GetWorkerPool() = 0;
  /* 11 */ virtual void SetWorkerPool(void* pool) = 0;
  /* 12 */ virtual int32_t* GetSharedRecord() = 0;  // nine words
  /* 13 */ virtual void SetSharedRecord(int32_t* record) = 0;
  /* 14 */ virtual int32_t* GetLocaleRecord() = 0;  // one word
  /* 15 */ virtual void SetLocaleRecord(int32_t* record) = 0;

 protected:
  ~HostServiceTable() = default;
};

}  // namespace velmora
