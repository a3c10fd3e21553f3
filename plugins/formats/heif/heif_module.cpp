/*
 * Turns HeifFile's results into the host's format-module calls: picture info, full 32-bit reads,
 * fitted thumbnails, and AVIF writing. Each call opens its own HeifFile, so no state is kept
 * between calls except the AVIF write settings. Every picture-returning path ends in Finish, which
 * sets the error code and prints the file's reason when no picture comes back.
 */
#include "plugins/formats/heif/heif_module.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "plugins/formats/common/fit_size.h"
#include "plugins/formats/common/picture_blocks.h"
#include "plugins/formats/heif/avif_encoder.h"
#include "plugins/formats/heif/heif_file.h"

namespace velmora::formats::heif {
namespace {

// An empty reason prints nothing, so a failure with no reason leaves standard output untouched.
void PrintReason(const HeifFile& file) {
  if (file.reason().empty()) return;
  std::fprintf(stdout, "%s\n", file.reason().c_str());
  std::fflush(stdout);
}

template <typename T>
T* Finish(T* picture, const HeifFile& file, int32_t* err) {
  // err is 0 exactly when a picture is returned and 1 otherwise; a null err is allowed.
  if (picture == nullptr) PrintReason(file);
  if (err != nullptr) *err = picture != nullptr ? 0 : 1;
  return picture;
}

void FillInfo(const HeifFile& file, ImageInfo& info) {
  // The bit depth is 32 when the picture has alpha and 24 when it does not.
  FillStillImageInfo(info, file.width(), file.height(), file.hasAlpha() ? 32 : 24);
  info.frameCount = file.frameCount();
}

}  // namespace

int32_t HeifModule::GetImageInfo(const char* path, ImageInfo* info) {
  if (info == nullptr) return 1;
  HeifFile file;
  if (!file.Open(path)) {
    PrintReason(file);
    return 1;
  }
  FillInfo(file, *info);
  return 0;
}

DibImage* HeifModule::ReadImage32(const char* path, DibImage* target, int32_t* err,
                                  int32_t rgbOrder) {
  HeifFile file;
  RasterServices* services = raster();
  // Finish is reached even when Open was never called, so reason() may be empty and nothing is
  // printed.
  if (services == nullptr || !file.Open(path)) return Finish<DibImage>(nullptr, file, err);
  PictureHolder<DibImage> picture(
      *services, NewOrTarget32(*services, target, file.width(), file.height()), target == nullptr);
  if (picture.get() == nullptr || !file.Decode(ViewOf(picture.get()), Layout32(rgbOrder))) {
    return Finish<DibImage>(nullptr, file, err);
  }
  return Finish(picture.release(), file, err);
}

DibImage* HeifModule::MakeThumbnail(const char* path, ImageInfo* info, int32_t* width,
                                    int32_t* height, int32_t* fitMode, int32_t* err) {
  HeifFile file;
  RasterServices* services = raster();
  if (services == nullptr || width == nullptr || height == nullptr || fitMode == nullptr ||
      !file.Open(path)) {
    return Finish<DibImage>(nullptr, file, err);
  }
  ImageInfo local;
  ImageInfo& picture = info != nullptr ? *info : local;
  FillInfo(file, picture);
  FitRequestedSize(picture, *width, *height, *fitMode);
  // A fit mode of 0 after fitting gives no picture but still reports success, with err 0.
  if (*fitMode == 0) {
    if (err != nullptr) *err = 0;
    return nullptr;
  }
  // The size is checked only here, after fitting, because FitRequestedSize may have changed the
  // requested width and height.
  if (!IsAllowedImageSize(*width, *height)) return Finish<DibImage>(nullptr, file, err);

  // A stored thumbnail that covers the fitted size spares decoding the whole picture;
  // otherwise the picture itself is reduced. Colour is converted on the smaller result.
  DibImage* decoded = file.DecodeCoveringThumbnail(*services, *width, *height, false);
  if (decoded == nullptr) {
    // Block means down to at least twice the fitted size first: the area resampler then
    // gives what it would from the whole picture, without the whole picture in memory.
    const int32_t factor =
        std::max(1, std::min(file.width() / (2 * *width), file.height() / (2 * *height)));
    // For example, a 4000 x 3000 picture fitted to 400 x 300 gives min(4000/800, 3000/600) = 5, so
    // the decode is 800 x 600. A fitted size larger than half the picture gives 0, which max
    // raises to 1.
    decoded = file.DecodeReduced(*services, factor);
    if (decoded == nullptr) return Finish<DibImage>(nullptr, file, err);
  }
  PictureHolder<DibImage> source(*services, decoded, true);
  // A thumbnail or reduction that already has the fitted size skips the resampler.
  if (Width(decoded) != *width || Height(decoded) != *height) {
    PictureHolder<DibImage> result(*services, services->CreateImage32(*width, *height, nullptr),
                                   true);
    if (result.get() == nullptr) return Finish<DibImage>(nullptr, file, err);
    services->ScaleInto(decoded, result.get());
    // The conversion runs on the scaled result, which has the fewest pixels to convert.
    file.ConvertToSrgb(ViewOf(result.get()));
    return Finish(result.release(), file, err);
  }
  file.ConvertToSrgb(ViewOf(decoded));
  return Finish(source.release(), file, err);
}

int32_t AvifModule::WriteImage32(const char* path, const DibImage* image) {
  if (image == nullptr) return 1;
  std::string reason;
  // On failure, WriteAvifFile fills reason, which is printed below whether or not it is empty.
  if (WriteAvifFile(path, *image, settings(), reason)) return 0;
  std::fprintf(stdout, "%s\n", reason.c_str());
  std::fflush(stdout);
  return 1;
}

int32_t AvifModule::SetWriteSettings(const void* record) {
  // This always returns 0, even when record is null.
  settings_.Take(record);
  return 0;
}

}  // namespace velmora::formats::heif
