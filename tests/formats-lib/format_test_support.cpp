/*
 * Test helpers for the format library. They locate fixture files, read and write whole files as
 * bytes, and decode reference PAM files into RgbaPicture. They also turn bottom-up DIB and 24-bit
 * images into the same top-down RGBA layout, so that Compare can measure per-byte differences
 * between any two decodings. ScratchFolder gives each test a private temporary folder that is
 * deleted when the object goes out of scope.
 */
#include "tests/formats-lib/format_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "plugins/rasterkit/rasterkit.h"

namespace velmora::formats::fixtures {

std::string FixturePath(const std::string& relative) {
  // VELMORA_SOURCE_DIR is a string macro from the build, so fixtures are found from the source
  // tree whatever the working directory.
  return std::string(VELMORA_SOURCE_DIR) + "/tests/formats-lib/fixtures/" + relative;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives an empty vector rather than an error, so callers test for
  // emptiness.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::optional<RgbaPicture> ReadPam(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  const size_t end = text.find("ENDHDR\n");
  // The file must start with the "P7\n" magic (rfind at position 0 is a prefix test) and contain
  // the ENDHDR line; anything else yields nullopt.
  if (text.rfind("P7\n", 0) != 0 || end == std::string::npos) return std::nullopt;
  // Only the text between the 3-byte magic and ENDHDR is parsed as header tokens.
  std::istringstream header(text.substr(3, end - 3));
  RgbaPicture picture;
  int depth = 0;
  int maxval = 0;
  std::string key;
  while (header >> key) {
    // An unknown key such as TUPLTYPE, or a '#' comment token, has the rest of its line swallowed
    // by getline, so its value is never read as a key.
    if (key == "WIDTH")
      header >> picture.width;
    else if (key == "HEIGHT")
      header >> picture.height;
    else if (key == "DEPTH")
      header >> depth;
    else if (key == "MAXVAL")
      header >> maxval;
    else
      std::getline(header, key);
  }
  const size_t count = size_t(picture.width) * picture.height;
  // Pixel data starts right after the 7 bytes of "ENDHDR\n".
  const size_t start = end + 7;
  const size_t sampleBytes = maxval == 65535 ? 2 : 1;
  if ((maxval != 255 && maxval != 65535) || depth < 1 || depth > 4 ||
      bytes.size() - start < count * depth * sampleBytes) {
    return std::nullopt;
  }
  // 16-bit samples become 8 bits rounded to the nearest.
  auto sample = [&](size_t i, int k) -> uint8_t {
    const uint8_t* s = &bytes[start + (i * depth + k) * sampleBytes];
    if (sampleBytes == 1) return s[0];
    // Samples are big-endian. The formula rounds v*255/65535 to nearest: v=128 gives
    // (32640+32895)>>16 = 0, v=129 gives 65790>>16 = 1, and v=65535 gives 255.
    const uint32_t v = uint32_t{s[0]} << 8 | s[1];
    return uint8_t((v * 255 + 32895) >> 16);
  };
  picture.rgba.resize(count * 4);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* d = &picture.rgba[i * 4];
    // Depth 1 is grey, 2 is grey plus alpha, 3 is RGB and 4 is RGBA; grey is copied into all three
    // colour channels, and alpha is 255 when none is stored.
    const bool grey = depth <= 2;
    d[0] = sample(i, 0);
    d[1] = grey ? d[0] : sample(i, 1);
    d[2] = grey ? d[0] : sample(i, 2);
    d[3] = depth == 2 ? sample(i, 1) : depth == 4 ? sample(i, 3) : 255;
  }
  return picture;
}

namespace {

RgbaPicture FromRows(const uint8_t* bits, int32_t width, int32_t height, int64_t stride,
                     int pixelBytes, bool redFirst) {
  RgbaPicture picture{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
  for (int32_t y = 0; y < height; ++y) {
    // The source is bottom-up, so output row 0 comes from the last stored row; the offset is
    // computed in 64 bits so large pictures do not overflow.
    const uint8_t* row = bits + (height - 1 - y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* s = row + int64_t{x} * pixelBytes;
      uint8_t* d = &picture.rgba[(size_t(y) * width + x) * 4];
      // Without redFirst the bytes are B, G, R and the red and blue channels are swapped here;
      // green is in the middle either way.
      d[0] = redFirst ? s[0] : s[2];
      d[1] = s[1];
      d[2] = redFirst ? s[2] : s[0];
      // Three-byte pixels have no alpha and are reported as fully opaque.
      d[3] = pixelBytes == 4 ? s[3] : 255;
    }
  }
  return picture;
}

}  // namespace

RgbaPicture FromDib(const DibImage* image, bool redFirst) {
  // DIB rows are taken as packed at 4 bytes per pixel, so the stride is 4*width.
  return FromRows(reinterpret_cast<const uint8_t*>(Pixels(image)), image->header.width,
                  image->header.height, int64_t{4} * image->header.width, 4, redFirst);
}

RgbaPicture FromImage24(const Image24* image, bool redFirst) {
  // The row pitch of a 24-bit image comes from Row24Bytes rather than 3*width.
  return FromRows(Bytes(image), image->header.width, image->header.height,
                  Row24Bytes(image->header.width), 3, redFirst);
}

Difference Compare(const RgbaPicture& a, const RgbaPicture& b) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
    // A max of 256 exceeds any real byte difference (at most 255), so a size mismatch fails every
    // tolerance a test can set.
    return Difference{256, 256.0};
  }
  Difference d;
  int64_t sum = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) {
    // Alpha bytes count like colour bytes, so the mean is over 4 values per pixel.
    const int diff = std::abs(int{a.rgba[i]} - int{b.rgba[i]});
    d.max = std::max(d.max, diff);
    sum += diff;
  }
  // Two empty pictures of equal size compare as identical, with a mean of 0.
  d.mean = a.rgba.empty() ? 0.0 : double(sum) / double(a.rgba.size());
  return d;
}

RasterServices& Raster() { return *velmora::rasterkit::Services(); }

ScratchFolder::ScratchFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "velmora-formats-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place. On failure path_ stays empty, which makes the destructor
  // skip removal.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing if deletion fails.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::Entries() const {
  std::vector<std::string> names;
  // Directory iteration order is unspecified, so callers should sort or search the names rather
  // than rely on their order.
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace velmora::formats::fixtures
