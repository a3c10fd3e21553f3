// Loading plug-in libraries: folder scans, one library at a time, registering the
// library and each of its modules in the order they are met.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

#include "host/message_box.h"
#include "host/plugin_host.h"

namespace velmora::host {
namespace {

bool EndsWithExtension(const std::string& name, const std::string& extension) {
  if (name.size() <= extension.size() + 1) return false;
  const size_t dot = name.size() - extension.size() - 1;
  if (name[dot] != '.') return false;
  return std::equal(extension.begin(), extension.end(), name.begin() + dot + 1, [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

// Puts the library's folder first on PATH and makes it the current directory for the
// duration of one load, and puts both back afterwards whatever happened.
class LoadEnvironment {
 public:
  explicit LoadEnvironment(const std::string& folder) {
    if (const char* path = std::getenv("PATH"); path != nullptr) oldPath_ = path;
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) != nullptr) oldDirectory_ = buffer;
    const std::string newPath = oldPath_ ? folder + ":" + *oldPath_ : folder;
    setenv("PATH", newPath.c_str(), 1);
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
      // The load goes on by full path; only the search order for helpers changes.
    }
  }
  ~LoadEnvironment() {
    if (oldDirectory_ && chdir(oldDirectory_->c_str()) != 0) {
      // The old directory vanished during the load; nothing sensible to go back to.
    }
    if (oldPath_) {
      setenv("PATH", oldPath_->c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }
  LoadEnvironment(const LoadEnvironment&) = delete;
  LoadEnvironment& operator=(const LoadEnvironment&) = delete;

 private:
  std::optional<std::string> oldPath_;
  std::optional<std::string> oldDirectory_;
};

template <typename Node>
void Append(Node* head, Node* node) {
  Node* last = head;
  while (last->next != nullptr) last = last->next;
  last->next = node;
}

}  // namespace

void ScanFolder(const std::string& folder, const std::string& extension) {
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name.empty() || name.front() == '.') continue;
    if (EndsWithExtension(name, extension)) names.push_back(name);
  }
  closedir(directory);
  // Directory order is arbitrary on Linux; name order makes loading repeatable.
  std::sort(names.begin(), names.end());
  for (const auto& name : names) LoadPluginLibrary(folder + "/" + name);
}

LibraryNode* LoadPluginLibrary(const std::string& fullPath) {
  SetUpHost();
  const auto slash = fullPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : fullPath.substr(0, slash);

  void* handle = nullptr;
  {
    LoadEnvironment environment(folder);
    handle = dlopen(fullPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (handle == nullptr) {
    ShowMessageBox("Dll Not Loaded!", fullPath, MessageIcon::kNone);
    return nullptr;
  }

  void* handleByPath = dlopen(fullPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handleByPath != nullptr) dlclose(handleByPath);  // drop the extra reference only
  auto entryPoint = reinterpret_cast<LibEntryPointFn>(dlsym(handle, kLibEntryPointName));
  if (entryPoint == nullptr) return nullptr;  // left loaded, not registered

  LibraryTable* table = entryPoint();
  if (table == nullptr || table->GetInterfaceVersion() != kInterfaceVersion) return nullptr;

  auto* node = new LibraryNode{handle, handleByPath, table, nullptr};
  Append(LibraryRegistryHead(), node);
  table->Initialize(GetHostObject(), node);

  for (int32_t index = 0; index < table->GetModuleCount(); ++index) {
    Append(ModuleRegistryHead(),
           new ModuleNode{node, table->GetModuleKind(index), table->GetModule(index), nullptr});
  }
  return node;
}

}  // namespace velmora::host
