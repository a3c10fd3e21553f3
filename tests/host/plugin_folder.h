// A temporary folder laid out with copies of the test-only libraries.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmora::testing {

class PluginFolder {
 public:
  PluginFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-plugins-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~PluginFolder() { std::filesystem::remove_all(path_); }

  // Copies fake-libraries/<fake>.so to <folder>/<name>; a copy is a distinct library
  // to the dynamic loader, so its probes start fresh.
  std::string Add(const std::string& fake, const std::string& name) {
    const auto target = path_ / name;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(std::filesystem::path(FAKE_LIBRARY_DIR) / (fake + ".so"), target);
    return target.string();
  }
  std::string AddText(const std::string& name, const std::string& text) {
    const auto target = path_ / name;
    FILE* file = std::fopen(target.c_str(), "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    return target.string();
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// A probe exported by a loaded test library, or null when the library is not loaded.
template <typename T>
T Probe(const std::string& libraryPath, const char* name) {
  void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  void* symbol = dlsym(handle, name);
  dlclose(handle);
  return reinterpret_cast<T>(symbol);
}

inline bool IsLoaded(const std::string& libraryPath) {
  void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

}  // namespace velmora::testing
