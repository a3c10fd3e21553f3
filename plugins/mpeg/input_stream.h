// The bytes of a video file, read at any logical position. A video-CD image (".dat")
// is a RIFF file of 2352-byte sectors of which only the 2324 data bytes belong to the
// stream; logical positions count those bytes only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::formats::mpeg {

class InputStream {
 public:
  InputStream() = default;
  ~InputStream() { Close(); }
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // Opens path; a video-CD image (by its extension) must begin with "RIFF".
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  int64_t size() const { return size_; }  // logical
  bool isVideoCd() const { return videoCd_; }

  // Copies up to count bytes from logical position; returns how many were read.
  size_t ReadAt(int64_t position, uint8_t* destination, size_t count) const;

  // Sector layout of video-CD images.
  static constexpr int64_t kSectorSize = 2352;
  static constexpr int64_t kSectorData = 2324;
  static constexpr int64_t kFirstDataOffset = 68;
  // The file position of a logical position inside a video-CD image.
  static int64_t VideoCdFilePosition(int64_t logical) {
    return kFirstDataOffset + kSectorSize * (logical / kSectorData) + logical % kSectorData;
  }

 private:
  size_t ReadFile(int64_t filePosition, uint8_t* destination, size_t count) const;

  int fd_ = -1;
  bool videoCd_ = false;
  int64_t size_ = 0;
};

// Whether a path names a video-CD image: its last four characters are ".dat" in any case.
bool IsVideoCdPath(const std::string& path);

}  // namespace velmora::formats::mpeg
