// The style sheets of the skin: one for whole windows and one per skinned button. They
// name the skin's pictures as url(skin:NAME).
#pragma once

#include <string>

#include "tools/skin/skin_artwork.h"

namespace velmora::tools::skin {

// The picture of a button in a look; the double-density twin adds "@2x" before ".png",
// where the style engine looks for it on dense screens.
std::string PictureName(const ButtonArt& button, Look look, int scale);

std::string WindowSheet();
std::string ButtonSheet(const ButtonArt& button);

}  // namespace velmora::tools::skin
