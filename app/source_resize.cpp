#include "app/source_resize.h"

#include <sys/stat.h>

#include <utility>

#include "app/job_settings.h"
#include "app/source_crop.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/crop.h"
#include "imaging/fit.h"
#include "imaging/quarter_turns.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"

namespace velmora::app {
namespace {

bool FileExists(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

bool SelectionNamesLoadedStyle() {
  const imaging::StyleSelection* selection = imaging::GetStyleSelection();
  if (selection == nullptr) return false;
  const auto& styles = imaging::GetStyleList();
  return selection->styleIndex >= 0 && static_cast<size_t>(selection->styleIndex) < styles.size();
}

// The whole picture of a still image, or the chosen frame of a video.
DibImage* LoadWholePicture(const ImageSource& source) {
  if (source.sourceKind == kSourceStill) {
    int32_t err = 0;
    return host::ReadImage(source.path, nullptr, &err);
  }
  if (source.sourceKind == kSourceVideo) return GrabVideoFrame(source);
  return nullptr;
}

// The selected rectangle in pixels of the unturned picture. The rectangles are turned
// back to the unturned picture to be read and forward again afterwards, as the crop
// editor expects them to be stored.
imaging::PixelRect UnturnedPixelRect(ImageSource& source) {
  const int32_t turns = source.quarterTurns;
  SetQuarterTurns(source, 0);
  const imaging::PixelRect rect =
      imaging::ToPixelRect(GetSelectedCropRect(source), source.info.width, source.info.height);
  SetQuarterTurns(source, turns);
  return rect;
}

// Loads the whole picture and cuts the selected rectangle out of it.
DibImage* LoadCropped(RasterServices& raster, ImageSource& source) {
  const imaging::PixelRect rect = UnturnedPixelRect(source);
  DibImage* whole = LoadWholePicture(source);
  if (whole == nullptr) return nullptr;
  DibImage* crop = imaging::CropTopDown(raster, whole, rect.x0, rect.y0, rect.x1, rect.y1);
  raster.FreeImage32(whole);
  return crop;
}

}  // namespace

void ApplySizeLock(int32_t styleKind, int32_t sizeLockMode, int32_t* width, int32_t* height) {
  if (styleKind != imaging::kStyleKindStyles) return;
  if (sizeLockMode == kBindHeight) *width = kUnlimitedSide;
  if (sizeLockMode == kBindWidth) *height = kUnlimitedSide;
}

DibImage* ResizeSource(ImageSource& source, int32_t targetWidth, int32_t targetHeight) {
  const int32_t* kind = imaging::GetStyleKind();
  const int32_t* mode = GetSizeLockMode();
  if (kind != nullptr && mode != nullptr) {
    ApplySizeLock(*kind, *mode, &targetWidth, &targetHeight);
  }
  return ResizeSourceToBox(source, targetWidth, targetHeight);
}

DibImage* ResizeSourceToBox(ImageSource& source, int32_t boxWidth, int32_t boxHeight) {
  RasterServices* raster = host::Raster();
  if (raster == nullptr || !FileExists(source.path)) return nullptr;
  RefreshPictureSize(source);
  if (!SelectionNamesLoadedStyle()) return nullptr;
  if (source.sourceKind != kSourceStill && source.sourceKind != kSourceVideo) return nullptr;
  if (boxWidth < 1 || boxHeight < 1) return nullptr;
  if (source.quarterTurns == 1 || source.quarterTurns == 3) std::swap(boxWidth, boxHeight);

  DibImage* result = nullptr;
  if (!IsCropEffective(source)) {
    if (source.sourceKind == kSourceStill) {
      ImageInfo info{};
      int32_t err = 0;
      result = host::ReadAtSize(source.path, &info, boxWidth, boxHeight, 1, &err);
    } else if (DibImage* frame = GrabVideoFrame(source)) {
      result = imaging::FitAndResample(*raster, frame, boxWidth, boxHeight, true);
      raster->FreeImage32(frame);
    }
  } else if (DibImage* crop = LoadCropped(*raster, source)) {
    result = imaging::FitAndResample(*raster, crop, boxWidth, boxHeight, true);
    raster->FreeImage32(crop);
  }
  if (result == nullptr) return nullptr;
  imaging::ApplyQuarterTurns(*raster, result, source.quarterTurns);
  return result;
}

DibImage* LoadSourceFullSize(ImageSource& source) {
  RasterServices* raster = host::Raster();
  if (raster == nullptr) return nullptr;
  RefreshPictureSize(source);
  DibImage* result = nullptr;
  if (!IsCropEffective(source)) {
    result = LoadWholePicture(source);
  } else {
    result = LoadCropped(*raster, source);
  }
  if (result == nullptr) return nullptr;
  imaging::ApplyQuarterTurns(*raster, result, source.quarterTurns);
  return result;
}

}  // namespace velmora::app
