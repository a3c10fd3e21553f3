// The table every plug-in library hands out through its only export.
#pragma once

#include <cstdint>

namespace velmora {

class HostServiceTable;

inline constexpr int32_t kInterfaceVersion = 1;
inline constexpr int32_t kModuleKindFileFormat = 1;
inline constexpr int32_t kModuleKindRasterServices = 2;

class LibraryTable {
 public:
  /* 0 */ virtual int32_t GetInterfaceVersion() = 0;  // must be 1
  /* 1 */ virtual int32_t GetModuleCount() = 0;
  /* 2 */ virtual int32_t GetModuleKind(int32_t index) = 0;  // 0 out of range
  /* 3 */ virtual void* GetModule(int32_t index) = 0;        // null out of range
  /* 4 */ virtual int32_t Initialize(HostServiceTable* host, void* libraryHandle) = 0;
  /* 5 */ virtual void Terminate() = 0;

 protected:
  ~LibraryTable() = default;
};

using LibEntryPointFn = LibraryTable* (*)();
inline constexpr const char* kLibEntryPointName = "AF_LibEntryPoint";

}  // namespace velmora

// Every plug-in library defines exactly this, with default visibility.
#define VELMORA_PLUGIN_ENTRY_POINT \
  extern "C" __attribute__((visibility("default"))) velmora::LibraryTable* AF_LibEntryPoint()
