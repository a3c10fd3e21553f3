// Both watermarks in the order every render stamps them: the logo, then the text
// (unless the text is the dialog's placeholder "Example Text"), then the logo is freed.
#pragma once

#include <string>

#include "host/abi/dib_image.h"
#include "imaging/watermark/watermark_services.h"
#include "imaging/watermark/watermark_settings.h"

namespace velmora::imaging::watermark {

void StampWatermarks(const WatermarkSettings& settings, const WatermarkServices& services,
                     DibImage* image, const std::string& sourcePath);

}  // namespace velmora::imaging::watermark
