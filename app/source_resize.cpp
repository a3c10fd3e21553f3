#include "app/source_resize.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "app/job_settings.h"
#include "app/job_snapshot.h"
#include "app/reduced_source_cache.h"
#include "app/source_crop.h"
#include "host/abi/module_table.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/crop.h"
#include "imaging/fit.h"
#include "imaging/quarter_turns.h"
#include "imaging/resample/lanczos3.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"

namespace velmora::app {
namespace {

bool FileExists(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

bool SelectionNamesLoadedStyle(const imaging::StyleSelection& selection) {
  const auto& styles = imaging::GetStyleList();
  return selection.styleIndex >= 0 && static_cast<size_t>(selection.styleIndex) < styles.size();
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

// The selected rectangle in pixels of the unturned picture. A copy of the record is
// turned back: turning a rectangle truncates to whole pixels, so turning the record
// itself back and forth would move its rectangles a little at every render.
imaging::PixelRect UnturnedPixelRect(const ImageSource& source) {
  ImageSource unturned = source;
  SetQuarterTurns(unturned, 0);
  return imaging::ToPixelRect(GetSelectedCropRect(unturned), unturned.info.width,
                              unturned.info.height);
}

// Loads the whole picture and cuts the rectangle (unturned pixels) out of it.
DibImage* LoadCropped(RasterServices& raster, const ImageSource& source,
                      const imaging::PixelRect& rect) {
  DibImage* whole = LoadWholePicture(source);
  if (whole == nullptr) return nullptr;
  DibImage* crop = imaging::CropTopDown(raster, whole, rect.x0, rect.y0, rect.x1, rect.y1);
  raster.FreeImage32(whole);
  return crop;
}

bool ResultSize(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight, bool exact,
                imaging::FittedSize* size) {
  if (!exact) return imaging::FitSize(width, height, boxWidth, boxHeight, size);
  if (width < 1 || height < 1) return false;
  *size = {boxWidth, boxHeight};
  return true;
}

// The picture resampled to the box (exactly, or fitted), with the choosing resampler.
DibImage* ResampleToBox(RasterServices& raster, const DibImage* image, int32_t boxWidth,
                        int32_t boxHeight, bool exact) {
  if (!exact) return imaging::FitAndResample(raster, image, boxWidth, boxHeight, true);
  DibImage* result = raster.CreateImage32(boxWidth, boxHeight, nullptr);
  if (result != nullptr) raster.ScaleInto(image, result);
  return result;
}

// A crop of a still picture with its corners in order, and the size it fits to.
struct StillCrop {
  int32_t x0, y0, x1, y1;
  imaging::FittedSize fitted;
};

// Nothing when the source is no still picture or the crop leaves it or has no pixel.
std::optional<StillCrop> FitStillCrop(const ImageSource& source, const imaging::PixelRect& rect,
                                      int32_t boxWidth, int32_t boxHeight, bool exact) {
  StillCrop crop{std::min(rect.x0, rect.x1),
                 std::min(rect.y0, rect.y1),
                 std::max(rect.x0, rect.x1),
                 std::max(rect.y0, rect.y1),
                 {}};
  if (source.sourceKind != kSourceStill || crop.x0 < 0 || crop.y0 < 0 ||
      crop.x1 > source.info.width || crop.y1 > source.info.height || crop.x1 <= crop.x0 ||
      crop.y1 <= crop.y0 ||
      !ResultSize(crop.x1 - crop.x0, crop.y1 - crop.y0, boxWidth, boxHeight, exact, &crop.fitted)) {
    return std::nullopt;
  }
  return crop;
}

// The crop's region of the picture read at readWidth x readHeight; null when the read
// fails or comes back at another size.
DibImage* ReadReducedCrop(RasterServices& raster, const ImageSource& source, const StillCrop& crop,
                          int32_t readWidth, int32_t readHeight) {
  const int64_t width = source.info.width;
  const int64_t height = source.info.height;
  ImageInfo info{};
  int32_t err = 0;
  DibImage* reduced = host::ReadAtSize(source.path, &info, readWidth, readHeight, 2, &err);
  if (reduced == nullptr) return nullptr;
  DibImage* region = nullptr;
  if (Width(reduced) == readWidth && Height(reduced) == readHeight) {
    const auto scaleX = [&](int64_t x) { return static_cast<int32_t>(x * readWidth / width); };
    const auto scaleY = [&](int64_t y) { return static_cast<int32_t>(y * readHeight / height); };
    region = imaging::CropTopDown(raster, reduced, scaleX(crop.x0), scaleY(crop.y0),
                                  scaleX(crop.x1), scaleY(crop.y1));
  }
  raster.FreeImage32(reduced);
  return region;
}

// With a strong reduction the area resampler averages blocks of many pixels anyway. A
// still picture whose format library reads reduced pictures directly (JPEG decodes at
// 1/2, 1/4 or 1/8 scale) is then read at the smallest of those scales that keeps at
// least twice the result's pixels each way inside the crop, instead of at full size.
// The crop is the same region, and the result has exactly the size the full-size crop
// fits to. Null when the shortcut does not apply; the caller then reads the whole
// picture.
DibImage* ResizeCropFromReducedRead(RasterServices& raster, const ImageSource& source,
                                    const imaging::PixelRect& rect, int32_t boxWidth,
                                    int32_t boxHeight, bool exact) {
  const std::optional<StillCrop> crop = FitStillCrop(source, rect, boxWidth, boxHeight, exact);
  if (!crop) return nullptr;
  int32_t scale = 8;
  while (scale > 1 && ((crop->x1 - crop->x0) / scale < 2 * crop->fitted.width ||
                       (crop->y1 - crop->y0) / scale < 2 * crop->fitted.height)) {
    scale /= 2;
  }
  ModuleTable* module = host::FindModuleForFile(source.path);
  if (scale == 1 || module == nullptr || module->CanMakeThumbnail() != 1) return nullptr;

  const auto readWidth = static_cast<int32_t>((int64_t{source.info.width} + scale - 1) / scale);
  const auto readHeight = static_cast<int32_t>((int64_t{source.info.height} + scale - 1) / scale);
  DibImage* region = ReadReducedCrop(raster, source, *crop, readWidth, readHeight);
  if (region == nullptr) return nullptr;
  DibImage* result = raster.CreateImage32(crop->fitted.width, crop->fitted.height, nullptr);
  if (result != nullptr) raster.ScaleInto(region, result);
  raster.FreeImage32(region);
  return result;
}

// How many of the result's pixels, each way, a reduced read keeps for Lanczos-3.
constexpr int64_t kLanczosReadMargin = 4;

// Every still format reads at a reduced size (JPEG through its DCT scales, the others
// by averaging while they decode), which costs far less than the whole picture. For
// Lanczos-3 the picture is read at the largest whole-number reduction that still keeps
// four times the result's pixels each way inside the crop: averaging that far above
// the result's own detail leaves the filter's result nearly unchanged. Null when no
// reduction of at least two applies; the caller then reads the whole picture.
DibImage* Lanczos3FromReducedRead(RasterServices& raster, const ImageSource& source,
                                  const imaging::PixelRect& rect, int32_t boxWidth,
                                  int32_t boxHeight, bool exact) {
  const std::optional<StillCrop> crop = FitStillCrop(source, rect, boxWidth, boxHeight, exact);
  if (!crop) return nullptr;
  const int64_t scale =
      std::min((crop->x1 - crop->x0) / (kLanczosReadMargin * crop->fitted.width),
               (crop->y1 - crop->y0) / (kLanczosReadMargin * crop->fitted.height));
  if (scale < 2) return nullptr;
  const auto readWidth = static_cast<int32_t>((int64_t{source.info.width} + scale - 1) / scale);
  const auto readHeight = static_cast<int32_t>((int64_t{source.info.height} + scale - 1) / scale);
  DibImage* region = ReadReducedCrop(raster, source, *crop, readWidth, readHeight);
  if (region == nullptr) return nullptr;
  DibImage* result =
      imaging::Lanczos3Resize(raster, region, crop->fitted.width, crop->fitted.height);
  raster.FreeImage32(region);
  return result;
}

// The Lanczos-3 reduction of the selected part (the whole picture without a crop).
DibImage* ResizeWithLanczos3(RasterServices& raster, const ImageSource& source, int32_t boxWidth,
                             int32_t boxHeight) {
  const bool cropped = IsCropEffective(source);
  const bool exact = FillsBoxExactly(source);
  const imaging::PixelRect rect =
      cropped ? UnturnedPixelRect(source)
              : imaging::PixelRect{0, 0, source.info.width, source.info.height};
  if (DibImage* reduced =
          Lanczos3FromReducedRead(raster, source, rect, boxWidth, boxHeight, exact)) {
    return reduced;
  }
  DibImage* part = cropped ? LoadCropped(raster, source, rect) : LoadWholePicture(source);
  if (part == nullptr) return nullptr;
  DibImage* result = exact ? imaging::Lanczos3Resize(raster, part, boxWidth, boxHeight)
                           : imaging::FitAndResampleLanczos3(raster, part, boxWidth, boxHeight);
  raster.FreeImage32(part);
  return result;
}

}  // namespace

bool FillsBoxExactly(const ImageSource& source) { return source.cropSelector == kCropSmart; }

bool ResizedSize(const ImageSource& source, int32_t partWidth, int32_t partHeight, int32_t boxWidth,
                 int32_t boxHeight, imaging::FittedSize* size) {
  return ResultSize(partWidth, partHeight, boxWidth, boxHeight, FillsBoxExactly(source), size);
}

void ApplySizeLock(int32_t styleKind, int32_t sizeLockMode, int32_t* width, int32_t* height) {
  if (styleKind != imaging::kStyleKindStyles) return;
  if (sizeLockMode == kBindHeight) *width = kUnlimitedSide;
  if (sizeLockMode == kBindWidth) *height = kUnlimitedSide;
}

DibImage* ResizeSource(ImageSource& source, int32_t targetWidth, int32_t targetHeight) {
  return ResizeSource(TakeJobSnapshot(), source, targetWidth, targetHeight);
}

DibImage* ResizeSource(const JobSnapshot& job, ImageSource& source, int32_t targetWidth,
                       int32_t targetHeight) {
  // The smart rectangle has the target's proportions, so both sides bind.
  if (!FillsBoxExactly(source)) {
    ApplySizeLock(job.styleKind, job.sizeLockMode, &targetWidth, &targetHeight);
  }
  return ResizeSourceToBox(job, source, targetWidth, targetHeight);
}

DibImage* ResizeSourceToBox(const JobSnapshot& job, ImageSource& source, int32_t boxWidth,
                            int32_t boxHeight) {
  RasterServices* raster = host::Raster();
  if (raster == nullptr || !FileExists(source.path)) return nullptr;
  RefreshPictureSize(source);
  if (!SelectionNamesLoadedStyle(job.style)) return nullptr;
  if (source.sourceKind != kSourceStill && source.sourceKind != kSourceVideo) return nullptr;
  if (boxWidth < 1 || boxHeight < 1) return nullptr;
  if (source.quarterTurns == 1 || source.quarterTurns == 3) std::swap(boxWidth, boxHeight);

  // The kept picture is always the default resampler's, so Lanczos renders bypass it.
  const bool lanczos = job.resampler == kResamplerLanczos3;
  ReducedSourceKey key;
  const bool keyed = !lanczos && MakeReducedSourceKey(source, boxWidth, boxHeight, &key);
  if (keyed) {
    if (DibImage* kept = FindReducedSource(key)) return kept;
  }

  const bool exact = FillsBoxExactly(source);
  DibImage* result = nullptr;
  bool cropped = IsCropEffective(source);
  if (lanczos) {
    result = ResizeWithLanczos3(*raster, source, boxWidth, boxHeight);
  } else if (!cropped) {
    if (source.sourceKind == kSourceStill) {
      ImageInfo info{};
      int32_t err = 0;
      result = host::ReadAtSize(source.path, &info, boxWidth, boxHeight, 1, &err);
      // A picture of nearly the box's proportions may fit a pixel short; then it is
      // resampled from the whole picture like a crop.
      if (exact && result != nullptr &&
          (Width(result) != boxWidth || Height(result) != boxHeight)) {
        raster->FreeImage32(result);
        result = nullptr;
        cropped = true;
      }
    } else if (DibImage* frame = GrabVideoFrame(source)) {
      result = ResampleToBox(*raster, frame, boxWidth, boxHeight, exact);
      raster->FreeImage32(frame);
    }
  }
  if (!lanczos && cropped) {
    const imaging::PixelRect rect =
        IsCropEffective(source) ? UnturnedPixelRect(source)
                                : imaging::PixelRect{0, 0, source.info.width, source.info.height};
    result = ResizeCropFromReducedRead(*raster, source, rect, boxWidth, boxHeight, exact);
    if (result == nullptr) {
      if (DibImage* crop = LoadCropped(*raster, source, rect)) {
        result = ResampleToBox(*raster, crop, boxWidth, boxHeight, exact);
        raster->FreeImage32(crop);
      }
    }
  }
  if (result == nullptr) return nullptr;
  imaging::ApplyQuarterTurns(*raster, result, source.quarterTurns);
  if (keyed) KeepReducedSource(key, result);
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
    result = LoadCropped(*raster, source, UnturnedPixelRect(source));
  }
  if (result == nullptr) return nullptr;
  imaging::ApplyQuarterTurns(*raster, result, source.quarterTurns);
  return result;
}

}  // namespace velmora::app
