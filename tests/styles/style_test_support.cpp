/*
 * Builds the fixtures the style tests share. StagedRaster sets up the host once and hands out the
 * raster services that MakePicture needs to create images. MakePicture and PixelAt both map
 * top-down (x, y) onto a pixel buffer whose first row is the bottom one. PngBytes and WriteBytes
 * turn a pixel function into a file, and MakeTempFolder makes unique folders and records them for
 * removal when the program exits.
 */
#include "tests/styles/style_test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "host/plugin_host.h"
#include "tools/styles/png_encoder.h"

namespace velmora::styles_test {

RasterServices* StagedRaster() {
  // A function-local static is initialised once, even when several threads call at the same time.
  // Every later call returns the same pointer, and that pointer can be null, which the tests
  // check.
  static RasterServices* raster = [] {
    host::SetUpHost();
    host::ScanFolder(VELMORA_STAGE_DIR, "dmg");
    host::ScanFolder(std::string(VELMORA_STAGE_DIR) + "/System", "pio");
    return host::Raster();
  }();
  return raster;
}

imaging::DibImagePtr MakePicture(int width, int height, const PixelFunction& f) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(height - 1 - y) * width + x] = f(x, y);
  }
  return imaging::DibImagePtr(StagedRaster()->CreateImage32(width, height, pixels.data()));
}

uint32_t PixelAt(const DibImage* image, int x, int y) {
  // Uses the same bottom-up mapping as MakePicture, and x and y must lie inside the image.
  return Pixels(image)[static_cast<size_t>(Height(image) - 1 - y) * Width(image) + x];
}

bool AllOpaque(const DibImage* image) {
  const uint32_t* p = Pixels(image);
  // The 64-bit product keeps width × height from overflowing int on large images.
  for (int64_t i = 0; i < int64_t{Width(image)} * Height(image); ++i) {
    if (Alpha(p[i]) != 255) return false;
  }
  return true;
}

std::vector<uint8_t> PngBytes(int width, int height, const PixelFunction& f) {
  std::vector<uint8_t> rgba;
  // Unlike MakePicture, rows go out top-down, with each pixel split into R, G, B, A bytes.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = f(x, y);
      rgba.insert(rgba.end(),
                  {uint8_t(Red(p)), uint8_t(Green(p)), uint8_t(Blue(p)), uint8_t(Alpha(p))});
    }
  }
  std::vector<uint8_t> png;
  // EXPECT rather than ASSERT, so a failed encode is recorded and the function still returns
  // whatever png holds.
  EXPECT_TRUE(tools::EncodePng(rgba, width, height, 4, png));
  return png;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // An ASSERT in a void helper returns only from this helper, and the calling test carries on.
  ASSERT_TRUE(out.good()) << path;
}

namespace {

std::vector<std::string>& MadeFolders() {
  static std::vector<std::string> folders;
  return folders;
}

void RemoveMadeFolders() {
  std::error_code ignored;
  // The error_code overload makes removal failures get ignored instead of thrown during exit.
  for (const std::string& folder : MadeFolders()) std::filesystem::remove_all(folder, ignored);
}

}  // namespace

std::string MakeTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer that data()
  // gives.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-styles-test-XXXXXX";
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  static std::once_flag once;
  // call_once registers the exit handler a single time, however many folders are made.
  std::call_once(once, [] {
    MadeFolders();  // built before the exit handler is registered, so it outlives it
    std::atexit(RemoveMadeFolders);
  });
  MadeFolders().push_back(pattern);
  return pattern;
}

}  // namespace velmora::styles_test
