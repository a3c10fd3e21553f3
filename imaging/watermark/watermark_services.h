// What the watermark steps need from the rest of the program: the raster services that
// make and free every picture, the whole-image read by file extension, and the folder
// holding the shipped pictures (the text box's rounded ends). Injected so that the steps
// can run against any host, and tests can stand in for the file formats.
#pragma once

#include <functional>
#include <string>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"

namespace velmora::imaging::watermark {

struct WatermarkServices {
  RasterServices* raster = nullptr;
  // The whole picture at `path`, owned by the caller, or null.
  std::function<DibImage*(const std::string& path)> readImage;
  // The installation's "Data" folder, without a trailing '/'.
  std::string dataFolder;
};

// The program's services: the host's raster services and file services, and the Data
// folder of `installFolder`.
WatermarkServices HostWatermarkServices(const std::string& installFolder);

// Frees a picture made through `raster` when it goes out of scope.
class OwnedImage {
 public:
  OwnedImage(RasterServices* raster, DibImage* image) : raster_(raster), image_(image) {}
  ~OwnedImage() { Reset(); }
  OwnedImage(const OwnedImage&) = delete;
  OwnedImage& operator=(const OwnedImage&) = delete;

  DibImage* get() const { return image_; }
  explicit operator bool() const { return image_ != nullptr; }
  DibImage* Release() {
    DibImage* image = image_;
    image_ = nullptr;
    return image;
  }
  void Reset() {
    if (image_ != nullptr) raster_->FreeImage32(image_);
    image_ = nullptr;
  }

 private:
  RasterServices* raster_;
  DibImage* image_;
};

}  // namespace velmora::imaging::watermark
