// The per-user registry key of the program, kept as a small text file of Name=Value
// lines: $VELMORA_REGISTRY when set, else $XDG_CONFIG_HOME/Kestrune/Velmora Pro.reg
// (~/.config when XDG_CONFIG_HOME is unset). A missing file is a missing key.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace velmora::app {

std::string RegistryFilePath();

// The values of the key, or nothing when the file cannot be read.
std::optional<std::map<std::string, std::string>> ReadRegistryKey();

// One value, or nothing when the key or the value is missing.
std::optional<std::string> ReadRegistryValue(const std::string& name);

// Sets the given values, keeping the others, creating folders as needed. The file is
// replaced whole, so a failed write leaves the old one. Returns false with a reason.
bool WriteRegistryValues(const std::map<std::string, std::string>& values, std::string* error);

}  // namespace velmora::app
