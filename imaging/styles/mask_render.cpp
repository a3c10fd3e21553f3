#include "imaging/styles/mask_render.h"

#include <sys/stat.h>

#include <mutex>

#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/fit.h"
#include "imaging/quarter_turns.h"
#include "imaging/styles/piece_drawing.h"
#include "imaging/styles/style_library.h"
#include "imaging/styles/style_settings.h"
#include "imaging/styles/thumbnail_style.h"

namespace velmora::imaging {
namespace {

// Never destroyed, like the style list: see there. Preparing replaces the pointer;
// renders that took the old one keep it alive until they finish.
struct PreparedSlot {
  std::mutex lock;
  std::shared_ptr<DibImage> mask;
};

PreparedSlot& Prepared() {
  static auto* prepared = new PreparedSlot;
  return *prepared;
}

void SetPrepared(std::shared_ptr<DibImage> mask) {
  PreparedSlot& slot = Prepared();
  std::lock_guard<std::mutex> hold(slot.lock);
  slot.mask = std::move(mask);
}

void InvertColours(DibImage* image) {
  uint32_t* pixels = Pixels(image);
  const int64_t count = int64_t{Width(image)} * Height(image);
  for (int64_t i = 0; i < count; ++i) pixels[i] ^= 0x00FFFFFF;  // 255 - v for B, G, R
}

// The prepared mask brought to the picture's size (stretched) or fitted inside it.
DibImage* ResampleMask(RasterServices& raster, const DibImage* mask, int32_t w, int32_t h,
                       bool stretch) {
  if (stretch) {
    DibImage* resampled = raster.CreateImage32(w, h, nullptr);
    if (resampled) raster.ScaleInto(mask, resampled);
    return resampled;
  }
  // The box is the picture's own proportions fitted into its size, which can come out a
  // pixel short where the product truncates.
  FittedSize box;
  if (!FitSize(w, h, w, h, &box)) return nullptr;
  return FitAndResample(raster, mask, box.width, box.height, true);
}

}  // namespace

void FreePreparedMask() { SetPrepared(nullptr); }

const DibImage* PreparedMask() { return SharedPreparedMask().get(); }

std::shared_ptr<const DibImage> SharedPreparedMask() {
  PreparedSlot& slot = Prepared();
  std::lock_guard<std::mutex> hold(slot.lock);
  return slot.mask;
}

void PrepareMask() {
  FreePreparedMask();
  RasterServices* raster = host::Raster();
  const int32_t index = *GetMaskIndex();
  const auto& masks = GetMaskList();
  if (!raster || index < 0 || static_cast<size_t>(index) >= masks.size()) return;
  struct stat info {};
  if (stat(masks[index].path.c_str(), &info) != 0) return;
  int32_t err = 0;
  DibImagePtr mask(host::ReadImage(masks[index].path, nullptr, &err));
  if (!mask) return;

  const MaskSettings& settings = *GetMaskSettings();
  if (settings.invert) InvertColours(mask.get());
  switch (settings.turn) {
    case 1:
      raster->RotateClockwise(mask.get());
      break;
    case 2:
      raster->ReversePixels(mask.get());
      break;
    case 3:
      raster->RotateCounterClockwise(mask.get());
      break;
    default:
      break;
  }
  if (settings.flipHorizontal && settings.flipVertical) {
    raster->Rotate180(mask.get());  // both flips are a half turn
  } else if (settings.flipHorizontal) {
    raster->MirrorHorizontal(mask.get());
  } else if (settings.flipVertical) {
    raster->FlipVertical(mask.get());
  }
  SetPrepared(std::shared_ptr<DibImage>(mask.release(), DibImageDeleter{}));
}

void RenderMask(DibImage* image, uint32_t background) {
  const std::shared_ptr<const DibImage> mask = SharedPreparedMask();
  RenderMask(image, mask.get(), *GetMaskIndex(), *GetMaskSettings(), background);
}

void RenderMask(DibImage* image, const DibImage* mask, int32_t maskIndex,
                const MaskSettings& settings, uint32_t background) {
  RasterServices* raster = host::Raster();
  if (!image || !raster || !mask || maskIndex == 0) return;
  const int32_t w = Width(image), h = Height(image);
  const bool stretch = settings.fill != 0;
  DibImagePtr resampled(ResampleMask(*raster, mask, w, h, stretch));
  if (!resampled) return;
  ApplyResampledMask(*raster, image, resampled.get(), stretch, background);
}

void ApplyResampledMask(RasterServices& raster, DibImage* image, const DibImage* resampled,
                        bool stretch, uint32_t background) {
  if (!image || !resampled) return;
  const int32_t w = Width(image), h = Height(image);
  // The mask scales the picture's own alpha. Outside a fitted mask the picture is
  // fully transparent, so only the background shows there.
  const int32_t mw = Width(resampled), mh = Height(resampled);
  if (stretch || (mw == w && mh == h)) {
    SetAlphaFromPiece(image, resampled, 0, 0);
  } else {
    DibImagePtr whole(raster.CreateImage32(w, h, nullptr));
    if (!whole) return;
    raster.FillImage32(whole.get(), 0xFF000000);
    DrawPiece(whole.get(), resampled, w / 2 - mw / 2, h / 2 - mh / 2);
    SetAlphaFromPiece(image, whole.get(), 0, 0);
  }
  if (background != kTransparentBackground) {
    raster.FlattenOnColour(image, ColourValueToPixel(background));
  }
}

}  // namespace velmora::imaging
