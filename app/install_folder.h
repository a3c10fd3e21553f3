// Where the program is installed, read from the per-user registry stand-in on every
// call. A missing or empty value is fatal: the process ends (see fatal_error.h).
#pragma once

#include <string>

namespace velmora::app {

// The installation folder, without a trailing '/'. Never empty: ends the process instead.
std::string GetInstallFolder();

// The installation folder followed by "/System".
std::string GetPluginsFolder();

}  // namespace velmora::app
