// The smart rectangle placed on the part of the picture that draws the eye, instead of
// the centre: pixels are scored by edge strength, saturation and closeness to skin
// tones on a small working copy, and the rectangle of the target's proportions (the
// size the centred one has) slides along its free axis to where it holds the most.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/crop.h"

namespace velmora::imaging {

// Longest side of the working copy the scores are taken on.
inline constexpr int32_t kAttentionWorkingSide = 320;

// A picture as the scorer reads it: BGRA pixels (blue in the low byte), rows top-down.
struct AttentionPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// The same picture turned clockwise by n quarter turns (n taken modulo 4).
AttentionPicture TurnAttentionPicture(const AttentionPicture& picture, int32_t turns);

// The interest of each pixel of the picture, reduced by block averages to at most
// kAttentionWorkingSide on its longest side; *width and *height receive the map's size.
std::vector<float> AttentionScores(const AttentionPicture& picture, int32_t* width,
                                   int32_t* height);

// The rectangle of the target's proportions with the centred rectangle's size, moved
// along the free axis to the most interesting place. `picture` shows the picture as
// displayed (any scale; its proportions are those of displayedWidth x displayedHeight).
// Ties, such as a featureless picture, keep the position nearest the centre. False
// (rect untouched) when a size is not positive or the picture is empty.
bool ComputeAttentionRect(const AttentionPicture& picture, int32_t displayedWidth,
                          int32_t displayedHeight, int32_t targetWidth, int32_t targetHeight,
                          CropRect* rect);

}  // namespace velmora::imaging
