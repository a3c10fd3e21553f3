// Shared by the format library tests: fixture paths, reference decodings (PAM files made
// by a peer tool), pictures turned into comparable top-down RGBA, scratch folders.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"

namespace velmora::formats::fixtures {

std::string FixturePath(const std::string& relative);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Top-down rows of R, G, B, A bytes.
struct RgbaPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int32_t x, int32_t y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// A PAM file of 8-bit samples, grey or colour, with or without alpha.
std::optional<RgbaPicture> ReadPam(const std::string& path);
// A picture as it is seen (rows bottom-up in memory, blue first unless redFirst).
RgbaPicture FromDib(const DibImage* image, bool redFirst = false);
RgbaPicture FromImage24(const Image24* image, bool redFirst = false);

struct Difference {
  int max = 0;
  double mean = 0.0;
};
// Channel differences of two pictures of the same size (max 256 when the sizes differ).
Difference Compare(const RgbaPicture& a, const RgbaPicture& b);

RasterServices& Raster();

struct DibFree {
  void operator()(DibImage* image) const { Raster().FreeImage32(image); }
};
struct Image24Free {
  void operator()(Image24* image) const { Raster().FreeImage24(image); }
};
using DibPtr = std::unique_ptr<DibImage, DibFree>;
using Image24Ptr = std::unique_ptr<Image24, Image24Free>;

// A fresh empty folder for one test, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Entries() const;  // names of everything inside

 private:
  std::string path_;
};

}  // namespace velmora::formats::fixtures
