// Frames a thumbnail with the selected style template and effect, then lays it over
// the background colour so that the result is opaque.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"
#include "imaging/styles/style_settings.h"

namespace velmora::imaging {

// Applies the style and effect flags of `selection`. With the shadow effect the picture is
// replaced by a larger one (the old one is freed). A picture not larger than the
// style's minimum size, or a selection naming no loaded style, is left as it is.
// `background` is a colour value (red in the low byte).
// `ownAlpha`: the picture carries transparency of its own (its file has an alpha
// channel); it is then laid over the background colour before the style shapes it, so
// the frame's pieces under it do not show through. Without a background colour its
// alpha is kept and the style's shape scales it.
void RenderStyle(DibImage*& image, const StyleSelection& selection, uint32_t background,
                 bool ownAlpha = false);
// The same with the selection record as it is now (the editors' previews of the
// working copy).
void RenderStyle(DibImage*& image, uint32_t background, bool ownAlpha = false);

// Whether some pixel is not opaque: what the previews of a sample, which know no file,
// pass as `ownAlpha`.
bool HasTransparentPixels(const DibImage* image);

// What the shadow frame of the selection adds across and down; 0 without one. The
// pipeline takes these off the target before resizing.
int32_t StyleFrameWidth(const StyleSelection& selection);
int32_t StyleFrameHeight(const StyleSelection& selection);
// The same for the selection record as it is now.
int32_t StyleFrameWidth();
int32_t StyleFrameHeight();

}  // namespace velmora::imaging
