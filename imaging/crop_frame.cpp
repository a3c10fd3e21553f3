/*
 * Turns each mouse step of a crop drag into a new normalised rectangle. StartCropDrag records the
 * rectangle and point at the press, and for a locked corner it also records the fixed opposite
 * corner and the size. DragCropTo recomputes the rectangle from that press state on every call,
 * and it rewrites drag.grip when the drag becomes a corner drag or crosses over. Its results may
 * be unordered until OrderedCrop is applied. MoveCropBy serves key moves, and ProjectCornerDrag
 * serves the preview guides' corner drag in pixels.
 */
#include "imaging/crop_frame.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora::imaging {
namespace {

CropGrip CornerGrip(int sx, int sy) {
  if (sx < 0) return sy < 0 ? CropGrip::kTopLeft : CropGrip::kBottomLeft;
  return sy < 0 ? CropGrip::kTopRight : CropGrip::kBottomRight;
}

// The dragged corner follows the projection of the mouse offset on the diagonal, so the
// proportions at the press are kept; the corner opposite stays where it is.
void LockedCornerTo(CropDrag& drag, CropRect& rect, CropPoint c) {
  const double fx = drag.fixed.x, fy = drag.fixed.y;
  if ((c.x - fx) * drag.sx < 0 && (c.y - fy) * drag.sy < 0) {
    // Crossed the fixed corner both ways: go on as the opposite corner's drag.
    drag.sx = -drag.sx;
    drag.sy = -drag.sy;
    drag.grip = CornerGrip(drag.sx, drag.sy);
  }
  const int sx = drag.sx, sy = drag.sy;
  const double w0 = drag.w0, h0 = drag.h0;
  const double norm = w0 * w0 + h0 * h0;
  if (norm <= 0.0) return;
  // Absolute offsets keep the dragged corner on its own side of the fixed one unless both axes
  // cross, which the flip above handles.
  const double u = std::fabs(c.x - fx), v = std::fabs(c.y - fy);
  // s scales the press size to the mouse offset projected on the diagonal. For example, w0 0.4, h0
  // 0.2, fixed (0.2, 0.3) and mouse (0.8, 0.5) give s = (0.24 + 0.04) / 0.2 = 1.4, so the corner
  // goes to (0.76, 0.58) and stays 2:1.
  const double s = (u * w0 + v * h0) / norm;
  double dx = fx + sx * s * w0;
  double dy = fy + sy * s * h0;
  // A side that leaves the picture is clamped and the other side is recomputed from the ratio, so
  // the ratio survives the clamp. The y check comes second and may pull x back in again.
  if (dx > 1.0 || dx < 0.0) {
    dx = std::clamp(dx, 0.0, 1.0);
    if (w0 > 0.0) dy = fy + sy * std::fabs(dx - fx) * h0 / w0;
  }
  if (dy > 1.0 || dy < 0.0) {
    dy = std::clamp(dy, 0.0, 1.0);
    if (h0 > 0.0) dx = fx + sx * std::fabs(dy - fy) * w0 / h0;
  }
  const auto f = [](double value) { return static_cast<float>(value); };
  rect.left = f(sx < 0 ? dx : fx);
  rect.right = f(sx < 0 ? fx : dx);
  rect.top = f(sy < 0 ? dy : fy);
  rect.bottom = f(sy < 0 ? fy : dy);
}

// Sides come in doubled, so only a non-positive result is raised, to 2.
int32_t AtLeastTwo(int32_t side) { return side <= 0 ? 2 : side; }

}  // namespace

// This relies on the four corners being contiguous in CropGrip; IsEdgeGrip relies on the edges
// coming last.
bool IsCornerGrip(CropGrip grip) {
  return grip >= CropGrip::kTopLeft && grip <= CropGrip::kBottomRight;
}

bool IsEdgeGrip(CropGrip grip) { return grip >= CropGrip::kLeftEdge; }

CropDrag StartCropDrag(CropGrip grip, const CropRect& rect, CropPoint point, bool locked) {
  CropDrag drag;
  drag.grip = grip;
  drag.locked = locked;
  drag.pressRect = rect;
  drag.pressPoint = point;
  // For example, kTopRight gives sx = 1, sy = -1 and fixed = (left, bottom) of the ordered
  // rectangle.
  if (locked && IsCornerGrip(grip)) {
    const CropRect r = OrderedCrop(rect);
    drag.w0 = r.right - r.left;
    drag.h0 = r.bottom - r.top;
    drag.sx = (grip == CropGrip::kTopRight || grip == CropGrip::kBottomRight) ? 1 : -1;
    drag.sy = (grip == CropGrip::kBottomLeft || grip == CropGrip::kBottomRight) ? 1 : -1;
    drag.fixed = {drag.sx > 0 ? r.left : r.right, drag.sy > 0 ? r.top : r.bottom};
  }
  return drag;
}

void DragCropTo(CropDrag& drag, CropRect& rect, CropPoint c) {
  const float cx = static_cast<float>(c.x), cy = static_cast<float>(c.y);
  const CropRect& press = drag.pressRect;
  const float w0 = press.right - press.left;
  const float h0 = press.bottom - press.top;
  switch (drag.grip) {
    case CropGrip::kLeftEdge:
      rect.left = cx;
      break;
    case CropGrip::kTopEdge:
      rect.top = cy;
      break;
    case CropGrip::kRightEdge:
      rect.right = cx;
      break;
    case CropGrip::kBottomEdge:
      rect.bottom = cy;
      break;
    case CropGrip::kMove:
      // Each step is measured from the press, so the grab point stays under the mouse. For
      // example, press rect 0.6 to 0.9 grabbed at 0.7 with the mouse at 0.95 gives left 0.85 and
      // right 1.15, which is clamped to 0.7 to 1.0 with the width kept.
      rect.left = cx - (static_cast<float>(drag.pressPoint.x) - press.left);
      rect.top = cy - (static_cast<float>(drag.pressPoint.y) - press.top);
      rect.right = rect.left + w0;
      rect.bottom = rect.top + h0;
      if (rect.right > 1.0f) rect.right = 1.0f, rect.left = 1.0f - w0;
      if (rect.left < 0.0f) rect.left = 0.0f, rect.right = w0;
      if (rect.top < 0.0f) rect.top = 0.0f, rect.bottom = h0;
      if (rect.bottom > 1.0f) rect.bottom = 1.0f, rect.top = 1.0f - h0;
      break;
    case CropGrip::kNewRect:
      if (drag.locked) {
        // The press point becomes the fixed corner once the mouse has left it both ways.
        const float dx = cx - static_cast<float>(drag.pressPoint.x);
        const float dy = cy - static_cast<float>(drag.pressPoint.y);
        // While either offset is zero there is no direction yet, so the rectangle stays as it is.
        if (dx == 0.0f || dy == 0.0f) break;
        drag.fixed = drag.pressPoint;
        drag.w0 = std::fabs(w0);
        drag.h0 = std::fabs(h0);
        drag.sx = dx > 0 ? 1 : -1;
        drag.sy = dy > 0 ? 1 : -1;
        // Switching the grip sends later steps through the corner path below, using the press
        // rectangle's size as the ratio.
        drag.grip = CornerGrip(drag.sx, drag.sy);
        LockedCornerTo(drag, rect, c);
      } else {
        rect.left = static_cast<float>(drag.pressPoint.x);
        rect.top = static_cast<float>(drag.pressPoint.y);
        rect.right = cx;
        rect.bottom = cy;
      }
      break;
    default: {
      const CropGrip grip = drag.grip;
      if (!IsCornerGrip(grip)) break;
      if (drag.locked) {
        LockedCornerTo(drag, rect, c);
        break;
      }
      if (grip == CropGrip::kTopLeft || grip == CropGrip::kBottomLeft) rect.left = cx;
      if (grip == CropGrip::kTopRight || grip == CropGrip::kBottomRight) rect.right = cx;
      if (grip == CropGrip::kTopLeft || grip == CropGrip::kTopRight) rect.top = cy;
      if (grip == CropGrip::kBottomLeft || grip == CropGrip::kBottomRight) rect.bottom = cy;
      break;
    }
  }
}

CropRect OrderedCrop(const CropRect& rect) {
  CropRect ordered = rect;
  if (ordered.left > ordered.right) std::swap(ordered.left, ordered.right);
  if (ordered.top > ordered.bottom) std::swap(ordered.top, ordered.bottom);
  return ordered;
}

CropRect MoveCropBy(const CropRect& rect, float dx, float dy) {
  CropRect moved = OrderedCrop(rect);
  const float w = moved.right - moved.left, h = moved.bottom - moved.top;
  // The upper bound never drops below 0, so a rectangle wider than the picture sticks at the left
  // edge. For example, w 0.3, left 0.6 and dx 0.2 give clamp(0.8, 0, 0.7) = 0.7.
  moved.left = std::clamp(moved.left + dx, 0.0f, std::max(0.0f, 1.0f - w));
  moved.top = std::clamp(moved.top + dy, 0.0f, std::max(0.0f, 1.0f - h));
  moved.right = moved.left + w;
  moved.bottom = moved.top + h;
  return moved;
}

void ProjectCornerDrag(int32_t w0, int32_t h0, int32_t bx, int32_t by, int32_t* width,
                       int32_t* height) {
  using Extended = long double;
  const Extended W0 = w0, H0 = h0, BX = bx, BY = by;
  const Extended c = W0 + std::trunc(H0 * (H0 / W0));
  const Extended d = H0 + std::trunc(W0 * (W0 / H0));
  const Extended t = std::sqrt(d * d + c * c) / d * BY;
  // The root equals |BY| * c / d, since t >= |BY|. For example, a 200x100 press with bx 150 and by
  // 50 gives c = 250, d = 500, t ≈ 55.9, root 25 and s = 0.7, so 280 x 140.
  const Extended s = (std::sqrt(t * t - BY * BY) + BX) / c;
  *width = AtLeastTwo(2 * static_cast<int32_t>(std::trunc(W0 * s)));
  *height = AtLeastTwo(2 * static_cast<int32_t>(std::trunc(H0 * s)));
}

}  // namespace velmora::imaging
