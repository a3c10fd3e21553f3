#include "app/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "plugins/common/atomic_file.h"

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

// The key is a few lines; a registry path naming /dev/zero or a FIFO without a writer
// must not hang start-up, so at most this much is read, without waiting for a writer.
constexpr size_t kMaxRegistryBytes = 1 << 20;

std::optional<std::string> ReadBounded(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat facts {};
  if (fstat(fd, &facts) != 0 || S_ISDIR(facts.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string contents;
  {
    char buffer[4096];
    while (contents.size() < kMaxRegistryBytes) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      contents.append(buffer, static_cast<size_t>(got));
    }
  }
  close(fd);
  if (contents.size() > kMaxRegistryBytes) contents.resize(kMaxRegistryBytes);
  return contents;
}

std::optional<std::map<std::string, std::string>> ReadKeyFile(const std::string& path) {
  const auto contents = ReadBounded(path);
  if (!contents) return std::nullopt;
  std::istringstream in(*contents);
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

}  // namespace

std::string RegistryFilePath() {
  if (const char* file = std::getenv("VELMORA_REGISTRY"); file != nullptr && *file != '\0') {
    return file;
  }
  return ConfigHome() + "/Kestrune/Velmora Pro.reg";
}

std::vector<std::string> SystemRegistryFilePaths() {
  std::vector<std::string> files;
  if (const char* file = std::getenv("VELMORA_REGISTRY"); file != nullptr && *file != '\0') {
    return files;
  }
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  const std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/etc/xdg";
  // Relative entries are ignored, as the XDG rules ask. The machine-wide file's name has
  // no space: a package's files under /etc are conffiles, whose names cannot hold one.
  for (size_t start = 0; start <= list.size();) {
    size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    std::string folder = list.substr(start, colon - start);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!folder.empty() && folder.front() == '/') {
      files.push_back(folder + "/Kestrune/Velmora-Pro.reg");
    }
    start = colon + 1;
  }
  return files;
}

std::optional<std::map<std::string, std::string>> ReadRegistryKey() {
  // The least important key first, so that each later one replaces its values.
  std::vector<std::string> files = SystemRegistryFilePaths();
  std::reverse(files.begin(), files.end());
  files.push_back(RegistryFilePath());
  std::optional<std::map<std::string, std::string>> values;
  for (const std::string& file : files) {
    auto key = ReadKeyFile(file);
    if (!key) continue;
    if (!values) values.emplace();
    for (auto& [name, value] : *key) (*values)[name] = std::move(value);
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
  // Only the per-user key is rewritten: machine-wide values are not copied into it.
  auto merged = ReadKeyFile(RegistryFilePath()).value_or(std::map<std::string, std::string>{});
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
  // Replaced whole through a temporary file, written through a symbolic link to its
  // target; a device or FIFO named as the registry is refused, never replaced.
  if (plugin::IsSpecialDestination(path)) {
    if (error != nullptr) *error = "cannot replace " + path + ": not a regular file";
    return false;
  }
  const std::string contents = text.str();
  plugin::AtomicFile out(path);
  if (!out.IsOpen() || !out.Write(contents.data(), contents.size())) {
    if (error != nullptr) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!out.Commit()) {
    if (error != nullptr) *error = "cannot replace " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace velmora::app
