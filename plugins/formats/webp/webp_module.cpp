/*
 * Implements the WebP module's entry points on top of WebpDecoder and the encoder. Each call opens
 * its own decoder, so nothing read from a file outlives the call. Pictures are made through the
 * host's raster services at the decoder's upright size and kept in a PictureHolder until they are
 * handed out. Done turns the result into the caller's err. Thumbnails first fit the requested
 * size, then either decode straight at it or decode whole and scale down.
 */
#include "plugins/formats/webp/webp_module.h"


#include "plugins/formats/common/fit_size.h"
#include "plugins/formats/common/picture_blocks.h"
#include "plugins/formats/webp/webp_decoder.h"
#include "plugins/formats/webp/webp_encoder.h"

namespace velmora::formats::webp {
namespace {

// err is optional: 0 when a picture is returned, 1 when null is returned.
DibImage* Done(DibImage* result, int32_t* err) {
  if (err != nullptr) *err = result != nullptr ? 0 : 1;
  return result;
}

// The size comes from the first frame, but the frame count is the file's own, so animations report
// all their frames.
void FillInfo(ImageInfo& info, const WebpDecoder& decoder) {
  FillStillImageInfo(info, decoder.width(), decoder.height(), decoder.bitsPerPixel());
  info.frameCount = decoder.frameCount();
}

}  // namespace

int32_t WebpModule::GetImageInfo(const char* path, ImageInfo* info) {
  if (info == nullptr) return 1;
  WebpDecoder decoder;
  if (!decoder.Open(path)) return 1;
  FillInfo(*info, decoder);
  return 0;
}

DibImage* WebpModule::ReadImage32(const char* path, DibImage* target, int32_t* err,
                                  int32_t rgbOrder) {
  RasterServices* services = raster();
  WebpDecoder decoder;
  // Open parses the header and applies the pixel limit before anything the size of the picture is
  // allocated.
  if (services == nullptr || !decoder.Open(path)) return Done(nullptr, err);
  // The last argument is true only when the caller gave no target.
  PictureHolder<DibImage> picture(
      *services, NewOrTarget32(*services, target, decoder.width(), decoder.height()),
      target == nullptr);
  if (picture.get() == nullptr || !decoder.Decode(ViewOf(picture.get()), Layout32(rgbOrder))) {
    return Done(nullptr, err);
  }
  return Done(picture.release(), err);
}

DibImage* WebpModule::MakeThumbnail(const char* path, ImageInfo* info, int32_t* width,
                                    int32_t* height, int32_t* fitMode, int32_t* err) {
  RasterServices* services = raster();
  if (services == nullptr || width == nullptr || height == nullptr || fitMode == nullptr) {
    return Done(nullptr, err);
  }
  WebpDecoder decoder;
  if (!decoder.Open(path)) return Done(nullptr, err);
  ImageInfo local;
  // When info is null, the details go into a local record that is discarded on return.
  ImageInfo& picture = info != nullptr ? *info : local;
  FillInfo(picture, decoder);

  // FitRequestedSize may rewrite all three values. A fitMode of 0 afterwards means no picture is
  // wanted: the result is null with err 0, not an error.
  FitRequestedSize(picture, *width, *height, *fitMode);
  if (*fitMode == 0) {
    if (err != nullptr) *err = 0;
    return nullptr;
  }
  // The fitted size comes from the caller's request, so it is checked against the pixel limit
  // before allocating.
  if (!IsAllowedImageSize(*width, *height)) return Done(nullptr, err);

  // Still pictures are scaled down by the decoder itself; the rest is decoded whole and
  // resampled to exactly the fitted size.
  if (decoder.CanDecodeAt(*width, *height)) {
    PictureHolder<DibImage> result(*services, services->CreateImage32(*width, *height, nullptr),
                                   true);
    if (result.get() == nullptr || !decoder.Decode(ViewOf(result.get()), PixelLayout::kBgra)) {
      return Done(nullptr, err);
    }
    return Done(result.release(), err);
  }
  // For an animation of 4000 x 3000 and a fitted size of 200 x 150, the whole 4000 x 3000 first
  // frame is decoded here and ScaleInto then fills the 200 x 150 result.
  PictureHolder<DibImage> decoded(
      *services, services->CreateImage32(decoder.width(), decoder.height(), nullptr), true);
  if (decoded.get() == nullptr || !decoder.Decode(ViewOf(decoded.get()), PixelLayout::kBgra)) {
    return Done(nullptr, err);
  }
  PictureHolder<DibImage> result(*services, services->CreateImage32(*width, *height, nullptr),
                                 true);
  if (result.get() == nullptr) return Done(nullptr, err);
  services->ScaleInto(decoded.get(), result.get());
  return Done(result.release(), err);
}

int32_t WebpModule::WriteImage32(const char* path, const DibImage* image) {
  if (image == nullptr) return 1;
  // settings() returns a copy, taken once for this write.
  return WriteWebpFile(path, *image, settings()) ? 0 : 1;
}

int32_t WebpModule::SetWriteSettings(const void* record) {
  settings_.Take(record);
  return 0;
}

}  // namespace velmora::formats::webp
