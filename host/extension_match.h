// How a file's extension is found and matched against a module's extension lists.
#pragma once

#include <string>
#include <string_view>

namespace velmora::host {

// The text after the last '.' of the path's last component; empty when a '/' comes
// first (so "/pics/a.b/photo" has none).
std::string ExtensionOf(std::string_view path);

// True when `extension` equals, ignoring letter case, one entry of the space-separated
// `list` (one leading '.' of each entry is ignored; runs of spaces are skipped).
bool ExtensionListMatches(std::string_view list, std::string_view extension);

}  // namespace velmora::host
