/*
 * Builds the watermark's services from the host: its raster services, an image reader that returns
 * only the picture and drops the error code, and a Data folder inside the install folder.
 */
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/watermark/watermark_services.h"

namespace velmora::imaging::watermark {

WatermarkServices HostWatermarkServices(const std::string& installFolder) {
  WatermarkServices services;
  services.raster = host::Raster();
  services.readImage = [](const std::string& path) -> DibImage* {
    int32_t err = 0;
    return host::ReadImage(path, nullptr, &err);
  };
  services.dataFolder = installFolder + "/Data";
  return services;
}

}  // namespace velmora::imaging::watermark
