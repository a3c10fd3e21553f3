/*
 * Shows a picture centred in the control, scaled down when it does not fit, and draws the crop
 * rectangle over it; the rectangle is kept in fractions from 0 to 1 of the picture. A mouse press
 * picks a mode by hit test. Each move turns the mouse position into fractions and changes the
 * rectangle by that mode, and the release puts the edges back in order; arrow keys nudge the
 * rectangle instead. Each drag or nudge series sends start, step and end codes through Notify.
 * While locked, corner drags and new rectangles keep the proportions the rectangle had at the
 * press.
 */
#include "app/gui/controls/crop_frame_editor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "host/plugin_host.h"
#include "imaging/fit.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/window_background.h"

namespace velmora::gui::controls {
namespace {

// A picture at least this much smaller than the client on both axes is shown at full size; any
// other picture is fitted into the client less this margin.
constexpr int kFitMargin = 16;  // the display fit leaves this much of the client free
const QColor kFrameColour(255, 255, 80);
const QColor kHandleColour(226, 226, 226);
constexpr int kHandleHalf = 3;  // handles are 7 x 7
constexpr int kCornerGap = 4;   // sides stop this short of the corners
constexpr int kMidGapHalf = 4;  // room for the edge handle around a side's middle
constexpr int kBigStep = 10;    // display pixels an arrow moves with Shift

// Half-open interval test [low, high).
bool In(int value, int low, int high) { return value >= low && value < high; }

// sx and sy give the dragged corner's side of the fixed corner, with -1 for left or top; for
// example sx = 1, sy = -1 gives kTopRight.
int32_t CornerMode(int sx, int sy) {
  if (sx < 0) return sy < 0 ? CropFrameEditor::kTopLeft : CropFrameEditor::kBottomLeft;
  return sy < 0 ? CropFrameEditor::kTopRight : CropFrameEditor::kBottomRight;
}

// Relies on the four corner modes being numbered one after another, from 3 to 6.
bool IsCorner(int32_t mode) {
  return mode >= CropFrameEditor::kTopLeft && mode <= CropFrameEditor::kBottomRight;
}

}  // namespace

// Images come from the host's raster services and go back to them; if none are available, nothing
// is freed.
void CropFrameEditor::Freer::operator()(DibImage* image) const {
  if (RasterServices* raster = host::Raster()) raster->FreeImage32(image);
}

CropFrameEditor::CropFrameEditor(QWidget* parent) : framework::OwnControl({}, parent) {
  // paintEvent fills the whole client itself. Mouse tracking lets the cursor follow the hit test
  // without a button held, and strong focus lets arrow keys reach keyPressEvent.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

CropFrameEditor::~CropFrameEditor() = default;

bool CropFrameEditor::IsLocked() const { return locked_; }

void CropFrameEditor::SetPicture(DibImage* picture) {
  // The editor owns the picture; reset frees the one it held before.
  full_.reset(picture);
  LayOut();
  update();
}

void CropFrameEditor::LayOut() {
  display_ = QImage();
  RasterServices* raster = host::Raster();
  if (!full_ || raster == nullptr) return;
  const int32_t w = Width(full_.get()), h = Height(full_.get());
  // For example, a 300 x 200 picture in a 400 x 300 control is shown pixel for pixel, while a 400
  // x 200 picture in the same control is resampled to fit 384 x 284.
  if (w + kFitMargin < width() && h + kFitMargin < height()) {
    display_ = framework::ToQImage(full_.get(), true);
    return;
  }
  DibImage* fitted = imaging::FitAndResample(*raster, full_.get(), width() - kFitMargin,
                                             height() - kFitMargin, false);
  // If resampling fails, display_ stays null, so nothing is drawn and every hit test returns
  // kNone.
  if (fitted == nullptr) return;
  display_ = framework::ToQImage(fitted, true);
  // The resampled image is freed once it has been converted.
  raster->FreeImage32(fitted);
}

void CropFrameEditor::resizeEvent(QResizeEvent* event) {
  framework::OwnControl::resizeEvent(event);
  // The fit depends on the client size, so it is redone on each resize.
  LayOut();
}

// A rectangle from elsewhere (a job file, say) is kept on the picture.
void CropFrameEditor::SetRect(const imaging::CropRect& rect) {
  // A NaN left or top becomes 0 and a NaN right or bottom becomes 1. Any other value is clamped to
  // the picture, but the edges are not put in order here.
  const auto onPicture = [](float value, float fallback) {
    return std::isnan(value) ? fallback : std::clamp(value, 0.0f, 1.0f);
  };
  rect_ = {onPicture(rect.left, 0.0f), onPicture(rect.top, 0.0f), onPicture(rect.right, 1.0f),
           onPicture(rect.bottom, 1.0f)};
  update();
}

QRect CropFrameEditor::PicturePlacement() const {
  if (display_.isNull()) return {};
  const int pw = display_.width(), ph = display_.height();
  // The picture is centred: a 200 pixel wide picture in a 300 pixel wide control starts at x = 150
  // - 100 = 50.
  return QRect(width() / 2 - pw / 2, height() / 2 - ph / 2, pw, ph);
}

QRect CropFrameEditor::ScreenRect() const {
  const QRect place = PicturePlacement();
  if (place.isEmpty()) return {};
  const double pw = place.width(), ph = place.height();
  // min and max are taken so that a rectangle whose edges crossed during a drag is still drawn the
  // right way round.
  const int l = place.x() + static_cast<int>(pw * std::min(rect_.left, rect_.right));
  const int t = place.y() + static_cast<int>(ph * std::min(rect_.top, rect_.bottom));
  const int r = place.x() + static_cast<int>(pw * std::max(rect_.left, rect_.right));
  const int b = place.y() + static_cast<int>(ph * std::max(rect_.top, rect_.bottom));
  return QRect(QPoint(l, t), QPoint(r, b));  // right and bottom are the edges' own pixels
}

QPointF CropFrameEditor::ToFractions(QPoint point) const {
  const QRect place = PicturePlacement();
  if (place.isEmpty()) return {};
  const int pw = place.width(), ph = place.height();
  // A point off the picture is clamped to its border, so a drag past the edge gives 0 or 1. For
  // example, x = place.x() + 50 on a 200 pixel wide picture gives 0.25.
  const float x = static_cast<float>(std::min(pw, std::max(0, point.x() - place.x()))) / pw;
  const float y = static_cast<float>(std::min(ph, std::max(0, point.y() - place.y()))) / ph;
  return {x, y};
}

int32_t CropFrameEditor::HitTest(QPoint point) const {
  const QRect place = PicturePlacement();
  if (place.isEmpty()) return kNone;
  const QRect screen = ScreenRect();
  const int L = screen.left(), T = screen.top(), R = screen.right(), B = screen.bottom();
  const int x = point.x(), y = point.y();
  // Corners are tested first, so they win where they overlap the edge zones. Each corner zone is 9
  // pixels square and reaches further inside the rectangle than outside it.
  if (In(x, L - 4, L + 5) && In(y, T - 4, T + 5)) return kTopLeft;
  if (In(x, R - 5, R + 4) && In(y, T - 4, T + 5)) return kTopRight;
  if (In(x, L - 4, L + 5) && In(y, B - 5, B + 4)) return kBottomLeft;
  if (In(x, R - 5, R + 4) && In(y, B - 5, B + 4)) return kBottomRight;
  // Edge zones are 6 pixels across and only cover the span between the top and bottom, or the left
  // and right, lines.
  if (In(x, L - 3, L + 3) && In(y, T, B)) return kLeftEdge;
  if (In(x, R - 3, R + 3) && In(y, T, B)) return kRightEdge;
  if (In(x, L, R) && In(y, T - 3, T + 3)) return kTopEdge;
  if (In(x, L, R) && In(y, B - 3, B + 3)) return kBottomEdge;
  if (In(x, L, R) && In(y, T, B)) return kMove;
  // Outside the rectangle but on the picture, a press starts a new rectangle.
  if (place.contains(point)) return kNewRect;
  return kNone;
}

Qt::CursorShape CropFrameEditor::CursorFor(int32_t hit) const {
  switch (hit) {
    case kNewRect:
      return Qt::CrossCursor;
    case kMove:
      return Qt::SizeAllCursor;
    case kTopLeft:
    case kBottomRight:
      return Qt::SizeFDiagCursor;
    case kTopRight:
    case kBottomLeft:
      return Qt::SizeBDiagCursor;
    case kLeftEdge:
    case kRightEdge:
      // Locked edges do not pull, so they show the plain arrow.
      return IsLocked() ? Qt::ArrowCursor : Qt::SizeHorCursor;
    case kTopEdge:
    case kBottomEdge:
      return IsLocked() ? Qt::ArrowCursor : Qt::SizeVerCursor;
    default:
      return Qt::ArrowCursor;
  }
}

void CropFrameEditor::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || mode_ != kNone) return;
  const QPoint point = event->position().toPoint();
  const int32_t hit = HitTest(point);
  // The rectangle at the press is what later moves and locked drags measure from.
  pressRect_ = rect_;
  if (hit == kNone) return;
  // Modes from kLeftEdge on are the edge handles, which a locked editor refuses.
  if (hit >= kLeftEdge && IsLocked()) return;
  mode_ = hit;
  pressPoint_ = ToFractions(point);
  if (IsCorner(hit) && IsLocked()) StartLockedCorner(hit);
  // A new rectangle is pulled out by its bottom-right corner, so it gets that corner's cursor.
  setCursor(CursorFor(hit == kNewRect ? kBottomRight : hit));
  emit Notify(kDragStartCode);
}

void CropFrameEditor::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (mode_ == kNone) {
    // Outside a drag, the cursor only follows the hit test while no button is down.
    if (event->buttons() == Qt::NoButton) setCursor(CursorFor(HitTest(point)));
    return;
  }
  DragTo(ToFractions(point));
  update();
  emit Notify(kDragStepCode);
}

void CropFrameEditor::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || mode_ == kNone) return;
  mode_ = kNone;
  // Edge and corner drags may have crossed the opposite edge; ordering here leaves left <= right
  // and top <= bottom after every drag.
  Order();
  setCursor(CursorFor(HitTest(event->position().toPoint())));
  emit Notify(kDragEndCode);
  update();
}

void CropFrameEditor::DragTo(QPointF c) {
  const float cx = static_cast<float>(c.x()), cy = static_cast<float>(c.y());
  // Width and height at the press; the move and the locked new rectangle use them, so a locked new
  // rectangle takes the proportions of the rectangle it replaces.
  const float w0 = pressRect_.right - pressRect_.left;
  const float h0 = pressRect_.bottom - pressRect_.top;
  switch (mode_) {
    case kLeftEdge:
      rect_.left = cx;
      break;
    case kTopEdge:
      rect_.top = cy;
      break;
    case kRightEdge:
      rect_.right = cx;
      break;
    case kBottomEdge:
      rect_.bottom = cy;
      break;
    case kMove:
      // The press point keeps its offset inside the rectangle. For example, a press 0.1 right of
      // the left edge keeps the left edge at cx - 0.1.
      rect_.left = cx - (static_cast<float>(pressPoint_.x()) - pressRect_.left);
      rect_.top = cy - (static_cast<float>(pressPoint_.y()) - pressRect_.top);
      rect_.right = rect_.left + w0;
      rect_.bottom = rect_.top + h0;
      // Each axis is pushed back inside the picture without changing the size; the right and
      // bottom tests come first so that the left and top tests have the last word.
      if (rect_.right > 1.0f) rect_.right = 1.0f, rect_.left = 1.0f - w0;
      if (rect_.left < 0.0f) rect_.left = 0.0f, rect_.right = w0;
      if (rect_.top < 0.0f) rect_.top = 0.0f, rect_.bottom = h0;
      if (rect_.bottom > 1.0f) rect_.bottom = 1.0f, rect_.top = 1.0f - h0;
      break;
    case kNewRect:
      if (IsLocked()) {
        // The press point becomes the fixed corner once the mouse has left it both ways.
        const float dx = cx - static_cast<float>(pressPoint_.x());
        const float dy = cy - static_cast<float>(pressPoint_.y());
        // Until the mouse has moved on both axes the direction is unknown, so nothing changes yet.
        if (dx == 0.0f || dy == 0.0f) break;
        fixed_ = pressPoint_;
        w0_ = std::fabs(w0);
        h0_ = std::fabs(h0);
        sx_ = dx > 0 ? 1 : -1;
        sy_ = dy > 0 ? 1 : -1;
        // From here on the mode is a corner mode, so later moves take the default branch into
        // LockedCornerTo.
        mode_ = CornerMode(sx_, sy_);
        LockedCornerTo(c);
      } else {
        // The rectangle runs from the press point to the mouse and may be reversed until the
        // release orders it.
        rect_.left = static_cast<float>(pressPoint_.x());
        rect_.top = static_cast<float>(pressPoint_.y());
        rect_.right = cx;
        rect_.bottom = cy;
      }
      break;
    default:
      if (!IsCorner(mode_)) break;
      if (IsLocked()) {
        LockedCornerTo(c);
        break;
      }
      if (mode_ == kTopLeft || mode_ == kBottomLeft) rect_.left = cx;
      if (mode_ == kTopRight || mode_ == kBottomRight) rect_.right = cx;
      if (mode_ == kTopLeft || mode_ == kTopRight) rect_.top = cy;
      if (mode_ == kBottomLeft || mode_ == kBottomRight) rect_.bottom = cy;
      break;
  }
}

void CropFrameEditor::StartLockedCorner(int32_t mode) {
  imaging::CropRect r = pressRect_;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  // With the edges ordered, the size is positive. The fixed corner is the one opposite the dragged
  // one; for kTopLeft, sx and sy are -1 and the fixed corner is (right, bottom).
  w0_ = r.right - r.left;
  h0_ = r.bottom - r.top;
  sx_ = (mode == kTopRight || mode == kBottomRight) ? 1 : -1;
  sy_ = (mode == kBottomLeft || mode == kBottomRight) ? 1 : -1;
  fixed_ = QPointF(sx_ > 0 ? r.left : r.right, sy_ > 0 ? r.top : r.bottom);
}

// The dragged corner follows the projection of the mouse offset on the diagonal, so the
// proportions at the press are kept; the corner opposite stays where it is.
void CropFrameEditor::LockedCornerTo(QPointF c) {
  const double fx = fixed_.x(), fy = fixed_.y();
  // Both offsets must have the opposite sign to the drag direction to flip. Because the offsets
  // below are taken as absolute values, crossing the fixed corner on one axis only does not flip
  // the rectangle.
  if ((c.x() - fx) * sx_ < 0 && (c.y() - fy) * sy_ < 0) {
    // Crossed the fixed corner both ways: go on as the opposite corner's drag.
    sx_ = -sx_;
    sy_ = -sy_;
    mode_ = CornerMode(sx_, sy_);
  }
  const double w0 = w0_, h0 = h0_;
  const double norm = w0 * w0 + h0 * h0;
  // A rectangle with no size at the press has no direction to keep, so it stays as it is.
  if (norm <= 0.0) return;
  const double u = std::fabs(c.x() - fx), v = std::fabs(c.y() - fy);
  // Traced: fixed (0.2, 0.2), w0 0.4, h0 0.2, mouse (0.8, 0.3) gives u 0.6, v 0.1, norm 0.2 and s
  // 1.3. The corner goes to (0.72, 0.46), a 0.52 x 0.26 rectangle with the same 2:1 ratio.
  const double s = (u * w0 + v * h0) / norm;
  double dx = fx + sx_ * s * w0;
  double dy = fy + sy_ * s * h0;
  if (dx > 1.0 || dx < 0.0) {
    // Clamping one coordinate recomputes the other so the ratio holds. With the mouse at (1.2,
    // 0.5) instead, s is 2.3 and dx is 1.12, which is clamped to 1, giving dy = 0.2 + 0.8 * 0.5 =
    // 0.6.
    dx = std::clamp(dx, 0.0, 1.0);
    if (w0 > 0.0) dy = fy + sy_ * std::fabs(dx - fx) * h0 / w0;
  }
  if (dy > 1.0 || dy < 0.0) {
    dy = std::clamp(dy, 0.0, 1.0);
    if (h0 > 0.0) dx = fx + sx_ * std::fabs(dy - fy) * w0 / h0;
  }
  const auto f = [](double value) { return static_cast<float>(value); };
  rect_.left = f(sx_ < 0 ? dx : fx);
  rect_.right = f(sx_ < 0 ? fx : dx);
  rect_.top = f(sy_ < 0 ? dy : fy);
  rect_.bottom = f(sy_ < 0 ? fy : dy);
}

void CropFrameEditor::Order() {
  if (rect_.left > rect_.right) std::swap(rect_.left, rect_.right);
  if (rect_.top > rect_.bottom) std::swap(rect_.top, rect_.bottom);
}

// Moves the rectangle without changing its size, stopping at the picture's edges.
void CropFrameEditor::MoveBy(float dx, float dy) {
  Order();
  const float w = rect_.right - rect_.left, h = rect_.bottom - rect_.top;
  // The upper bound is kept at no less than 0, so std::clamp always gets low <= high.
  rect_.left = std::clamp(rect_.left + dx, 0.0f, std::max(0.0f, 1.0f - w));
  rect_.top = std::clamp(rect_.top + dy, 0.0f, std::max(0.0f, 1.0f - h));
  rect_.right = rect_.left + w;
  rect_.bottom = rect_.top + h;
}

void CropFrameEditor::keyPressEvent(QKeyEvent* event) {
  const QRect place = PicturePlacement();
  int dx = 0, dy = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      dx = -1;
      break;
    case Qt::Key_Right:
      dx = 1;
      break;
    case Qt::Key_Up:
      dy = -1;
      break;
    case Qt::Key_Down:
      dy = 1;
      break;
    default:
      framework::OwnControl::keyPressEvent(event);
      return;
  }
  event->accept();
  // The arrow is accepted even when it does nothing, so it does not pass to the parent while there
  // is no picture or while a mouse drag runs.
  if (place.isEmpty() || mode_ != kNone) return;
  // Steps are display pixels turned into fractions: with Shift on a 400 pixel wide picture, Right
  // moves 10 / 400 = 0.025.
  const int step = (event->modifiers() & Qt::ShiftModifier) ? kBigStep : 1;
  // A run of key presses sends the start code only once; keyReleaseEvent sends the end code.
  if (!keyDrag_) {
    keyDrag_ = true;
    emit Notify(kDragStartCode);
  }
  MoveBy(static_cast<float>(dx * step) / place.width(),
         static_cast<float>(dy * step) / place.height());
  update();
  emit Notify(kDragStepCode);
}

// A held arrow repeats as steps; letting it go finishes the move like a release.
void CropFrameEditor::keyReleaseEvent(QKeyEvent* event) {
  // Auto-repeat releases come between repeated presses and do not end the move.
  if (event->isAutoRepeat() || !keyDrag_) {
    framework::OwnControl::keyReleaseEvent(event);
    return;
  }
  keyDrag_ = false;
  emit Notify(kDragEndCode);
}

void CropFrameEditor::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  framework::PaintPaneBackground(painter, *this);
  const QRect place = PicturePlacement();
  if (!display_.isNull()) painter.drawImage(place.topLeft(), display_);
  framework::DrawSunkenFrame(painter, *this);
  // Without a display picture the rectangle has no placement, so only the background and frame are
  // drawn.
  if (display_.isNull()) return;
  DrawFrame(painter, ScreenRect());
}

void CropFrameEditor::DrawFrame(QPainter& painter, const QRect& screen) const {
  const int L = screen.left(), T = screen.top(), R = screen.right(), B = screen.bottom();
  const int mx = (L + R) / 2, my = (T + B) / 2;
  const bool locked = IsLocked();
  const QPen pen(kFrameColour, 1);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);

  // Each side in two pieces; unlocked they leave room for the edge handle.
  const int gap = locked ? 0 : kMidGapHalf;
  // across means a horizontal side. Each side leaves kCornerGap pixels free at both ends for the
  // corner handles; unlocked, it also leaves a gap of twice kMidGapHalf around the middle.
  const auto side = [&](QPoint from, QPoint to, bool across) {
    const int a = across ? from.x() : from.y();
    const int b = across ? to.x() : to.y();
    const int mid = (a + b) / 2;
    const int start = a + kCornerGap, end = b - kCornerGap;
    const auto line = [&](int p, int q) {
      if (q < p) return;
      if (across) {
        painter.drawLine(p, from.y(), q, from.y());
      } else {
        painter.drawLine(from.x(), p, from.x(), q);
      }
    };
    line(start, std::min(end, mid - gap));
    line(std::max(start, mid + gap), end);
  };
  side({L, T}, {R, T}, true);
  side({L, B}, {R, B}, true);
  side({L, T}, {L, B}, false);
  side({R, T}, {R, B}, false);

  // The centre mark: a small square outline, its corner dots, arms and a black middle.
  if (R - L + 1 >= 16 && B - T + 1 > 15) {
    painter.drawLine(mx - 2, my - 3, mx + 2, my - 3);
    painter.drawLine(mx - 2, my + 3, mx + 2, my + 3);
    painter.drawLine(mx - 3, my - 2, mx - 3, my + 2);
    painter.drawLine(mx + 3, my - 2, mx + 3, my + 2);
    for (const QPoint dot : {QPoint(mx - 4, my - 4), QPoint(mx + 4, my - 4), QPoint(mx - 4, my + 4),
                             QPoint(mx + 4, my + 4)}) {
      painter.drawPoint(dot);
    }
    painter.drawLine(mx, my - 6, mx, my - 4);
    painter.drawLine(mx, my + 4, mx, my + 6);
    painter.drawLine(mx - 6, my, mx - 4, my);
    painter.drawLine(mx + 4, my, mx + 6, my);
    painter.setPen(Qt::black);
    painter.drawPoint(mx, my);
    painter.setPen(pen);
  }

  painter.setBrush(kHandleColour);
  const auto handle = [&](int x, int y) {
    painter.drawRect(x - kHandleHalf, y - kHandleHalf, 2 * kHandleHalf, 2 * kHandleHalf);
  };
  handle(L, T);
  // The right and bottom handles sit one pixel in.
  handle(R - 1, T);
  handle(L, B - 1);
  handle(R - 1, B - 1);
  // Edge handles are drawn only when the edges can be pulled.
  if (!locked) {
    handle(mx, T);
    handle(R - 1, my);
    handle(mx, B - 1);
    handle(L, my);
  }
  painter.setBrush(Qt::NoBrush);
}

}  // namespace velmora::gui::controls
