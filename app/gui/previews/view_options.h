// The main window's view options, handed to the main preview: the resize switch, the
// default target, a few words of the original record kept in their places, the
// sharpen strength shown by default and the preview's background colour.
#pragma once

#include <cstdint>

namespace velmora::gui::previews {

struct ViewOptions {
  int32_t resizeEnabled = 1;  // always equals the job's resize switch
  int32_t defaultWidth = 320;
  int32_t defaultHeight = 240;
  int32_t flags[3] = {1, 1, 1};
  int32_t reserved[5] = {0, 0, 0, 0, 0};
  int32_t lastFlag = 1;
  float strength = 0.15f;
  uint32_t background = 0xDCDCDC;  // colour value: red, green and blue 220
};

}  // namespace velmora::gui::previews
