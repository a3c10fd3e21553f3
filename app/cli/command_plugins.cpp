// plugins: every library the host loaded, in load order, with its modules.
#include <dlfcn.h>
#include <link.h>

#include <iostream>

#include "app/cli/command.h"
#include "app/startup.h"
#include "host/abi/module_table.h"
#include "host/plugin_host.h"

namespace velmora::cli {
namespace {

// Asks the dynamic linker for the library's link map to get the name it was loaded under; without
// a handle, map or name it prints "(unknown path)".
std::string LibraryPath(const LibraryNode& node) {
  link_map* map = nullptr;
  if (node.loadHandle != nullptr && dlinfo(node.loadHandle, RTLD_DI_LINKMAP, &map) == 0 &&
      map != nullptr && map->l_name != nullptr) {
    return map->l_name;
  }
  return "(unknown path)";
}

const char* KindName(int32_t kind) {
  switch (kind) {
    case kModuleKindFileFormat:
      return "file format";
    case kModuleKindRasterServices:
      return "raster services";
    default:
      return "unknown";
  }
}

int Run(const std::vector<std::string>& args) {
  if (!args.empty()) return UsageError("plugins takes no arguments");
  app::StartUp();
  int libraries = 0;
  // Both registries start at a head node whose next is the first entry, so the heads themselves
  // are never printed.
  for (LibraryNode* library = host::LibraryRegistryHead()->next; library != nullptr;
       library = library->next) {
    ++libraries;
    std::cout << LibraryPath(*library) << '\n';
    int index = 0;
    // The whole module list is walked once per library, keeping the modules that point back to
    // that library; index counts from 0 within each library.
    for (ModuleNode* node = host::ModuleRegistryHead()->next; node != nullptr; node = node->next) {
      if (node->library != library) continue;
      std::cout << "  module " << index++ << ": kind " << node->kind << " (" << KindName(node->kind)
                << ")";
      if (node->kind == kModuleKindFileFormat && node->module != nullptr) {
        auto* module = static_cast<ModuleTable*>(node->module);
        std::cout << "\n    extensions: " << module->GetExtensions();
        const std::string more = module->GetMoreExtensions();
        if (!more.empty()) std::cout << " (also " << more << ")";
        std::cout << "\n    description: " << module->GetDescription();
      }
      std::cout << '\n';
    }
  }
  // Loading no library at all counts as a failure, with exit status 1.
  if (libraries == 0) {
    PrintError("no plug-in library was loaded");
    return 1;
  }
  return 0;
}

const CommandRegistration registration({"plugins", "plugins",
                                        "list the plug-in libraries and their modules", &Run});

}  // namespace
}  // namespace velmora::cli
