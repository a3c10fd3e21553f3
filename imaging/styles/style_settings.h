// The job's style and mask choices: process-wide records reached through accessors,
// set to their start values when the program starts. The style and mask editors
// write them; the render pipeline and the previews read them.
#pragma once

#include <cstdint>

namespace velmora::imaging {

// Which kind of thumbnail style the job uses.
inline constexpr int32_t kStyleKindStyles = 0;  // a frame style from a .tbs template
inline constexpr int32_t kStyleKindMasks = 1;   // a mask picture from the Data folder

// Effect bits of the style selection. The effect row offers exactly the sums below.
inline constexpr int32_t kEffectCornerMask = 0x20;
inline constexpr int32_t kEffectSoftBorder = 0x10;
inline constexpr int32_t kEffectBevel = 0x04;
inline constexpr int32_t kEffectShadow = 0x02;

inline constexpr int32_t kEffectOriginal = kEffectCornerMask;                            // 32
inline constexpr int32_t kEffectSoftBorderOnly = kEffectCornerMask | kEffectSoftBorder;  // 48
inline constexpr int32_t kEffectBevelOnly = kEffectCornerMask | kEffectBevel;            // 36
inline constexpr int32_t kEffectShadowOnly = kEffectCornerMask | kEffectShadow;          // 34
inline constexpr int32_t kEffectBevelAndShadow =
    kEffectCornerMask | kEffectBevel | kEffectShadow;  // 38

// Colour values are Windows style: red in the low byte, then green, then blue.
inline constexpr uint32_t kDefaultStyleBackground = 0xDCDCDC;
// A background that is no colour: the style and mask steps leave the outside of the
// frame or mask transparent instead of laying the picture over a colour. Colour values
// never set the top byte, so no colour can be taken for it.
inline constexpr uint32_t kTransparentBackground = 0xFF000000;

// The stored style selection, in the order of the state file that holds it.
struct StyleSelection {
  uint32_t colour = kDefaultStyleBackground;  // kept with the selection; no renderer uses it
  int32_t styleIndex = 2;                     // entry of the style list
  int32_t secondStyleIndex = 2;               // stored pair; nothing else reads it
  int32_t effectFlags = kEffectBevelAndShadow;
  int32_t secondEffectFlags = kEffectBevelAndShadow;
};

// Mask options, nine 32-bit words in this order.
struct MaskSettings {
  int32_t fill = 1;            // 1 "Stretch to thumbnail", 0 "Fit to thumbnail size"
  int32_t byHeight = 0;        // dialog option; the renderer ignores it
  int32_t byWidth = 0;         // dialog option; the renderer ignores it
  int32_t invert = 0;          // "Invert Mask"
  int32_t cutByMask = 0;       // dialog option; the renderer ignores it
  int32_t flipHorizontal = 0;  // "Flip Horz"
  int32_t flipVertical = 0;    // "Flip Vert"
  int32_t turn = 0;            // quarter turns clockwise: 0 none, 1 90, 2 180, 3 270
  uint32_t background = kDefaultStyleBackground;  // laid under both kinds of style
};
static_assert(sizeof(MaskSettings) == 36);

// Accessors to the single records (never null).
int32_t* GetStyleKind();
void SetStyleKind(int32_t kind);
StyleSelection* GetStyleSelection();
MaskSettings* GetMaskSettings();
int32_t* GetMaskIndex();  // entry of the mask list; 0 means no mask

// Puts every record of this file back to its start value (start-up and tests).
void ResetStyleSettings();

}  // namespace velmora::imaging
