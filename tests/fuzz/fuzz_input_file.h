// The input of a fuzz run as a file, for readers that open files by name: written to
// a name of this process's own (with the extension the reader expects) and removed
// when the run ends.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velmora::fuzzing {

class FuzzInputFile {
 public:
  FuzzInputFile(const char* reader, const char* extension, const uint8_t* data, size_t size)
      : path_("/tmp/velmora_fuzz_" + std::string(reader) + "_" + std::to_string(getpid()) + "." +
              extension) {
    FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr) return;
    written_ = std::fwrite(data, 1, size, file) == size;
    written_ = std::fclose(file) == 0 && written_;
  }
  ~FuzzInputFile() { std::remove(path_.c_str()); }
  FuzzInputFile(const FuzzInputFile&) = delete;
  FuzzInputFile& operator=(const FuzzInputFile&) = delete;

  bool written() const { return written_; }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
  bool written_ = false;
};

}  // namespace velmora::fuzzing
