// The logo and text watermark settings: one process-wide record that the watermark
// dialogs and velmora-cli edit and every render reads. It starts from the defaults
// below and is never stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "imaging/text/font_settings.h"

namespace velmora::imaging::watermark {

// Where a mark is anchored; the same seven codes serve the logo and the text.
enum AnchorCode : int32_t {
  kAnchorCenter = 0,
  kAnchorLeftTop = 1,
  kAnchorRightTop = 2,
  kAnchorLeftBottom = 3,
  kAnchorRightBottom = 4,
  kAnchorBottomCenter = 5,
  kAnchorTopCenter = 6,
};
inline constexpr int32_t kAnchorCount = 7;

// The list labels, in code order ("Center", "Left-Top", ...).
std::string_view AnchorLabel(int32_t code);
// The code whose label is `label` (letter case ignored), or none.
std::optional<int32_t> AnchorFromLabel(std::string_view label);

// Date used by the date tokens of the text.
enum DateSource : int32_t { kDateOfFile = 0, kDateNow = 1 };

// Colours are Windows colour values: red in the low byte, then green, then blue.
inline constexpr uint32_t ColourValue(uint32_t red, uint32_t green, uint32_t blue) {
  return red | (green << 8) | (blue << 16);
}

struct WatermarkSettings {
  // Logo.
  std::string logoPath;  // empty: no logo
  int32_t logoAnchor = kAnchorRightBottom;
  int32_t logoOpacity = 80;  // percent
  int32_t logoOffsetX = 10;
  int32_t logoOffsetY = 10;
  int32_t logoEmboss = 0;
  int32_t logoIconIndex = 0;  // entry used when the logo is an ".ico" file

  // Text.
  std::string watermarkText;  // UTF-8, may hold date tokens; empty: no text
  imaging::text::FontSpec textFont = imaging::text::DefaultFontSpec();
  uint32_t textColor = ColourValue(0, 0, 0);
  int32_t textOpacity = 80;  // percent
  int32_t textAnchor = kAnchorRightBottom;
  int32_t textOffsetX = 10;
  int32_t textOffsetY = 10;
  int32_t backgroundEnabled = 1;
  uint32_t backgroundColor = ColourValue(255, 255, 255);
  int32_t marginLeft = 6;
  int32_t marginRight = 6;
  int32_t marginTop = 3;
  int32_t marginBottom = 2;
  int32_t roundCorners = 1;
  float backgroundOpacity = 0.5f;  // fraction 0..1
  int32_t dateSource = kDateOfFile;
  int32_t fitToWidth = 0;
  int32_t liveUpdate = 1;  // read by the watermark dialogs only
};

// The process-wide record (never null).
WatermarkSettings* GetWatermarkSettings();

// The text that the render pipeline never stamps (compared before date expansion).
inline constexpr std::string_view kExampleText = "Example Text";

}  // namespace velmora::imaging::watermark
