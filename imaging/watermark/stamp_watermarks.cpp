/*
 * Stamps the logo, then the text, onto one render. The logo is loaded anew on every call and held
 * by OwnedImage for the rest of the call. The text is drawn last, so it lies over the logo
 * wherever the two overlap.
 */
#include "imaging/watermark/stamp_watermarks.h"

#include "imaging/watermark/logo_watermark.h"
#include "imaging/watermark/text_watermark.h"

namespace velmora::imaging::watermark {

void StampWatermarks(const WatermarkSettings& settings, const WatermarkServices& services,
                     DibImage* image, const std::string& sourcePath) {
  if (image == nullptr || services.raster == nullptr) return;
  OwnedImage logo(services.raster, LoadLogo(settings, services));
  ApplyLogo(settings, services, image, logo.get());
  // The exact, unexpanded placeholder is never stamped; any other spelling is.
  if (settings.watermarkText != kExampleText) {
    DrawTextWatermark(settings, services, image, sourcePath);
  }
}

}  // namespace velmora::imaging::watermark
