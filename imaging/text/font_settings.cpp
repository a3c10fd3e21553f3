/*
 * Turns point sizes into negative screen-pixel LOGFONT heights and builds the default watermark
 * font with that conversion.
 */
#include "imaging/text/font_settings.h"

#include <cmath>

namespace velmora::imaging::text {

int32_t HeightForPoints(long double points) {
  // Example: 10 points gives -floor(10 * 96 / 72) = -floor(13.33) = -13, a 13-pixel em.
  return -static_cast<int32_t>(std::floor(points * kScreenDpi / 72.0L));
}

FontSpec DefaultFontSpec() {
  FontSpec fontSpec;
  fontSpec.faceName = "Verdana";
  fontSpec.height = HeightForPoints(10);
  return fontSpec;
}

}  // namespace velmora::imaging::text
