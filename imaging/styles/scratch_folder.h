// Private temporary folders of the process (made with mkdtemp under $TMPDIR). Scratch
// files never go into the installation folder, which may be read-only. Every folder
// made here is removed with its files at exit and when the process is ended by SIGINT
// or SIGTERM, so an interrupted run leaves nothing behind.
#pragma once

#include <string>

namespace velmora::imaging {

// The process's lasting scratch folder, made on first use (the format preview writes
// its file there). Its path, or an empty string when it could not be made.
const std::string& ProcessScratchFolder();

// A scratch folder for one short task, removed with its files when this goes out of
// scope (or by the signal handlers if the process is ended meanwhile).
class ScopedScratchFolder {
 public:
  ScopedScratchFolder();
  ~ScopedScratchFolder();
  ScopedScratchFolder(const ScopedScratchFolder&) = delete;
  ScopedScratchFolder& operator=(const ScopedScratchFolder&) = delete;

  // Empty when the folder could not be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int slot_ = -1;
};

}  // namespace velmora::imaging
