#include "plugins/formats/tiff/tiff_module.h"

#include <cstdio>

#include "plugins/formats/common/decoder_reads.h"
#include "plugins/formats/tiff/tiff_decoder.h"

namespace velmora::formats::tiff {
namespace {

// A layout we refuse is named on standard output, where the host's callers look for
// a library's reasons; a damaged file has none to give.
bool OpenOrSayWhy(TiffDecoder& decoder, const char* path) {
  if (decoder.Open(path)) return true;
  if (!decoder.reason().empty()) {
    std::fprintf(stdout, "%s\n", decoder.reason().c_str());
    std::fflush(stdout);
  }
  return false;
}

}  // namespace

int32_t TiffModule::GetImageInfo(const char* path, ImageInfo* info) {
  if (info == nullptr) return 1;
  TiffDecoder decoder;
  if (!OpenOrSayWhy(decoder, path)) return 1;
  FillStillImageInfo(*info, decoder.width(), decoder.height(), decoder.bitsPerPixel());
  return 0;
}

DibImage* TiffModule::ReadImage32(const char* path, DibImage* target, int32_t* err,
                                  int32_t rgbOrder) {
  DibImage* result = nullptr;
  TiffDecoder decoder;
  if (raster() != nullptr && OpenOrSayWhy(decoder, path)) {
    PictureHolder<DibImage> picture(
        *raster(), NewOrTarget32(*raster(), target, decoder.width(), decoder.height()),
        target == nullptr);
    if (picture.get() != nullptr && decoder.Decode(ViewOf(picture.get()), Layout32(rgbOrder)))
      result = picture.release();
  }
  if (err != nullptr) *err = result != nullptr ? 0 : 1;
  return result;
}

}  // namespace velmora::formats::tiff
