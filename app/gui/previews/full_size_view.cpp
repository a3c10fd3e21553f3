#include "app/gui/previews/full_size_view.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "app/job_settings.h"
#include "app/render_pipeline.h"
#include "host/plugin_host.h"
#include "imaging/styles/style_settings.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/window_background.h"

namespace velmora::gui::previews {
namespace {

QColor FromColourValue(uint32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

constexpr int kEdge = 2;        // the sunken edge
constexpr int kPanDistance = 3;  // a press that moves less is a click

}  // namespace

FullSizeView::FullSizeView(const std::string& sourcePath, QWidget* parent)
    : framework::OwnControl({}, parent), sourcePath_(sourcePath) {
  setMouseTracking(false);
  setFocusPolicy(Qt::StrongFocus);
  horizontal_ = new QScrollBar(Qt::Horizontal, this);
  vertical_ = new QScrollBar(Qt::Vertical, this);
  horizontal_->hide();
  vertical_->hide();
  for (QScrollBar* bar : {horizontal_, vertical_}) {
    bar->setFocusPolicy(Qt::NoFocus);
    connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
  }
  Render();
}

void FullSizeView::Render() {
  picture_ = QImage();
  app::SourceList* sources = app::GetSourceList();
  const app::ImageSource* source = sources != nullptr ? sources->Current() : nullptr;
  if (source == nullptr || source->path.empty() || app::GetResizeEnabled() == nullptr ||
      app::GetTargetSize() == nullptr || sourcePath_.empty() ||
      imaging::GetMaskSettings() == nullptr || host::Raster() == nullptr) {
    return;
  }
  // A source with transparency shows over the checkerboard, under the watermarks.
  app::RenderHooks hooks;
  hooks.checkerboardUnder32Bit = true;
  app::RenderStatus status;
  DibImage* result = app::RenderJob(app::TakeJobSnapshot(), sourcePath_, &status, hooks);
  if (result == nullptr) return;
  picture_ = framework::ToQImage(result, true);
  host::Raster()->FreeImage32(result);
}

void FullSizeView::SetFitted(bool fitted) {
  fitted_ = fitted;
  UpdateBars();
  update();
}

double FullSizeView::ShownScale() const {
  if (!fitted_ || picture_.isNull()) return 1.0;
  const QRect area = PictureArea();
  return std::min({1.0, static_cast<double>(area.width()) / picture_.width(),
                   static_cast<double>(area.height()) / picture_.height()});
}

QPoint FullSizeView::ScrollPosition() const {
  return QPoint(horizontal_->isVisible() ? horizontal_->value() : 0,
                vertical_->isVisible() ? vertical_->value() : 0);
}

QRect FullSizeView::PictureArea() const {
  QRect area = rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
  if (vertical_->isVisible()) area.setRight(area.right() - vertical_->sizeHint().width());
  if (horizontal_->isVisible()) area.setBottom(area.bottom() - horizontal_->sizeHint().height());
  return area;
}

void FullSizeView::UpdateBars() {
  const QRect inner = rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
  bool wide = false, tall = false;
  if (!fitted_ && !picture_.isNull()) {
    // A bar takes room from the other side, which may then need its own bar.
    const int barWidth = vertical_->sizeHint().width();
    const int barHeight = horizontal_->sizeHint().height();
    wide = picture_.width() > inner.width();
    tall = picture_.height() > inner.height() - (wide ? barHeight : 0);
    wide = picture_.width() > inner.width() - (tall ? barWidth : 0);
  }
  horizontal_->setVisible(wide);
  vertical_->setVisible(tall);
  const QRect area = PictureArea();
  if (wide) {
    horizontal_->setGeometry(inner.left(), area.bottom() + 1, area.width(),
                             horizontal_->sizeHint().height());
    horizontal_->setRange(0, picture_.width() - area.width());
    horizontal_->setPageStep(area.width());
    horizontal_->setSingleStep(20);
  }
  if (tall) {
    vertical_->setGeometry(area.right() + 1, inner.top(), vertical_->sizeHint().width(),
                           area.height());
    vertical_->setRange(0, picture_.height() - area.height());
    vertical_->setPageStep(area.height());
    vertical_->setSingleStep(20);
  }
}

void FullSizeView::ShowActualSize(QPoint anchor) {
  if (picture_.isNull()) return;
  // The picture point under the anchor while fitted, kept under it at 1:1.
  const QRect before = PictureArea();
  const double scale = ShownScale();
  const QSizeF shown = QSizeF(picture_.size()) * scale;
  const QPointF origin(before.center().x() + 1 - shown.width() / 2,
                       before.center().y() + 1 - shown.height() / 2);
  const QPointF onPicture = (QPointF(anchor) - origin) / scale;
  fitted_ = false;
  UpdateBars();
  const QRect area = PictureArea();
  horizontal_->setValue(static_cast<int>(onPicture.x()) - (anchor.x() - area.left()));
  vertical_->setValue(static_cast<int>(onPicture.y()) - (anchor.y() - area.top()));
  update();
}

void FullSizeView::resizeEvent(QResizeEvent*) { UpdateBars(); }

void FullSizeView::paintEvent(QPaintEvent*) {
  const imaging::MaskSettings* mask = imaging::GetMaskSettings();
  if (mask == nullptr) return;
  QPainter painter(this);
  painter.fillRect(rect(), FromColourValue(mask->background));
  if (!picture_.isNull()) {
    const QRect area = PictureArea();
    const double scale = ShownScale();
    if (scale < 1.0) {
      const QSize shown(std::max(1, static_cast<int>(picture_.width() * scale)),
                        std::max(1, static_cast<int>(picture_.height() * scale)));
      QRect target(QPoint(0, 0), shown);
      target.moveCenter(area.center());
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(target, picture_);
    } else {
      // Centred where it fits, scrolled where it does not.
      const int x = horizontal_->isVisible() ? area.left() - horizontal_->value()
                                             : width() / 2 - picture_.width() / 2;
      const int y = vertical_->isVisible() ? area.top() - vertical_->value()
                                           : height() / 2 - picture_.height() / 2;
      painter.save();
      painter.setClipRect(area);
      painter.drawImage(x, y, picture_);
      painter.restore();
    }
  }
  framework::DrawSunkenFrame(painter, *this);
}

void FullSizeView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  panned_ = false;
  pressAt_ = event->position().toPoint();
  scrollAtPress_ = ScrollPosition();
}

void FullSizeView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const QPoint moved = event->position().toPoint() - pressAt_;
  if (!panned_ && moved.manhattanLength() < kPanDistance) return;
  if (!horizontal_->isVisible() && !vertical_->isVisible()) return;
  panned_ = true;
  setCursor(Qt::ClosedHandCursor);
  horizontal_->setValue(scrollAtPress_.x() - moved.x());
  vertical_->setValue(scrollAtPress_.y() - moved.y());
}

void FullSizeView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  unsetCursor();
  if (panned_) return;
  QWidget* owner = window();
  if (auto* dialog = qobject_cast<QDialog*>(owner)) {
    dialog->done(0);
  } else if (owner != this) {
    owner->close();
  }
}

void FullSizeView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (event->modifiers() & Qt::ControlModifier) {
    if (delta > 0 && fitted_) ShowActualSize(event->position().toPoint());
    if (delta < 0 && !fitted_) SetFitted(true);
    event->accept();
    return;
  }
  // Without Ctrl the wheel scrolls the picture shown pixel for pixel.
  QScrollBar* bar = (event->modifiers() & Qt::ShiftModifier) || !vertical_->isVisible()
                        ? horizontal_
                        : vertical_;
  if (bar->isVisible()) bar->setValue(bar->value() - delta / 2);
  event->accept();
}

void FullSizeView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_1:
      if (fitted_) ShowActualSize(PictureArea().center());
      return;
    case Qt::Key_0:
      SetFitted(true);
      return;
    case Qt::Key_Left:
      horizontal_->triggerAction(QScrollBar::SliderSingleStepSub);
      return;
    case Qt::Key_Right:
      horizontal_->triggerAction(QScrollBar::SliderSingleStepAdd);
      return;
    case Qt::Key_Up:
      vertical_->triggerAction(QScrollBar::SliderSingleStepSub);
      return;
    case Qt::Key_Down:
      vertical_->triggerAction(QScrollBar::SliderSingleStepAdd);
      return;
    default:
      OwnControl::keyPressEvent(event);
  }
}

}  // namespace velmora::gui::previews
