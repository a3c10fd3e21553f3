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

// The local path a file manager's argument names: a path as it stands, or a file:// URI
// (with an empty or "localhost" host) percent-decoded. False with `error` for any other
// URI scheme, another host, or a malformed escape.
bool LocalPathFromArgument(const std::string& argument, std::string& path, std::string& error);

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
  // agree with the file's extension, or choose the format of a file named without one
  // (as file managers name a thumbnail's temporary file).
  bool Open(const std::string& argument, const std::string& format, std::string& error);
  // Where the writer writes.
  const std::string& path() const { return path_; }
  bool isStandardOutput() const { return folder_ != nullptr && target_.empty(); }
  // For standard output or a file named without an extension: copies the written file
  // out (to a file as a whole, replacing it only once complete). False when that fails.
  bool Finish();
  // Where Finish copies to, for its error message.
  std::string finalName() const { return target_.empty() ? "standard output" : target_; }

 private:
  std::unique_ptr<imaging::ScopedScratchFolder> folder_;
  std::string path_;
  std::string target_;  // the file named without an extension
};

}  // namespace velmora::cli
