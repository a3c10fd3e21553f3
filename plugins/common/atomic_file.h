// Writes a file so that readers never see half of it: the bytes go to a temporary
// file in the same folder, which is renamed over the destination only once it is
// complete (and, when it replaces a file, on the disk). A failed write removes the temporary file and leaves any
// existing destination untouched.
//
// A destination that is a symbolic link is written through: the link's final target
// is replaced and the link stays. A destination that exists but is no regular file (a
// device, FIFO or socket) is refused rather than replaced by a plain file. Replacing
// an existing file keeps its permissions and, where allowed, its owner and group.
// The temporary file is removed when SIGINT or SIGTERM ends the process mid-write.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace velmora::plugin {

class AtomicFile {
 public:
  explicit AtomicFile(std::string destination);
  ~AtomicFile();  // discards the temporary file unless Commit succeeded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False when the temporary file could not be created or the destination is refused.
  bool IsOpen() const { return file_ != nullptr; }
  // The stream to write to (for libraries that want a FILE*); null when not open.
  std::FILE* stream() const { return file_; }
  bool Write(const void* data, size_t size);
  // Flushes, closes and renames into place. False (and nothing changed) on any error,
  // including an earlier failed Write.
  bool Commit();

 private:
  std::string destination_;  // after following symbolic links
  std::string temporary_;
  std::FILE* file_ = nullptr;
  int cleanupSlot_ = -1;
  bool failed_ = false;
  bool committed_ = false;
  bool replaces_ = false;  // the destination existed when the write began
};

// The file a write to `path` replaces: `path` with every symbolic link along its last
// component followed (the final target need not exist yet). Nothing when the links
// loop or cannot be read.
std::optional<std::string> FollowLinks(const std::string& path);

// True when writing to `path` would replace something that is no regular file.
bool IsSpecialDestination(const std::string& path);

}  // namespace velmora::plugin
