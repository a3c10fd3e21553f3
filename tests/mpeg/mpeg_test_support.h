// Shared by the MPEG tests: fixture paths, the peer decoder's reference frames, and
// pictures the tests own (the reader fills a given target without the raster services).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"

namespace velmora::formats::mpeg::test {

std::string Fixture(const std::string& name);

// Every frame ffmpeg decodes from path, in its output order, as raw samples of
// frameBytes each, in the form the ffmpeg arguments ask for (filters, pixel format).
// Fails the calling test (and returns nothing) when ffmpeg cannot be run.
std::vector<std::vector<uint8_t>> ReferenceFrames(const std::string& path,
                                                  const std::string& arguments, size_t frameBytes);
// The luma of every frame.
std::vector<std::vector<uint8_t>> ReferenceLuma(const std::string& path, int width, int height);

// Luma of every frame our decoder reconstructs, in frame-number order, with the numbers.
struct DecodedFrames {
  std::vector<int64_t> numbers;
  std::vector<std::vector<uint8_t>> luma;
};
DecodedFrames DecodeAll(const std::string& path);

double PsnrDb(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// A 32-bit picture block owned by the test.
class OwnedPicture {
 public:
  OwnedPicture(int width, int height);
  DibImage* get() { return reinterpret_cast<DibImage*>(words_.data()); }
  std::vector<uint32_t> pixels() const { return {words_.begin() + 10, words_.end()}; }

 private:
  std::vector<uint32_t> words_;
};

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string TempPath(const std::string& name);

}  // namespace velmora::formats::mpeg::test
