#include "app/source_crop.h"

#include "app/job_settings.h"
#include "host/image_file_services.h"

namespace velmora::app {
namespace {

bool IsOddTurn(const ImageSource& source) { return (source.quarterTurns & 1) != 0; }

}  // namespace

imaging::CropRect GetSelectedCropRect(const ImageSource& source) {
  switch (source.cropSelector) {
    case kCropManual:
      return source.manualRect;
    case kCropSmart:
      return source.smartRect;
    case kCropThird:
      return source.thirdRect;
    default:
      return {0.0f, 0.0f, 0.0f, 0.0f};
  }
}

bool IsCropEffective(const ImageSource& source) {
  return !imaging::IsWholePicture(GetSelectedCropRect(source));
}

void RefreshPictureSize(ImageSource& source) {
  ImageInfo info{};
  if (host::GetImageInfo(source.path, &info) == 0) {
    source.info = info;
    source.infoValid = 1;
  }
}

int32_t DisplayedWidth(const ImageSource& source) {
  return IsOddTurn(source) ? source.info.height : source.info.width;
}

int32_t DisplayedHeight(const ImageSource& source) {
  return IsOddTurn(source) ? source.info.width : source.info.height;
}

void ComputeSmartCrop(ImageSource& source) {
  const TargetSize* target = GetTargetSize();
  if (target == nullptr) return;
  RefreshPictureSize(source);
  ComputeSmartCropFor(source, target->width, target->height);
}

void ComputeSmartCropFor(ImageSource& source, int32_t targetWidth, int32_t targetHeight) {
  if (imaging::ComputeSmartRect(DisplayedWidth(source), DisplayedHeight(source), targetWidth,
                                targetHeight, &source.smartRect)) {
    source.smartRectValid = 1;
  }
}

void TurnRight(ImageSource& source) {
  const int32_t width = DisplayedWidth(source);
  const int32_t height = DisplayedHeight(source);
  source.manualRect = imaging::TurnRectRight(source.manualRect, width, height);
  source.smartRect = imaging::TurnRectRight(source.smartRect, width, height);
  source.quarterTurns = (source.quarterTurns + 1) & 3;
}

void TurnLeft(ImageSource& source) {
  const int32_t width = DisplayedWidth(source);
  const int32_t height = DisplayedHeight(source);
  source.manualRect = imaging::TurnRectLeft(source.manualRect, width, height);
  source.smartRect = imaging::TurnRectLeft(source.smartRect, width, height);
  source.quarterTurns = (source.quarterTurns + 3) & 3;
}

void SetQuarterTurns(ImageSource& source, int32_t turns) {
  if (turns < 0 || turns > 3) return;
  while (source.quarterTurns < turns) TurnRight(source);
  while (source.quarterTurns > turns) TurnLeft(source);
}

}  // namespace velmora::app
