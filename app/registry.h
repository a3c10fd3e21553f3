// The registry key of the program, kept as small text files of Name=Value lines. The
// per-user key is $XDG_CONFIG_HOME/Kestrune/Velmora Pro.reg (~/.config when
// XDG_CONFIG_HOME is unset); the machine-wide key is Kestrune/Velmora-Pro.reg under the
// folders of $XDG_CONFIG_DIRS (/etc/xdg when unset), which a package installed for every user
// provides. A value of the per-user key wins over the machine-wide one. When
// $VELMORA_REGISTRY is set it names the only key read and written. A missing file is a
// missing key.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::app {

// The per-user key's file, the one that is written.
std::string RegistryFilePath();

// The machine-wide keys' files, the most important first (none with $VELMORA_REGISTRY).
std::vector<std::string> SystemRegistryFilePaths();

// The values of the keys, per-user over machine-wide, or nothing when no file can be read.
std::optional<std::map<std::string, std::string>> ReadRegistryKey();

// One value, or nothing when the key or the value is missing.
std::optional<std::string> ReadRegistryValue(const std::string& name);

// Sets the given values in the per-user key, keeping its others, creating folders as needed. The file is
// replaced whole, so a failed write leaves the old one. Returns false with a reason.
bool WriteRegistryValues(const std::map<std::string, std::string>& values, std::string* error);

}  // namespace velmora::app
