// Finding the file-format module for a path: the first module, in registration
// order, whose first extension list holds the extension; failing that, the first
// whose second list does.
#include <vector>

#include "host/extension_match.h"
#include "host/plugin_host.h"

namespace velmora::host {
namespace {

std::vector<ModuleTable*>& BuiltInModules() {
  static std::vector<ModuleTable*> modules;
  return modules;
}

}  // namespace

void RegisterBuiltInModule(ModuleTable* module) {
  if (module != nullptr) BuiltInModules().push_back(module);
}

ModuleNode* NextModuleOfKind(ModuleNode* node, int32_t kind) {
  if (node == nullptr) return nullptr;
  for (ModuleNode* next = node->next; next != nullptr; next = next->next) {
    if (next->kind == kind) return next;
  }
  return nullptr;
}

ModuleTable* FindModuleForFile(const std::string& path) {
  const std::string extension = ExtensionOf(path);
  for (const bool firstList : {true, false}) {
    for (ModuleNode* node = NextModuleOfKind(ModuleRegistryHead(), kModuleKindFileFormat);
         node != nullptr; node = NextModuleOfKind(node, kModuleKindFileFormat)) {
      auto* module = static_cast<ModuleTable*>(node->module);
      if (module == nullptr) continue;
      const char* list = firstList ? module->GetExtensions() : module->GetMoreExtensions();
      if (list != nullptr && ExtensionListMatches(list, extension)) return module;
    }
  }
  for (ModuleTable* module : BuiltInModules()) {
    if (ExtensionListMatches(module->GetExtensions(), extension)) return module;
  }
  return nullptr;
}

}  // namespace velmora::host
