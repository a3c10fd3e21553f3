// The four words the program hands the PNG writer: colour mode (1 an 8-bit palette,
// 2 colour, 3 colour with alpha), interlaced (0 or 1), a word that is always 0, and a
// fourth value the program keeps (1 at start) that does not change how files are made.
#pragma once

#include <cstdint>

namespace velmora::formats::png {

enum class PngColourMode : int32_t { kPalette = 1, kColour = 2, kColourAlpha = 3 };

struct PngWriteSettings {
  int32_t colourMode = 2;
  int32_t interlaced = 0;
  int32_t reserved = 0;
  int32_t fourth = 1;
};
static_assert(sizeof(PngWriteSettings) == 16);

// What a write does with the settings: an unknown colour mode writes plain colour, as
// the settings dialog shows it.
inline PngColourMode EffectiveColourMode(const PngWriteSettings& settings) {
  switch (settings.colourMode) {
    case 1:
      return PngColourMode::kPalette;
    case 3:
      return PngColourMode::kColourAlpha;
    default:
      return PngColourMode::kColour;
  }
}

}  // namespace velmora::formats::png
