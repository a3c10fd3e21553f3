/*
 * Serves the module's reads, thumbnails and writes, each over a fresh JpegDecoder or through
 * WriteJpegFile. Reads size a picture from the decoder's output size and decode into it upright.
 * Thumbnails prepare a DCT-reduced decode, then either stream its rows into an area-averaging
 * reducer or decode a reduced picture and let the raster services resample it. Picture-returning
 * calls report their outcome through Done.
 */
#include "plugins/formats/jpeg/jpeg_module.h"

#include "plugins/formats/common/fit_size.h"
#include "plugins/formats/common/picture_blocks.h"
#include "plugins/formats/jpeg/jpeg_decoder.h"
#include "plugins/formats/jpeg/jpeg_encoder.h"
#include "plugins/rasterkit/area_resampler.h"
#include "plugins/rasterkit/interpolating_resampler.h"

namespace velmora::formats::jpeg {
namespace {

// Derives the error code from the result alone: null gives 1 and any picture gives 0. A null err
// pointer is skipped.
template <typename T>
T* Done(T* result, int32_t* err) {
  if (err != nullptr) *err = result != nullptr ? 0 : 1;
  return result;
}

// Reads the whole picture, upright, into a new picture or the caller's target.
template <typename Picture, typename MakeFn>
Picture* ReadWhole(RasterServices* raster, const char* path, Picture* target, PixelLayout layout,
                   MakeFn make) {
  if (raster == nullptr) return nullptr;
  JpegDecoder decoder;
  if (!decoder.Open(path)) return nullptr;
  // The picture is either made here at the decoder's output size or is the caller's target. The
  // last argument is true only when it was made here.
  PictureHolder<Picture> picture(
      *raster, make(*raster, target, decoder.outputWidth(), decoder.outputHeight()),
      target == nullptr);
  if (picture.get() == nullptr || !decoder.Decode(ViewOf(picture.get()), layout)) return nullptr;
  // Ownership passes to the caller only once the decode has succeeded.
  return picture.release();
}

}  // namespace

int32_t JpegModule::GetImageInfo(const char* path, ImageInfo* info) {
  if (info == nullptr) return 1;
  JpegDecoder decoder;
  // Returns 1 for an unreadable file. Greyscale files report 8 bits and all others report 24.
  if (!decoder.Open(path)) return 1;
  FillStillImageInfo(*info, decoder.uprightWidth(), decoder.uprightHeight(),
                     decoder.isGreyscale() ? 8 : 24);
  return 0;
}

DibImage* JpegModule::ReadImage32(const char* path, DibImage* target, int32_t* err,
                                  int32_t rgbOrder) {
  return Done(ReadWhole(raster(), path, target, Layout32(rgbOrder), NewOrTarget32), err);
}

Image24* JpegModule::ReadImage24(const char* path, Image24* target, int32_t* err,
                                 int32_t rgbOrder) {
  return Done(ReadWhole(raster(), path, target, Layout24(rgbOrder), NewOrTarget24), err);
}

DibImage* JpegModule::MakeThumbnail(const char* path, ImageInfo* info, int32_t* width,
                                    int32_t* height, int32_t* fitMode, int32_t* err) {
  RasterServices* services = raster();
  if (services == nullptr || width == nullptr || height == nullptr || fitMode == nullptr) {
    return Done<DibImage>(nullptr, err);
  }
  JpegDecoder decoder;
  if (!decoder.Open(path)) return Done<DibImage>(nullptr, err);
  ImageInfo local;
  ImageInfo& picture = info != nullptr ? *info : local;
  FillStillImageInfo(picture, decoder.uprightWidth(), decoder.uprightHeight(),
                     decoder.isGreyscale() ? 8 : 24);

  // Fitting may rewrite the requested size and the fit mode. A fit mode of 0 afterwards means no
  // thumbnail is made, which is reported as success with no picture.
  FitRequestedSize(picture, *width, *height, *fitMode);
  if (*fitMode == 0) {
    if (err != nullptr) *err = 0;
    return nullptr;
  }
  if (!IsAllowedImageSize(*width, *height) || !decoder.PrepareReducedDecode(*width, *height)) {
    return Done<DibImage>(nullptr, err);
  }

  // Decode at the reduced scale, then resample to exactly the fitted size. Where the
  // raster services would average areas, the decoded rows go straight into the same
  // averaging: the same bytes, and no reduced picture's memory to fill first.
  const int32_t decodedWidth = decoder.outputWidth(), decodedHeight = decoder.outputHeight();
  // Row streaming needs three things: orientation 1 without ink conversion, area averaging for
  // this pair of sizes, and a reducer that accepts them. Example: a 4000 x 3000 file fitted to 200
  // x 150 is decoded at 1/8 as 500 x 375 and then averaged down.
  if (decoder.CanDecodeRows() &&
      rasterkit::ScaleAveragesAreas(decodedWidth, decodedHeight, *width, *height) &&
      rasterkit::StreamingAreaReducer32::Handles(decodedWidth, decodedHeight, *width, *height)) {
    PictureHolder<DibImage> result(*services, services->CreateImage32(*width, *height, nullptr),
                                   true);
    if (result.get() == nullptr) return Done<DibImage>(nullptr, err);
    rasterkit::StreamingAreaReducer32 reducer(decodedWidth, decodedHeight, Pixels(result.get()),
                                              *width, *height);
    // A lambda without captures converts to the plain RowSink pointer. The reducer travels as the
    // context, and each BGRA row is read as 32-bit pixels.
    const auto addRow = [](void* context, const uint8_t* row) {
      static_cast<rasterkit::StreamingAreaReducer32*>(context)->AddRow(
          reinterpret_cast<const uint32_t*>(row));
    };
    if (!decoder.DecodeRows(PixelLayout::kBgra, addRow, &reducer)) {
      return Done<DibImage>(nullptr, err);
    }
    return Done(result.release(), err);
  }
  PictureHolder<DibImage> decoded(
      *services, services->CreateImage32(decoder.outputWidth(), decoder.outputHeight(), nullptr),
      true);
  if (decoded.get() == nullptr || !decoder.Decode(ViewOf(decoded.get()), PixelLayout::kBgra)) {
    return Done<DibImage>(nullptr, err);
  }
  // When the DCT scale alone reached the fitted size, the decoded picture is returned as the
  // thumbnail.
  if (decoder.outputWidth() == *width && decoder.outputHeight() == *height) {
    return Done(decoded.release(), err);
  }
  PictureHolder<DibImage> result(*services, services->CreateImage32(*width, *height, nullptr),
                                 true);
  if (result.get() == nullptr) return Done<DibImage>(nullptr, err);
  services->ScaleInto(decoded.get(), result.get());
  return Done(result.release(), err);
}

int32_t JpegModule::WriteImage32(const char* path, const DibImage* image) {
  if (image == nullptr) return 1;
  // ViewOf takes a non-const picture, but the encoder only reads rows through the view.
  const RasterView view = ViewOf(const_cast<DibImage*>(image));
  return WriteJpegFile(path, view, quality()) ? 0 : 1;
}

int32_t JpegModule::WriteImage24(const char* path, const Image24* image) {
  if (image == nullptr) return 1;
  const RasterView view = ViewOf(const_cast<Image24*>(image));
  return WriteJpegFile(path, view, quality()) ? 0 : 1;
}

int32_t JpegModule::SetWriteSettings(const void* record) {
  // The quality is stored unclamped for later writes, which clamp it to 1..100. This call always
  // reports success.
  quality_.store(QualityFromRecord(record));
  return 0;
}

}  // namespace velmora::formats::jpeg
