// The rounded corners of the preview and the information strip: a built-in corner
// picture's red byte says how much of the inside colour covers the outside colour
// (255 inside, 0 outside), so a band or a preview rounds off into the panel.
#pragma once

#include <QImage>
#include <cstdint>

namespace velmora::gui::framework {

// Colours are colour values (red in the low byte). Null when the picture is missing.
QImage RoundedCorner(int32_t pictureNumber, uint32_t insideColourValue,
                     uint32_t outsideColourValue);

}  // namespace velmora::gui::framework
