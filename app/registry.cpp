#include "app/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace velmora::app {
namespace {

std::string ConfigHome() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config";
}

// mkdir -p for the folders above `path`.
bool MakeParentFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

std::string RegistryFilePath() {
  if (const char* file = std::getenv("VELMORA_REGISTRY"); file != nullptr && *file != '\0') {
    return file;
  }
  return ConfigHome() + "/Kestrune/Velmora Pro.reg";
}

std::optional<std::map<std::string, std::string>> ReadRegistryKey() {
  std::ifstream in(RegistryFilePath());
  if (!in) return std::nullopt;
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

std::optional<std::string> ReadRegistryValue(const std::string& name) {
  const auto key = ReadRegistryKey();
  if (!key) return std::nullopt;
  const auto found = key->find(name);
  if (found == key->end()) return std::nullopt;
  return found->second;
}

bool WriteRegistryValues(const std::map<std::string, std::string>& values, std::string* error) {
  auto merged = ReadRegistryKey().value_or(std::map<std::string, std::string>{});
  for (const auto& [name, value] : values) {
    if (name.find_first_of("=\n\r") != std::string::npos ||
        value.find_first_of("\n\r") != std::string::npos) {
      if (error != nullptr) *error = "a registry name or value cannot hold '=' or a line break";
      return false;
    }
    merged[name] = value;
  }
  const std::string path = RegistryFilePath();
  if (!MakeParentFolders(path)) {
    if (error != nullptr)
      *error = "cannot create the folder of " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  for (const auto& [name, value] : merged) text << name << '=' << value << '\n';
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << text.str();
    out.flush();
    if (!out) {
      if (error != nullptr) *error = "cannot write " + temporary + ": " + std::strerror(errno);
      unlink(temporary.c_str());
      return false;
    }
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    if (error != nullptr) *error = "cannot replace " + path + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace velmora::app
