/*
 * Reads a file into memory through a read-only POSIX descriptor, either whole or as a leading
 * prefix. Both reads accept only regular files, sized with fstat; a null path or a failed open
 * yields no result. The whole read refuses a file over kMaxFileBytes, a failed allocation, or a
 * file that delivers fewer bytes than fstat reported. The prefix read keeps whatever bytes
 * arrived.
 */
#include "plugins/formats/picture_codec/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace velmora::formats::picture_codec {
namespace {

// Owns a read-only descriptor of a regular file.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const char* path)
      : fd_(path == nullptr ? -1 : open(path, O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  std::optional<uint64_t> Size() const {
    struct stat status {};
    if (fd_ < 0 || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(status.st_size);
  }

  // Reads exactly `count` bytes unless the file ends or fails first.
  size_t ReadInto(uint8_t* buffer, size_t count) const {
    size_t done = 0;
    while (done < count) {
      const ssize_t got = read(fd_, buffer + done, count - done);
      // Interrupted reads are retried. An error or end of file stops the loop with the count read
      // so far.
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

 private:
  int fd_;
};

}  // namespace

std::optional<std::vector<uint8_t>> ReadFileBytes(const char* path) {
  ReadOnlyFile file(path);
  const auto size = file.Size();
  if (!size || *size > kMaxFileBytes) return std::nullopt;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(*size));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (file.ReadInto(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
  return bytes;
}

std::optional<FilePrefix> ReadFilePrefix(const char* path, size_t limit) {
  ReadOnlyFile file(path);
  const auto size = file.Size();
  if (!size) return std::nullopt;
  FilePrefix prefix;
  prefix.fileSize = *size;
  prefix.bytes.resize(static_cast<size_t>(std::min<uint64_t>(*size, limit)));
  // A short read shrinks the buffer, while fileSize still gives the size fstat reported.
  prefix.bytes.resize(file.ReadInto(prefix.bytes.data(), prefix.bytes.size()));
  return prefix;
}

}  // namespace velmora::formats::picture_codec
