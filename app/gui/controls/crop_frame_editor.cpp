#include "app/gui/controls/crop_frame_editor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "host/plugin_host.h"
#include "imaging/fit.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/window_background.h"

namespace velmora::gui::controls {
namespace {

using imaging::CropGrip;

constexpr int kFitMargin = 16;  // the display fit leaves this much of the client free
const QColor kFrameColour(255, 255, 80);
const QColor kHandleColour(226, 226, 226);
constexpr int kHandleHalf = 3;  // handles are 7 x 7
constexpr int kCornerGap = 4;   // sides stop this short of the corners
constexpr int kMidGapHalf = 4;  // room for the edge handle around a side's middle
constexpr int kBigStep = 10;    // display pixels an arrow moves with Shift

// Half-open interval test [low, high).
bool In(int value, int low, int high) { return value >= low && value < high; }

}  // namespace

void CropFrameEditor::Freer::operator()(DibImage* image) const {
  if (RasterServices* raster = host::Raster()) raster->FreeImage32(image);
}

CropFrameEditor::CropFrameEditor(QWidget* parent) : framework::OwnControl({}, parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

CropFrameEditor::~CropFrameEditor() = default;

bool CropFrameEditor::IsLocked() const { return locked_; }

void CropFrameEditor::SetPicture(DibImage* picture) {
  full_.reset(picture);
  LayOut();
  update();
}

void CropFrameEditor::LayOut() {
  display_ = QImage();
  RasterServices* raster = host::Raster();
  if (!full_ || raster == nullptr) return;
  const int32_t w = Width(full_.get()), h = Height(full_.get());
  if (w + kFitMargin < width() && h + kFitMargin < height()) {
    display_ = framework::ToQImage(full_.get(), true);
    return;
  }
  DibImage* fitted = imaging::FitAndResample(*raster, full_.get(), width() - kFitMargin,
                                             height() - kFitMargin, false);
  if (fitted == nullptr) return;
  display_ = framework::ToQImage(fitted, true);
  raster->FreeImage32(fitted);
}

void CropFrameEditor::resizeEvent(QResizeEvent* event) {
  framework::OwnControl::resizeEvent(event);
  LayOut();
}

// A rectangle from elsewhere (a job file, say) is kept on the picture.
void CropFrameEditor::SetRect(const imaging::CropRect& rect) {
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
  return QRect(width() / 2 - pw / 2, height() / 2 - ph / 2, pw, ph);
}

QRect CropFrameEditor::ScreenRect() const {
  const QRect place = PicturePlacement();
  if (place.isEmpty()) return {};
  const double pw = place.width(), ph = place.height();
  const int l = place.x() + static_cast<int>(pw * std::min(rect_.left, rect_.right));
  const int t = place.y() + static_cast<int>(ph * std::min(rect_.top, rect_.bottom));
  const int r = place.x() + static_cast<int>(pw * std::max(rect_.left, rect_.right));
  const int b = place.y() + static_cast<int>(ph * std::max(rect_.top, rect_.bottom));
  return QRect(QPoint(l, t), QPoint(r, b));  // right and bottom are the edges' own pixels
}

imaging::CropPoint CropFrameEditor::ToFractions(QPoint point) const {
  const QRect place = PicturePlacement();
  if (place.isEmpty()) return {};
  const int pw = place.width(), ph = place.height();
  const float x = static_cast<float>(std::min(pw, std::max(0, point.x() - place.x()))) / pw;
  const float y = static_cast<float>(std::min(ph, std::max(0, point.y() - place.y()))) / ph;
  return {x, y};
}

CropGrip CropFrameEditor::HitTest(QPoint point) const {
  const QRect place = PicturePlacement();
  if (place.isEmpty()) return CropGrip::kNone;
  const QRect screen = ScreenRect();
  const int L = screen.left(), T = screen.top(), R = screen.right(), B = screen.bottom();
  const int x = point.x(), y = point.y();
  if (In(x, L - 4, L + 5) && In(y, T - 4, T + 5)) return CropGrip::kTopLeft;
  if (In(x, R - 5, R + 4) && In(y, T - 4, T + 5)) return CropGrip::kTopRight;
  if (In(x, L - 4, L + 5) && In(y, B - 5, B + 4)) return CropGrip::kBottomLeft;
  if (In(x, R - 5, R + 4) && In(y, B - 5, B + 4)) return CropGrip::kBottomRight;
  if (In(x, L - 3, L + 3) && In(y, T, B)) return CropGrip::kLeftEdge;
  if (In(x, R - 3, R + 3) && In(y, T, B)) return CropGrip::kRightEdge;
  if (In(x, L, R) && In(y, T - 3, T + 3)) return CropGrip::kTopEdge;
  if (In(x, L, R) && In(y, B - 3, B + 3)) return CropGrip::kBottomEdge;
  if (In(x, L, R) && In(y, T, B)) return CropGrip::kMove;
  if (place.contains(point)) return CropGrip::kNewRect;
  return CropGrip::kNone;
}

Qt::CursorShape CropFrameEditor::CursorFor(CropGrip hit) const {
  switch (hit) {
    case CropGrip::kNewRect:
      return Qt::CrossCursor;
    case CropGrip::kMove:
      return Qt::SizeAllCursor;
    case CropGrip::kTopLeft:
    case CropGrip::kBottomRight:
      return Qt::SizeFDiagCursor;
    case CropGrip::kTopRight:
    case CropGrip::kBottomLeft:
      return Qt::SizeBDiagCursor;
    case CropGrip::kLeftEdge:
    case CropGrip::kRightEdge:
      return IsLocked() ? Qt::ArrowCursor : Qt::SizeHorCursor;
    case CropGrip::kTopEdge:
    case CropGrip::kBottomEdge:
      return IsLocked() ? Qt::ArrowCursor : Qt::SizeVerCursor;
    default:
      return Qt::ArrowCursor;
  }
}

void CropFrameEditor::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || drag_.grip != CropGrip::kNone) return;
  const QPoint point = event->position().toPoint();
  const CropGrip hit = HitTest(point);
  if (hit == CropGrip::kNone) return;
  if (imaging::IsEdgeGrip(hit) && IsLocked()) return;
  drag_ = imaging::StartCropDrag(hit, rect_, ToFractions(point), IsLocked());
  setCursor(CursorFor(hit == CropGrip::kNewRect ? CropGrip::kBottomRight : hit));
  emit Notify(kDragStartCode);
}

void CropFrameEditor::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (drag_.grip == CropGrip::kNone) {
    if (event->buttons() == Qt::NoButton) setCursor(CursorFor(HitTest(point)));
    return;
  }
  imaging::DragCropTo(drag_, rect_, ToFractions(point));
  update();
  emit Notify(kDragStepCode);
}

void CropFrameEditor::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || drag_.grip == CropGrip::kNone) return;
  drag_.grip = CropGrip::kNone;
  rect_ = imaging::OrderedCrop(rect_);
  setCursor(CursorFor(HitTest(event->position().toPoint())));
  emit Notify(kDragEndCode);
  update();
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
  if (place.isEmpty() || drag_.grip != CropGrip::kNone) return;
  const int step = (event->modifiers() & Qt::ShiftModifier) ? kBigStep : 1;
  if (!keyDrag_) {
    keyDrag_ = true;
    emit Notify(kDragStartCode);
  }
  rect_ = imaging::MoveCropBy(rect_, static_cast<float>(dx * step) / place.width(),
                              static_cast<float>(dy * step) / place.height());
  update();
  emit Notify(kDragStepCode);
}

// A held arrow repeats as steps; letting it go finishes the move like a release.
void CropFrameEditor::keyReleaseEvent(QKeyEvent* event) {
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
  handle(R - 1, T);
  handle(L, B - 1);
  handle(R - 1, B - 1);
  if (!locked) {
    handle(mx, T);
    handle(R - 1, my);
    handle(mx, B - 1);
    handle(L, my);
  }
  painter.setBrush(Qt::NoBrush);
}

}  // namespace velmora::gui::controls
