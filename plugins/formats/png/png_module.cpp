#include "plugins/formats/png/png_module.h"

#include <cstring>

#include "plugins/formats/common/picture_blocks.h"
#include "plugins/formats/png/png_decoder.h"
#include "plugins/formats/png/png_encoder.h"

namespace velmora::formats::png {

int32_t PngModule::GetImageInfo(const char* path, ImageInfo* info) {
  if (info == nullptr) return 1;
  PngDecoder decoder;
  if (!decoder.Open(path)) return 1;
  FillStillImageInfo(*info, decoder.width(), decoder.height(), decoder.bitsPerPixel());
  return 0;
}

DibImage* PngModule::ReadImage32(const char* path, DibImage* target, int32_t* err,
                                 int32_t rgbOrder) {
  DibImage* result = nullptr;
  if (RasterServices* services = raster(); services != nullptr) {
    PngDecoder decoder;
    if (decoder.Open(path)) {
      PictureHolder<DibImage> picture(
          *services, NewOrTarget32(*services, target, decoder.width(), decoder.height()),
          target == nullptr);
      if (picture.get() != nullptr && decoder.Decode(ViewOf(picture.get()), Layout32(rgbOrder))) {
        result = picture.release();
      }
    }
  }
  if (err != nullptr) *err = result != nullptr ? 0 : 1;
  return result;
}

int32_t PngModule::WriteImage32(const char* path, const DibImage* image) {
  if (image == nullptr) return 1;
  return WritePngFile(path, *image, settings()) ? 0 : 1;
}

int32_t PngModule::SetWriteSettings(const void* record) {
  if (record == nullptr) return 0;
  PngWriteSettings incoming;
  std::memcpy(&incoming, record, sizeof incoming);
  const std::lock_guard lock(settingsLock_);
  settings_ = incoming;
  return 0;
}

PngWriteSettings PngModule::settings() const {
  const std::lock_guard lock(settingsLock_);
  return settings_;
}

}  // namespace velmora::formats::png
