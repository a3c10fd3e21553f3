// A private temporary folder of the process (made with mkdtemp under $TMPDIR on first
// use, removed at exit when empty). Scratch files never go into the installation
// folder, which may be read-only.
#pragma once

#include <string>

namespace velmora::imaging {

// The folder's path, or an empty string when it could not be made.
const std::string& ProcessScratchFolder();

}  // namespace velmora::imaging
