// Small test videos made with the ffmpeg program in a folder of this process's own,
// and the frames ffmpeg itself decodes from them, to compare the reader against.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velmora::video::test {

// Every frame of this source differs clearly from its neighbours (the hue turns 15
// degrees a frame), so a frame off by one does not pass for the right one.
inline constexpr char kSource[] = "testsrc2=size=160x120:rate=25,hue=h=n*15";
inline constexpr int kWidth = 160;
inline constexpr int kHeight = 120;

inline const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("velmora-video-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

inline void RemoveFolder() { std::filesystem::remove_all(Folder()); }

inline bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// `ffmpeg -f lavfi -i SOURCE OPTIONS NAME`; the path made, or "" when ffmpeg failed.
inline std::string MakeVideo(const std::string& name, const std::string& options,
                             const std::string& source = kSource) {
  const std::string path = (Folder() / name).string();
  const bool made = Run("ffmpeg -nostdin -v error -y -f lavfi -i '" + source + "' " + options +
                        " '" + path + "'");
  return made ? path : "";
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const void* data, size_t size) {
  std::ofstream(path, std::ios::binary)
      .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Every frame as ffmpeg decodes it, in decoding order: top-down B,G,R,A rows each.
inline std::vector<std::vector<uint8_t>> ReferenceFrames(const std::string& path) {
  const std::string out = (Folder() / "reference.bgra").string();
  std::vector<std::vector<uint8_t>> frames;
  if (!Run("ffmpeg -nostdin -v error -y -i '" + path + "' -vsync passthrough -f rawvideo " +
           "-pix_fmt bgra '" + out + "'")) {
    return frames;
  }
  const std::vector<uint8_t> bytes = ReadBytes(out);
  std::filesystem::remove(out);
  const size_t frameBytes = size_t{kWidth} * kHeight * 4;
  for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + frameBytes));
  }
  return frames;
}

// Mean absolute difference of the B, G and R bytes of two top-down B,G,R,A pictures of
// the same size; a large number when the sizes differ.
inline double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  uint64_t sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i % 4 != 3) sum += static_cast<uint64_t>(std::abs(int{a[i]} - int{b[i]}));
  }
  return static_cast<double>(sum) / static_cast<double>(a.size() / 4 * 3);
}

// A 24-bit BMP as top-down B,G,R,A rows; empty when it is not one.
inline std::vector<uint8_t> ReadBmp(const std::string& path, int& width, int& height) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return {};
  auto field = [&](size_t at) {
    int32_t value;
    std::memcpy(&value, &bytes[at], 4);
    return value;
  };
  const int32_t offset = field(10);
  width = field(18);
  height = field(22);
  if (bytes[28] != 24 || width <= 0 || height <= 0) return {};
  const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t{3};
  if (bytes.size() < size_t(offset) + rowBytes * size_t(height)) return {};
  std::vector<uint8_t> rows(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &bytes[size_t(offset) + rowBytes * size_t(height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      uint8_t* out = &rows[(size_t(y) * width + x) * 4];
      out[0] = row[3 * x];
      out[1] = row[3 * x + 1];
      out[2] = row[3 * x + 2];
      out[3] = 255;
    }
  }
  return rows;
}

}  // namespace velmora::video::test
