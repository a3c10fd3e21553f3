// Writes a file so that readers never see half of it: the bytes go to a temporary
// file in the same folder, which is renamed over the destination only once it is
// complete and flushed. A failed write removes the temporary file and leaves any
// existing destination untouched.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace velmora::plugin {

class AtomicFile {
 public:
  explicit AtomicFile(std::string destination);
  ~AtomicFile();  // discards the temporary file unless Commit succeeded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False when the temporary file could not be created.
  bool IsOpen() const { return file_ != nullptr; }
  // The stream to write to (for libraries that want a FILE*); null when not open.
  std::FILE* stream() const { return file_; }
  bool Write(const void* data, size_t size);
  // Flushes, closes and renames into place. False (and nothing changed) on any error,
  // including an earlier failed Write.
  bool Commit();

 private:
  std::string destination_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool committed_ = false;
};

}  // namespace velmora::plugin
