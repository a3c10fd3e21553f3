#include "imaging/styles/mask_render.h"

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <string>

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
// renders that took the old one keep it until they finish.
std::shared_ptr<DibImage>& PreparedSlot() {
  static auto* prepared = new std::shared_ptr<DibImage>;
  return *prepared;
}

// What PrepareMask was asked for, made on the first look at the prepared mask: the
// default job and most commands never cut by a mask, and reading and turning the mask
// picture is a good part of a small command's start.
struct MaskRequest {
  int32_t index = 0;
  MaskSettings settings;
};

// The lock guards the request and the prepared slot.
struct PendingMask {
  std::mutex lock;
  bool pending = false;
  MaskRequest request;
};

PendingMask& Pending() {
  static auto* pending = new PendingMask;
  return *pending;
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

void MakePreparedMask(const MaskRequest& request) {
  RasterServices* raster = host::Raster();
  const auto& masks = GetMaskList();
  if (!raster || request.index < 0 || static_cast<size_t>(request.index) >= masks.size()) return;
  const std::string& path = masks[request.index].path;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return;
  int32_t err = 0;
  DibImagePtr mask(host::ReadImage(path, nullptr, &err));
  if (!mask) return;

  const MaskSettings& settings = request.settings;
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
  PreparedSlot() = std::shared_ptr<DibImage>(mask.release(), DibImageDeleter{});
}

}  // namespace

void FreePreparedMask() {
  PendingMask& pending = Pending();
  std::lock_guard<std::mutex> hold(pending.lock);
  pending.pending = false;
  PreparedSlot().reset();
}

// Several threads may look first at once.
std::shared_ptr<const DibImage> SharedPreparedMask() {
  PendingMask& pending = Pending();
  std::lock_guard<std::mutex> hold(pending.lock);
  if (pending.pending) {
    MakePreparedMask(pending.request);
    pending.pending = false;
  }
  return PreparedSlot();
}

const DibImage* PreparedMask() { return SharedPreparedMask().get(); }

void PrepareMask() {
  PendingMask& pending = Pending();
  std::lock_guard<std::mutex> hold(pending.lock);
  PreparedSlot().reset();
  pending.request = {*GetMaskIndex(), *GetMaskSettings()};
  pending.pending = true;
}

void RenderMask(DibImage* image, uint32_t background) {
  if (*GetMaskIndex() == 0) return;  // the mask picture is not even read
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
