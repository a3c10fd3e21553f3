// The text watermark: one line (date tokens expanded) in the settings' font, colour and
// opacity, on an optional box with margins and rounded ends, anchored like the logo.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/abi/dib_image.h"
#include "imaging/dates/date_tokens.h"
#include "imaging/text/text_renderer.h"
#include "imaging/watermark/mark_position.h"
#include "imaging/watermark/watermark_services.h"
#include "imaging/watermark/watermark_settings.h"

namespace velmora::imaging::watermark {

// File names of the box's rounded ends in the Data folder.
inline constexpr const char* kLeftCapFile = "a-left.png";
inline constexpr const char* kRightCapFile = "a-right.png";

// Stamps the text of `settings` onto `image`: the box first (when enabled), then the
// text. Quietly does nothing when the text expands to "", or no font can be found.
void DrawTextWatermark(const WatermarkSettings& settings, const WatermarkServices& services,
                       DibImage* image, const std::string& sourcePath,
                       const imaging::dates::Clock& now = imaging::dates::SystemClockNow);

// Extent of an (expanded) line in the settings' font; 0 x 0 when no font is found.
imaging::text::TextExtent MeasureWatermarkText(const WatermarkSettings& settings, std::string_view text);

// Top-left of the text on a picture of imageWidth x imageHeight; (0, 0) when the text is
// empty, the picture or the extent is smaller than one pixel.
MarkPoint TextPosition(const WatermarkSettings& settings, int32_t imageWidth, int32_t imageHeight,
                       std::string_view text, imaging::text::TextExtent extent);

// The box around a text of cx x cy whose top-left is `textAt`: top-left and size. It
// sits one pixel lower than the margins alone would put it; with fitToWidth it spans the
// picture. Width or height 0 means no box.
struct BoxPlacement {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};
BoxPlacement PlaceTextBox(const WatermarkSettings& settings, int32_t imageWidth, MarkPoint textAt,
                          int32_t cx, int32_t cy);

// The box's pixel: its colour with alpha truncate(backgroundOpacity * 255).
uint32_t BoxPixel(const WatermarkSettings& settings);
// Box alpha cut by a cap mask's red: truncate(alpha * red * (float)(1/255)).
uint32_t MaskedAlpha(uint32_t alpha, uint32_t maskRed);
// Text alpha from coverage: truncate(opacity * 0.01f * coverage), so 100 gives 254 at
// full coverage.
uint32_t TextAlpha(int32_t opacityPercent, uint32_t coverage);
// A Windows colour value as an opaque-less pixel (alpha 0).
inline uint32_t ColourToPixel(uint32_t colour) {
  return MakePixel(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 0);
}

// The box for a text extent of cx x cy, or null (no size, no picture).
DibImage* MakeTextBox(const WatermarkSettings& settings, const WatermarkServices& services,
                      const DibImage* image, int32_t cx, int32_t cy);

// The text in its colour, alpha from its coverage and the opacity, or null.
DibImage* MakeTextImage(const WatermarkSettings& settings, const WatermarkServices& services,
                        const DibImage* image, std::string_view text);

// The text drawn in `textColour` over `fillColour` (Windows colour values) into a picture
// of exactly its extent, every alpha 15; null without a picture, or for an empty extent.
DibImage* RenderTextBitmap(const WatermarkServices& services, const imaging::text::TextRenderer& font,
                           const DibImage* image, std::string_view text, uint32_t textColour,
                           uint32_t fillColour);

}  // namespace velmora::imaging::watermark
