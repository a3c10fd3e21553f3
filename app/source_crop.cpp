/*
 * Keeps the crop state of an opened picture in step with its quarter turns and its target. The
 * crop selector picks one of three stored rectangles, and the displayed size swaps width and
 * height on odd turns. The smart rectangle is recomputed for the job's target less any frame
 * margins: it is placed by attention when the job asks for it and the picture can be read, else
 * centred. Turns carry the manual and smart rectangles along, using the sizes from before the
 * turn. Reading for attention keeps the last sample per thread, checked against path, file size,
 * modification time and frame.
 */
#include "app/source_crop.h"

#include <sys/stat.h>

#include <algorithm>

#include "app/job_settings.h"
#include "app/job_snapshot.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/attention_crop.h"
#include "imaging/styles/style_render.h"
#include "imaging/styles/style_settings.h"

namespace velmora::app {
namespace {

// A count of 1 or 3 is an odd turn, which swaps the displayed width and height.
bool IsOddTurn(const ImageSource& source) { return (source.quarterTurns & 1) != 0; }

// The unturned picture, small, as the attention scorer reads it. A job may turn a
// picture many times and each turn places the rectangle again, so the last picture
// read is kept per thread (batch workers place their own pictures).
struct AttentionSample {
  std::string path;
  int64_t fileSize = -1;
  int64_t modified = 0;
  int32_t frameIndex = -1;
  imaging::AttentionPicture picture;
};

bool ReadAttentionSample(const ImageSource& source, imaging::AttentionPicture* out) {
  struct stat facts {};
  if (stat(source.path.c_str(), &facts) != 0) return false;
  // Each thread keeps its own sample, so batch workers need no lock. Comparing size, nanosecond
  // modification time and frame means an edited file or another video frame is read again.
  thread_local AttentionSample kept;
  // Whole nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
  const int64_t modified =
      static_cast<int64_t>(facts.st_mtim.tv_sec) * 1000000000 + facts.st_mtim.tv_nsec;
  // The initial fileSize of -1 matches no real file, and a positive width keeps an empty sample
  // from being served.
  if (kept.path == source.path && kept.fileSize == facts.st_size && kept.modified == modified &&
      kept.frameIndex == source.frameIndex && kept.picture.width > 0) {
    *out = kept.picture;
    return true;
  }
  RasterServices* raster = host::Raster();
  if (raster == nullptr) return false;
  DibImage* picture = nullptr;
  if (source.sourceKind == kSourceStill) {
    ImageInfo info{};
    int32_t err = 0;
    picture = host::ReadAtSize(source.path, &info, imaging::kAttentionWorkingSide,
                               imaging::kAttentionWorkingSide, 1, &err);
  } else if (source.sourceKind == kSourceVideo) {
    picture = GrabVideoFrame(source);
  }
  if (picture == nullptr) return false;
  imaging::AttentionPicture sample;
  sample.width = Width(picture);
  sample.height = Height(picture);
  if (sample.width > 0 && sample.height > 0) {
    const uint32_t* pixels = Pixels(picture);
    sample.pixels.resize(static_cast<size_t>(sample.width) * static_cast<size_t>(sample.height));
    // Rows are stored bottom-up; the scorer reads them top-down.
    for (int32_t y = 0; y < sample.height; ++y) {
      // Output row y copies stored row height-1-y; with a height of 3, output row 0 takes stored
      // row 2.
      std::copy_n(pixels + static_cast<size_t>(sample.height - 1 - y) * sample.width, sample.width,
                  sample.pixels.begin() + static_cast<ptrdiff_t>(y) * sample.width);
    }
  }
  // The picture is freed whether or not any pixels were copied; only the copy is kept.
  raster->FreeImage32(picture);
  if (sample.pixels.empty()) return false;
  // The cache changes only after a successful read, so a failed read leaves the previous sample in
  // place.
  kept = {source.path, static_cast<int64_t>(facts.st_size), modified, source.frameIndex, sample};
  *out = std::move(sample);
  return true;
}

// The attention rectangle for the displayed picture; false when the picture cannot be
// read (the centred rectangle is used then).
bool PlaceByAttention(ImageSource& source, int32_t targetWidth, int32_t targetHeight) {
  imaging::AttentionPicture sample;
  if (!ReadAttentionSample(source, &sample)) return false;
  const imaging::AttentionPicture shown =
      imaging::TurnAttentionPicture(sample, source.quarterTurns);
  return imaging::ComputeAttentionRect(shown, DisplayedWidth(source), DisplayedHeight(source),
                                       targetWidth, targetHeight, &source.smartRect);
}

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
      // Any selector other than manual, smart or third gives this zero rectangle.
      return {0.0f, 0.0f, 0.0f, 0.0f};
  }
}

bool IsCropEffective(const ImageSource& source) {
  return !imaging::IsWholePicture(GetSelectedCropRect(source));
}

void RefreshPictureSize(ImageSource& source) {
  ImageInfo info{};
  // Only a return of 0 replaces the info; on failure both the stored size and infoValid stay as
  // they were.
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

void ComputeSmartCrop(ImageSource& source) { ComputeSmartCrop(source, TakeJobSnapshot()); }

void ComputeSmartCrop(ImageSource& source, const JobSnapshot& job) {
  RefreshPictureSize(source);
  // A frame style adds its margins around the picture afterwards, so the crop takes
  // the proportions of the area the picture fills inside them.
  int32_t width = job.target.width;
  int32_t height = job.target.height;
  if (job.styleKind == imaging::kStyleKindStyles) {
    const int32_t innerWidth = width - imaging::StyleFrameWidth(job.style);
    const int32_t innerHeight = height - imaging::StyleFrameHeight(job.style);
    // Margins as large as the target leave the target's own proportions; a 200x150 target with a
    // 20x20 frame gives 180x130.
    if (innerWidth > 0 && innerHeight > 0) {
      width = innerWidth;
      height = innerHeight;
    }
  }
  ComputeSmartCropFor(source, width, height, job.smartCropPlacement);
}

void ComputeSmartCropFor(ImageSource& source, int32_t targetWidth, int32_t targetHeight) {
  ComputeSmartCropFor(source, targetWidth, targetHeight, *GetSmartCropPlacement());
}

void ComputeSmartCropFor(ImageSource& source, int32_t targetWidth, int32_t targetHeight,
                         int32_t placement) {
  // Attention is tried only with positive sizes. When it fails, the centred rectangle is computed,
  // and smartRectValid stays unchanged when that fails too.
  if (placement == kSmartCropAttention && targetWidth > 0 && targetHeight > 0 &&
      DisplayedWidth(source) > 0 && DisplayedHeight(source) > 0 &&
      PlaceByAttention(source, targetWidth, targetHeight)) {
    source.smartRectValid = 1;
    return;
  }
  if (imaging::ComputeSmartRect(DisplayedWidth(source), DisplayedHeight(source), targetWidth,
                                targetHeight, &source.smartRect)) {
    source.smartRectValid = 1;
  }
}

void TurnRight(ImageSource& source) {
  // The sizes are read before quarterTurns changes, because the rectangles are turned within the
  // picture as displayed before the turn.
  const int32_t width = DisplayedWidth(source);
  const int32_t height = DisplayedHeight(source);
  source.manualRect = imaging::TurnRectRight(source.manualRect, width, height);
  source.smartRect = imaging::TurnRectRight(source.smartRect, width, height);
  // Masking with 3 wraps the count, so turn 3 plus one becomes 0.
  source.quarterTurns = (source.quarterTurns + 1) & 3;
}

void TurnLeft(ImageSource& source) {
  const int32_t width = DisplayedWidth(source);
  const int32_t height = DisplayedHeight(source);
  source.manualRect = imaging::TurnRectLeft(source.manualRect, width, height);
  source.smartRect = imaging::TurnRectLeft(source.smartRect, width, height);
  // Adding 3 is one step back modulo 4: turn 0 becomes 3.
  source.quarterTurns = (source.quarterTurns + 3) & 3;
}

void SetQuarterTurns(ImageSource& source, int32_t turns) {
  // Out-of-range counts do nothing; otherwise the picture turns one step at a time, so the
  // rectangles follow every step.
  if (turns < 0 || turns > 3) return;
  while (source.quarterTurns < turns) TurnRight(source);
  while (source.quarterTurns > turns) TurnLeft(source);
}

}  // namespace velmora::app
