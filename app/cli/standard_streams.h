// "-" as a file on the command line: standard input is saved into a scratch file named
// after what its content is, so that the reader modules (which take paths) can read
// it; a picture for standard output is written into a scratch file in the format
// --format names and then copied out.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "imaging/styles/scratch_folder.h"

namespace velmora::cli {

// Why `path` (not "-") cannot be read as a picture: a FIFO, device or socket would block
// the readers or never end; they are read through standard input instead. Empty when
// it is a regular file, a folder or missing (those have their own reasons).
std::string RefuseSpecialInput(const std::string& path);

// The most standard input may hold; more is refused rather than saved without end.
inline constexpr size_t kMaxStandardInputBytes = size_t{1} << 30;

class InputFile {
 public:
  // `argument` is the file named on the command line. False with `error` set when
  // standard input cannot be saved, holds too much or its format cannot be told, or
  // when a named file is a FIFO, device or socket.
  bool Open(const std::string& argument, std::string& error);
  // What the host reads.
  const std::string& path() const { return path_; }
  bool isStandardInput() const { return folder_ != nullptr; }

 private:
  std::unique_ptr<imaging::ScopedScratchFolder> folder_;
  std::string path_;
};

class OutputFile {
 public:
  // `format` is --format's value or empty. For "-" it is required; for a file it must
  // agree with the file's extension.
  bool Open(const std::string& argument, const std::string& format, std::string& error);
  // Where the writer writes.
  const std::string& path() const { return path_; }
  bool isStandardOutput() const { return folder_ != nullptr; }
  // For standard output: copies the written file out. False when that fails.
  bool Finish();

 private:
  std::unique_ptr<imaging::ScopedScratchFolder> folder_;
  std::string path_;
};

}  // namespace velmora::cli
