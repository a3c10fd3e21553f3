// The two small state files in the installation folder, read once at start and never
// written: "dirs data.stg" (three remembered folders) and "thumbs.stg" (the stored
// style selection). Integers are little-endian; a missing file keeps the defaults.
// Also the desktop program's recent pictures, kept in the configuration folder.
#pragma once

#include <string>
#include <vector>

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

// The most pictures "Open Recent" lists.
inline constexpr size_t kRecentFileCount = 10;

// "Velmora Recent.txt" beside the registry stand-in file (and the kept job).
std::string RecentFilesPath();

// The recent pictures, newest first, one path a line; paths that no longer name a file
// are left out, and so are repeats and those past the tenth. A missing file gives none.
std::vector<std::string> ReadRecentFiles(const std::string& path);

// `list` with `opened` put first (moved there when already listed), at most ten long.
std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& opened);

// Writes the list whole or not at all (a temporary file renamed over `path`, its folder
// made when missing); false when it could not be written.
bool WriteRecentFiles(const std::string& path, const std::vector<std::string>& list);

}  // namespace velmora::app
