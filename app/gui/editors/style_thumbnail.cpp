#include "app/gui/editors/style_thumbnail.h"

#include "host/plugin_host.h"
#include "imaging/fit.h"
#include "imaging/styles/style_render.h"
#include "imaging/styles/style_settings.h"
#include "app/gui/framework/dib_view.h"

namespace velmora::gui::editors {

DibImage* FittedSample(const DibImage* sample, int32_t box) {
  RasterServices* raster = host::Raster();
  if (!sample || !raster) return nullptr;
  return imaging::FitAndResample(*raster, sample, box, box, true);
}

QImage StyleThumbnail(const DibImage* picture, int32_t styleIndex, int32_t effectFlags,
                      uint32_t background) {
  RasterServices* raster = host::Raster();
  if (!picture || !raster) return {};
  DibImage* copy = raster->CopyImage32(picture, nullptr);
  if (!copy) return {};
  // The renderer reads the job's selection; lend it this cell's for the one call (all on
  // the window thread, and the dialog is modal).
  imaging::StyleSelection* selection = imaging::GetStyleSelection();
  const imaging::StyleSelection kept = *selection;
  selection->styleIndex = styleIndex;
  selection->effectFlags = effectFlags;
  imaging::RenderStyle(copy, background, imaging::HasTransparentPixels(copy));
  *selection = kept;
  QImage image = framework::ToQImage(copy, true);
  raster->FreeImage32(copy);
  return image;
}

}  // namespace velmora::gui::editors
