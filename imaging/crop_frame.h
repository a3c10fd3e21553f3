// The arithmetic of the crop frame the user pulls over the picture: which part a press
// holds, where each drag step puts the rectangle, and the arrow-key moves. Rectangles
// and points are fractions of the picture as displayed, so none of this depends on the
// display scale; the window only turns mouse and keys into these calls and draws.
#pragma once

#include <cstdint>

#include "imaging/crop.h"

namespace velmora::imaging {

// What a press on the frame holds: nothing, the picture (a new rectangle), the inside
// (a move), a corner handle or an edge handle.
enum class CropGrip : int32_t {
  kNone = 0,
  kNewRect = 1,
  kMove = 2,
  kTopLeft = 3,
  kTopRight = 4,
  kBottomLeft = 5,
  kBottomRight = 6,
  kLeftEdge = 7,
  kTopEdge = 8,
  kRightEdge = 9,
  kBottomEdge = 10,
};

bool IsCornerGrip(CropGrip grip);
bool IsEdgeGrip(CropGrip grip);

struct CropPoint {
  double x = 0.0;
  double y = 0.0;
};

// One drag from press to release. The grip changes on the way: a locked new rectangle
// becomes a corner drag once the mouse has left the press point both ways, and a locked
// corner that crosses the one opposite goes on as that corner's drag.
struct CropDrag {
  CropGrip grip = CropGrip::kNone;
  bool locked = false;  // only corners pull, and they keep the width-to-height ratio
  CropRect pressRect;
  CropPoint pressPoint;

  // The locked corner drag: the corner that stays, the size at the press and which way
  // the dragged corner lies from it.
  CropPoint fixed;
  float w0 = 0.0f;
  float h0 = 0.0f;
  int sx = 1;
  int sy = 1;
};

// The drag that a press of `grip` at `point` starts on `rect`.
CropDrag StartCropDrag(CropGrip grip, const CropRect& rect, CropPoint point, bool locked);

// Moves the held part of `rect` to `point` (a point on the picture, 0 to 1 both ways).
// The rectangle may come out with left > right or top > bottom until it is ordered.
void DragCropTo(CropDrag& drag, CropRect& rect, CropPoint point);

// The same rectangle with left <= right and top <= bottom.
CropRect OrderedCrop(const CropRect& rect);

// The rectangle moved without changing its size, stopping at the picture's edges.
CropRect MoveCropBy(const CropRect& rect, float dx, float dy);

// The target size of a corner drag of the main preview's guide lines with the
// proportion kept: the pointer is projected onto the box's diagonal in extended
// precision. bx and by are the pointer's distances from the centre, w0 x h0 the target
// at the press; neither side comes out below 2.
void ProjectCornerDrag(int32_t w0, int32_t h0, int32_t bx, int32_t by, int32_t* width,
                       int32_t* height);

}  // namespace velmora::imaging
