#include "imaging/styles/mask_render.h"

#include <sys/stat.h>

#include <atomic>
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

// Never destroyed, like the style list: see there.
DibImagePtr& PreparedSlot() {
  static auto* prepared = new DibImagePtr;
  return *prepared;
}

// What PrepareMask was asked for, made on the first look at the prepared mask: the
// default job and most commands never cut by a mask, and reading and turning the mask
// picture is a good part of a small command's start.
struct MaskRequest {
  int32_t index = 0;
  MaskSettings settings;
};

struct PendingMask {
  std::mutex lock;
  std::atomic<bool> pending{false};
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
  PreparedSlot() = std::move(mask);
}

}  // namespace

void FreePreparedMask() {
  PendingMask& pending = Pending();
  std::lock_guard<std::mutex> hold(pending.lock);
  pending.pending.store(false, std::memory_order_release);
  PreparedSlot().reset();
}

// Several batch workers may look first at once.
const DibImage* PreparedMask() {
  PendingMask& pending = Pending();
  if (pending.pending.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> hold(pending.lock);
    if (pending.pending.load(std::memory_order_relaxed)) {
      MakePreparedMask(pending.request);
      pending.pending.store(false, std::memory_order_release);
    }
  }
  return PreparedSlot().get();
}

void PrepareMask() {
  PendingMask& pending = Pending();
  std::lock_guard<std::mutex> hold(pending.lock);
  PreparedSlot().reset();
  pending.request = {*GetMaskIndex(), *GetMaskSettings()};
  pending.pending.store(true, std::memory_order_release);
}

void RenderMask(DibImage* image, uint32_t background) {
  RasterServices* raster = host::Raster();
  if (!image || !raster || *GetMaskIndex() == 0) return;
  const DibImage* mask = PreparedMask();
  if (!mask) return;
  const int32_t w = Width(image), h = Height(image);
  const bool stretch = GetMaskSettings()->fill != 0;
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
