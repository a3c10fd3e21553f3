// The two small state files in the installation folder, read once at start and never
// written: "dirs data.stg" (three remembered folders) and "thumbs.stg" (the stored
// style selection). Integers are little-endian; a missing file keeps the defaults.
#pragma once

#include <string>

#include "imaging/styles/style_settings.h"

namespace velmora::app {

struct RememberedFolders {
  std::string browseFolder;  // last folder chosen in the folder browser
  std::string outputFolder;  // default output folder
  std::string pickFolder;    // last folder a picture was picked from (logo dialog)
};

// The longest string a record yields; longer records are cut to it.
inline constexpr size_t kMaxStateString = 259;

// Reads three length-prefixed string records. A record whose length runs past the end
// of the file ends the reading: it and the records after it stay empty. A missing or
// unreadable file leaves all three empty.
RememberedFolders ReadRememberedFolders(const std::string& path);

// Reads the five 32-bit values in file order into `selection`; values whose four bytes
// are not all in the file keep what `selection` held.
void ReadStyleSelection(const std::string& path, imaging::StyleSelection* selection);

// The process-wide remembered folders and their start-up reading from the
// installation folder.
RememberedFolders* GetRememberedFolders();
void LoadRememberedFolders(const std::string& installFolder);
void LoadStoredStyleSelection(const std::string& installFolder);

}  // namespace velmora::app
