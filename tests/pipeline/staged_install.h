// Runs the program's start-up against the staged installation folder of the build, so
// that the raster services, the format libraries, the styles and the masks are the
// shipped ones.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/job_settings.h"
#include "app/source_crop.h"
#include "app/startup.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/styles/mask_render.h"
#include "imaging/styles/style_settings.h"

namespace velmora::testing {

class StagedInstall : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("velmora-pipeline-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    const std::string registry = (folder_ / "key.reg").string();
    std::ofstream(registry) << "InstallPath=" VELMORA_STAGE_DIR "\nMajor=1\nMinor=0\n";
    setenv("VELMORA_REGISTRY", registry.c_str(), 1);
    app::StartUp();
  }
  void TearDown() override {
    imaging::FreePreparedMask();
    std::filesystem::remove_all(folder_);
  }
  static std::filesystem::path Folder() { return folder_; }

 private:
  static inline std::filesystem::path folder_;
};

// The job as the main window has it after opening `path`: start-up defaults, target
// 320 x 240, the picture as the current and selected source.
inline app::ImageSource* OpenLikeTheMainWindow(const std::string& path) {
  app::ResetJobSettings();
  imaging::ResetStyleSettings();
  app::GetTargetSize()->width = app::kWindowTargetWidth;
  app::GetTargetSize()->height = app::kWindowTargetHeight;
  app::ImageSource* source = app::GetSourceList()->Add(path);
  source->selected = 1;
  app::RefreshPictureSize(*source);
  return source;
}

// Frees a picture made by the raster services in use.
struct Freer {
  void operator()(DibImage* image) const {
    if (image != nullptr) host::Raster()->FreeImage32(image);
  }
};
using Picture = std::unique_ptr<DibImage, Freer>;

// Top-down pixel access (rows are stored bottom-up).
inline uint32_t PixelAt(const DibImage* image, int32_t x, int32_t y) {
  return Pixels(image)[int64_t{Height(image) - 1 - y} * Width(image) + x];
}

// A picture of the given size whose four quarters are red, green, blue and white
// (top-left, top-right, bottom-left, bottom-right), written to `path`.
inline bool WriteQuarters(const std::string& path, int32_t width, int32_t height) {
  Picture picture(host::Raster()->CreateImage32(width, height, nullptr));
  if (!picture) return false;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const bool right = x >= width / 2, bottom = y >= height / 2;
      const uint32_t colour = bottom ? (right ? MakePixel(255, 255, 255) : MakePixel(0, 0, 255))
                                     : (right ? MakePixel(0, 255, 0) : MakePixel(255, 0, 0));
      Pixels(picture.get())[int64_t{height - 1 - y} * width + x] = colour;
    }
  }
  return host::WriteImage(path, picture.get()) == 0;
}

}  // namespace velmora::testing
