#include "imaging/styles/scratch_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace velmora::imaging {
namespace {

std::string MakeScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp && *tmp) ? tmp : "/tmp";
  pattern += "/velmora-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

std::string& FolderSlot() {
  static std::string folder;
  return folder;
}

void RemoveScratchFolder() {
  if (!FolderSlot().empty()) rmdir(FolderSlot().c_str());
}

}  // namespace

const std::string& ProcessScratchFolder() {
  static std::once_flag once;
  std::call_once(once, [] {
    FolderSlot() = MakeScratchFolder();
    if (!FolderSlot().empty()) std::atexit(RemoveScratchFolder);
  });
  return FolderSlot();
}

}  // namespace velmora::imaging
