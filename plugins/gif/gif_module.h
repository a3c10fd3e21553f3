// The GIF file-format module (kind 1): reads the first image of a GIF file and writes
// pictures as GIF89a. Failure reasons are printed on standard output, without a line
// end; the module never shows a window.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/abi/raster_services.h"
#include "plugins/common/module_defaults.h"

namespace velmora::formats::gif {

class GifModule final : public plugin::ModuleDefaults {
 public:
  // Pictures are made and freed through `raster`; without it only reads into a
  // caller's target succeed.
  explicit GifModule(RasterServices* raster = nullptr) : raster_(raster) {}

  void AttachRasterServices(RasterServices* raster) { raster_.store(raster); }
  int32_t colourCount() const { return colourCount_.load(); }

  const char* GetExtensions() override { return ".gif"; }
  const char* GetDescription() override { return "GIF (Graphic Interchange Format)"; }
  int32_t GetImageInfo(const char* path, ImageInfo* info) override;
  Image24* ReadImage24(const char* path, Image24* target, int32_t* err, int32_t rgbOrder) override;
  DibImage* ReadImage32(const char* path, DibImage* target, int32_t* err,
                        int32_t rgbOrder) override;
  int32_t CanRead24() override { return 1; }
  int32_t CanRead32() override { return 1; }
  int32_t WriteImage24(const char* path, const Image24* image) override;
  int32_t WriteImage32(const char* path, const DibImage* image) override;
  int32_t CanWrite24() override { return 1; }
  int32_t CanWrite32() override { return 1; }
  // The record is one int32: the number of palette colours for later writes.
  int32_t SetWriteSettings(const void* record) override;

 private:
  std::atomic<RasterServices*> raster_;
  std::atomic<int32_t> colourCount_{256};
};

}  // namespace velmora::formats::gif
