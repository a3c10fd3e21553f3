#include "plugins/formats/png/png_module.h"

#include <cstring>

#include "plugins/formats/common/decoder_reads.h"
#include "plugins/formats/png/png_decoder.h"
#include "plugins/formats/png/png_encoder.h"

namespace velmora::formats::png {

int32_t PngModule::GetImageInfo(const char* path, ImageInfo* info) {
  return DecoderImageInfo<PngDecoder>(path, info);
}

DibImage* PngModule::ReadImage32(const char* path, DibImage* target, int32_t* err,
                                 int32_t rgbOrder) {
  return DecoderReadImage32<PngDecoder>(raster(), path, target, err, rgbOrder);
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
