/*
 * Helpers shared by the MPEG tests: fixture and temporary paths, whole-file reads and writes,
 * reference frames from running ffmpeg through a pipe, our own decoder's luma, and a PSNR measure
 * between two sample vectors. Tests pair the peer's frames with ours by index, then compare them
 * with PsnrDb or by equality.
 */
#include "tests/mpeg/mpeg_test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numeric>

#include "plugins/mpeg/video_decoder.h"

namespace velmora::formats::mpeg::test {

std::string Fixture(const std::string& name) {
  return std::string(VELMORA_SOURCE_DIR) + "/tests/mpeg/fixtures/" + name;
}

std::vector<std::vector<uint8_t>> ReferenceFrames(const std::string& path,
                                                  const std::string& arguments,
                                                  size_t frameBytes) {
  // Every frame the peer decodes, unduplicated, as raw samples.
  const std::string command = "ffmpeg -nostdin -v error -i '" + path +
                              "' -vsync passthrough " + arguments + " -f rawvideo - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run ffmpeg";
    return {};
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + n);
  // pclose gives the command's wait status, so a non-zero exit from ffmpeg counts as failure even
  // when some bytes were read.
  const int status = pclose(pipe);
  if (status != 0 || bytes.empty()) {
    ADD_FAILURE() << "ffmpeg failed on " << path << " (status " << status
                  << "); the reference decoder must be installed";
    return {};
  }
  std::vector<std::vector<uint8_t>> frames;
  // Only whole frames are kept: with frameBytes 100 and 250 bytes read, two frames come out and
  // the last 50 bytes are dropped.
  for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    frames.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(at),
                        bytes.begin() + static_cast<ptrdiff_t>(at + frameBytes));
  }
  return frames;
}

std::vector<std::vector<uint8_t>> ReferenceLuma(const std::string& path, int width, int height) {
  return ReferenceFrames(path, "-vf extractplanes=y -pix_fmt gray",
                         static_cast<size_t>(width) * height);
}

DecodedFrames DecodeAll(const std::string& path) {
  VideoDecoder decoder;
  DecodedFrames result;
  if (decoder.Open(path, kMaxImagePixels) != Status::kOk) {
    ADD_FAILURE() << "cannot open " << path;
    return result;
  }
  const int width = decoder.sequence().width;
  const int height = decoder.sequence().height;
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> frames;
  while (decoder.DecodeNextFrame() == Status::kOk) {
    const PlaneView y = decoder.current()->Plane(0);
    std::vector<uint8_t> luma;
    for (int j = 0; j < height; ++j) {
      luma.insert(luma.end(), y.data + static_cast<ptrdiff_t>(j) * y.stride,
                  y.data + static_cast<ptrdiff_t>(j) * y.stride + width);
    }
    frames.emplace_back(decoder.lastNumber(), std::move(luma));
  }
  // The decoder delivers frames in its own order; sorting by frame number puts them in display
  // order, and stable_sort keeps delivery order among equal numbers.
  std::stable_sort(frames.begin(), frames.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [number, luma] : frames) {
    result.numbers.push_back(number);
    result.luma.push_back(std::move(luma));
  }
  return result;
}

double PsnrDb(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Mismatched sizes or empty inputs give 0 dB, so any threshold check fails.
  if (a.size() != b.size() || a.empty()) return 0.0;
  double squares = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    squares += d * d;
  }
  // Identical inputs give 99 dB rather than dividing by zero.
  if (squares == 0.0) return 99.0;
  // For example, 100 samples with one off by 1: 10 * log10(65025 * 100 / 1) is about 68.1 dB.
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

// Ten leading words (40 bytes) stay zero for the header the reader fills in, followed by one
// zeroed word per pixel; pixels() skips those ten.
OwnedPicture::OwnedPicture(int width, int height)
    : words_(10 + static_cast<size_t>(width) * height, 0) {}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file leaves the stream failed, so the vector comes back empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string TempPath(const std::string& name) {
  const char* base = std::getenv("TMPDIR");
  // The process id keeps test processes running at the same time from sharing files.
  return std::string(base != nullptr ? base : "/tmp") + "/velmora_mpeg_" +
         std::to_string(getpid()) + "_" + name;
}

}  // namespace velmora::formats::mpeg::test
