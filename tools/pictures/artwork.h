// The artwork of the built-in pictures: a steel-blue panel look, lit from the top left.
#pragma once

#include <vector>

#include "tools/pictures/paint.h"

namespace velmora::tools::pictures {

struct Picture {
  int number;
  Canvas canvas;
};

// Every built-in picture, by ascending number.
std::vector<Picture> DrawBuiltInPictures();

// The program's logo, square, on a transparent background.
Canvas DrawLogo(int size);

}  // namespace velmora::tools::pictures
