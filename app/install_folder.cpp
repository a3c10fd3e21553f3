#include "app/install_folder.h"

#include "app/fatal_exit.h"
#include "app/registry.h"

namespace velmora::app {

// Read on every call, never cached: every part that needs a path asks again.
// Values of any length are read whole (there is no fixed-size buffer here).
std::string GetInstallFolder() {
  const auto key = ReadRegistryKey();
  if (!key) EndProcessWithError("Error: Can't find installation path!");
  const auto found = key->find("InstallPath");
  std::string folder = found == key->end() ? std::string() : found->second;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) EndProcessWithError("Error: Can't find installation path!");
  return folder;
}

std::string GetPluginsFolder() {
  const std::string folder = GetInstallFolder();
  return folder.empty() ? std::string() : folder + "/System";
}

}  // namespace velmora::app
