#include "plugins/formats/tiff/tiff_module.h"

#include "plugins/formats/common/picture_blocks.h"
#include "plugins/formats/tiff/tiff_decoder.h"

namespace velmora::formats::tiff {

int32_t TiffModule::GetImageInfo(const char* path, ImageInfo* info) {
  if (info == nullptr) return 1;
  TiffDecoder decoder;
  if (!decoder.Open(path)) return 1;
  FillStillImageInfo(*info, decoder.width(), decoder.height(), decoder.bitsPerPixel());
  return 0;
}

DibImage* TiffModule::ReadImage32(const char* path, DibImage* target, int32_t* err,
                                  int32_t rgbOrder) {
  DibImage* result = nullptr;
  if (RasterServices* services = raster(); services != nullptr) {
    TiffDecoder decoder;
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

}  // namespace velmora::formats::tiff
