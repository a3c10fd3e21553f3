// A 6000 x 4000 JPEG of the sample landscape for benchmarks of whole jobs, made once
// into the temporary folder, with the program started against the staged folder of
// the build (raster services, JPEG library, styles).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"

namespace velmora::bench {

inline const std::filesystem::path kFolder =
    std::filesystem::temp_directory_path() / "velmora-bench";

// Starts the program against the staged folder; the large JPEG, or "" without one.
inline std::string Prepare() {
  static const std::string jpeg = [] {
    std::filesystem::create_directories(kFolder);
    const std::string registry = (kFolder / "key.reg").string();
    std::ofstream(registry) << "InstallPath=" VELMORA_STAGE_DIR "\n";
    setenv("VELMORA_REGISTRY", registry.c_str(), 1);
    velmora::app::StartUp();
    if (velmora::host::Raster() == nullptr) return std::string();
    const std::string png = (kFolder / "landscape-6000x4000.png").string();
    const std::string path = (kFolder / "landscape-6000x4000.jpg").string();
    if (!std::filesystem::exists(path)) {
      const std::string command = "'" VELMORA_MAKE_SAMPLE "' '" + png + "' 6000 4000";
      if (std::system(command.c_str()) != 0) return std::string();
      int32_t err = 0;
      velmora::DibImage* picture = velmora::host::ReadImage(png, nullptr, &err);
      if (picture == nullptr) return std::string();
      velmora::host::SetJpegQuality(90);
      const bool written = velmora::host::WriteImage(path, picture) == 0;
      velmora::host::Raster()->FreeImage32(picture);
      std::filesystem::remove(png);
      if (!written) return std::string();
    }
    return path;
  }();
  return jpeg;
}

}  // namespace velmora::bench
