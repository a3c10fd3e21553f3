#include "plugins/formats/tiff/tiff_module.h"

#include "plugins/formats/common/decoder_reads.h"
#include "plugins/formats/tiff/tiff_decoder.h"

namespace velmora::formats::tiff {

int32_t TiffModule::GetImageInfo(const char* path, ImageInfo* info) {
  return DecoderImageInfo<TiffDecoder>(path, info);
}

DibImage* TiffModule::ReadImage32(const char* path, DibImage* target, int32_t* err,
                                  int32_t rgbOrder) {
  return DecoderReadImage32<TiffDecoder>(raster(), path, target, err, rgbOrder);
}

}  // namespace velmora::formats::tiff
