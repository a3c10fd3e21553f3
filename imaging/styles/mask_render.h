// Cuts a thumbnail by the selected mask picture: the mask's red channel becomes the
// thumbnail's transparency, then the thumbnail is laid over the background colour.
#pragma once

#include <cstdint>

#include "host/abi/dib_image.h"
#include "host/abi/raster_services.h"

namespace velmora::imaging {

// Loads the selected mask and applies invert, turn and flips of the mask settings, as
// they are now. Called when the styles dialog is confirmed (and by the command line
// before rendering). The picture is read on the first call of PreparedMask (RenderMask
// with mask index 0 never calls it). Without a usable selection the prepared mask stays
// empty.
void PrepareMask();

// Drops the prepared mask.
void FreePreparedMask();

// The prepared mask, or null. Safe from several threads.
const DibImage* PreparedMask();

// Applies the prepared mask, stretched to the picture or fitted into it, and lays the
// result over `background` (a colour value). Does nothing without a prepared mask or
// with mask index 0.
void RenderMask(DibImage* image, uint32_t background);

// The last step of RenderMask, shared with the mask preview: the resampled mask (the
// picture's size when stretched, else centred on it) scales the picture's own alpha,
// the picture is fully transparent outside a fitted mask, and the result is laid over
// `background` unless that is kTransparentBackground.
void ApplyResampledMask(RasterServices& raster, DibImage* image, const DibImage* resampled,
                        bool stretch, uint32_t background);

}  // namespace velmora::imaging
