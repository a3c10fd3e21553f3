/*
 * Serves reads of a file by logical position. Open decides from the extension whether the file is
 * a video-CD image; for one it checks the "RIFF" magic and works out the logical size from the
 * sector layout, otherwise the logical size is the file size. ReadAt cuts each read to the logical
 * size and, for images, splits it at the end of each sector's data, mapping every piece through
 * VideoCdFilePosition. ReadFile repeats pread until the count is met or pread returns zero or an
 * error. Close resets the descriptor, size and video-CD flag together.
 */
#include "plugins/mpeg/input_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace velmora::formats::mpeg {

bool IsVideoCdPath(const std::string& path) {
  if (path.size() < 4) return false;
  const std::string tail = path.substr(path.size() - 4);
  return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'd' &&
         std::tolower(static_cast<unsigned char>(tail[2])) == 'a' &&
         std::tolower(static_cast<unsigned char>(tail[3])) == 't';
}

bool InputStream::Open(const std::string& path) {
  // Closing first lets a second Open release the old descriptor and start from clean state.
  Close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat info;
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    Close();
    return false;
  }
  const int64_t fileSize = info.st_size;
  videoCd_ = IsVideoCdPath(path);
  if (!videoCd_) {
    size_ = fileSize;
    return true;
  }
  uint8_t magic[4] = {};
  // This reads raw file bytes, so it works before size_ is set.
  if (ReadFile(0, magic, 4) != 4 || std::memcmp(magic, "RIFF", 4) != 0) {
    Close();
    return false;
  }
  // Example: a file of 68 + 2352 + 100 bytes gives afterHeader 2452, so one full sector (2324
  // bytes) plus min(100, 2324) = 100, a logical size of 2424.
  const int64_t afterHeader = std::max<int64_t>(0, fileSize - kFirstDataOffset);
  size_ =
      afterHeader / kSectorSize * kSectorData + std::min(afterHeader % kSectorSize, kSectorData);
  return true;
}

void InputStream::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  videoCd_ = false;
}

size_t InputStream::ReadFile(int64_t filePosition, uint8_t* destination, size_t count) const {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, destination + done, count - done,
                              static_cast<off_t>(filePosition + static_cast<int64_t>(done)));
    // End of file or an error ends the loop, and the short count is returned.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t InputStream::ReadAt(int64_t position, uint8_t* destination, size_t count) const {
  if (fd_ < 0 || position < 0 || position >= size_) return 0;
  // Reads are cut at the logical end, so any count past it shrinks instead of failing.
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size_ - position));
  if (!videoCd_) return ReadFile(position, destination, count);
  // Sector by sector: a read never runs into the bytes that follow a sector's data.
  size_t done = 0;
  while (done < count) {
    const int64_t logical = position + static_cast<int64_t>(done);
    // Example: logical 2320 with 10 bytes wanted reads min(4, 10) = 4 bytes here, and the next
    // piece starts at logical 2324, file position 68 + 2352.
    const size_t inSector = static_cast<size_t>(
        std::min<int64_t>(kSectorData - logical % kSectorData, static_cast<int64_t>(count - done)));
    const size_t n = ReadFile(VideoCdFilePosition(logical), destination + done, inSector);
    done += n;
    // A short piece stops the read, so no bytes from later sectors follow a gap.
    if (n < inSector) break;
  }
  return done;
}

}  // namespace velmora::formats::mpeg
