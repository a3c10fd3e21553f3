// The plug-in host: loads plug-in libraries, keeps the library and module
// registries and the HostObject, and finds the module that serves a file.
// Set up once at start; afterwards the registries are only read, from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "host/abi/host_service_table.h"
#include "host/abi/module_table.h"
#include "host/abi/raster_services.h"

namespace velmora::host {

// Creates the HostObject and the registry heads. Later calls do nothing.
void SetUpHost();

// Loads every library in `folder` whose name ends in "." + `extension`, in directory
// order, skipping names that begin with a dot. A missing folder loads nothing.
void ScanFolder(const std::string& folder, const std::string& extension);

// Loads one library by its full path; the new registry node, or null.
LibraryNode* LoadPluginLibrary(const std::string& fullPath);

// The kind-1 module that serves the path's extension (first lists, then second
// lists, each in registration order; then the program's own readers), or null.
ModuleTable* FindModuleForFile(const std::string& path);

// Adds a reader the program carries itself (icon files). It is asked only when no
// plug-in serves the extension, and it stays out of the registries the plug-ins walk.
// Register at start-up, before other threads look modules up.
void RegisterBuiltInModule(ModuleTable* module);

// The first node after `node` whose kind is `kind`, or null.
ModuleNode* NextModuleOfKind(ModuleNode* node, int32_t kind);

HostServiceTable* GetHostObject();
LibraryNode* LibraryRegistryHead();
ModuleNode* ModuleRegistryHead();

// The raster services in use (null until the raster-service library is loaded).
RasterServices* Raster();

}  // namespace velmora::host
