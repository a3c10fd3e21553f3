#include "app/gui/previews/main_preview.h"

#include <sys/stat.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "app/contact_sheet.h"
#include "app/job_settings.h"
#include "app/render_pipeline.h"
#include "app/source_crop.h"
#include "host/builtin_pictures.h"
#include "host/drawing_services.h"
#include "host/plugin_host.h"
#include "imaging/fit.h"
#include "app/gui/framework/corner_piece.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/own_control.h"

namespace velmora::gui::previews {
namespace {

constexpr QRgb kGuideLineColour = qRgb(180, 180, 180);
constexpr int32_t kCornerPictures[4] = {333, 338, 339, 340};
constexpr int32_t kButtonPictures[3] = {302, 301, 303};  // normal, hovered, pressed
constexpr int32_t kNoPicturePicture = 351;
constexpr int32_t kCommandLoad = 32795;
constexpr int32_t kCommandSave = 32796;
constexpr int32_t kCommandOptions = 32797;
constexpr int32_t kCommandBatch = 32798;
constexpr int32_t kCommandResetSettings = 32799;
constexpr int32_t kCommandContactSheet = 32800;

QColor FromColourValue(uint32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

struct DibFreer {
  void operator()(DibImage* image) const {
    if (image != nullptr && host::Raster() != nullptr) host::Raster()->FreeImage32(image);
  }
};
using Dib = std::unique_ptr<DibImage, DibFreer>;

// The full-size button is drawn faintly: its alpha scaled to a fifth.
QImage PrepareButton(int32_t number) {
  Dib picture(host::LoadBuiltInPicture(number));
  if (!picture) return {};
  const int64_t count = int64_t{Width(picture.get())} * Height(picture.get());
  uint32_t* pixels = Pixels(picture.get());
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(pixels[i] >> 24) * 0.2f);
    pixels[i] = (pixels[i] & 0x00FFFFFF) | (alpha << 24);
  }
  return framework::ToQImage(picture.get(), false);
}

bool FileExists(const std::string& path) {
  struct stat facts {};
  return !path.empty() && stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

int32_t AtLeastTwo(int32_t side) { return side <= 0 ? 2 : side; }

}  // namespace

MainPreview::MainPreview(ViewOptions* options, QWidget* parent)
    : QWidget(parent), options_(options) {
  setObjectName("65280");  // 0xFF00
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  for (int i = 0; i < 4; ++i)
    corners_[i] = framework::RoundedCorner(kCornerPictures[i], options_->background, framework::kPanelColourValue);
  for (int i = 0; i < 3; ++i) buttons_[i] = PrepareButton(kButtonPictures[i]);
  if (DibImage* picture = host::LoadBuiltInPicture(kNoPicturePicture)) {
    noPicture_ = framework::ToQImage(picture, true);
    host::Raster()->FreeImage32(picture);
  }
}

void MainPreview::SetSource(const std::string& path) {
  sourcePath_ = path;
  Render();
}

bool MainPreview::SourceExists() const { return FileExists(sourcePath_); }

void MainPreview::Render() {
  reduced_ = false;
  rendered_ = QImage();
  app::SourceList* sources = app::GetSourceList();
  const app::TargetSize* target = app::GetTargetSize();
  RasterServices* raster = host::Raster();
  if (sources == nullptr || sources->Current() == nullptr || target == nullptr ||
      sourcePath_.empty() || raster == nullptr) {
    update();
    return;
  }

  app::RenderStatus status;
  Dib image(app::RenderJob(sourcePath_, &status));
  if (!image) {
    update();
    return;
  }
  // What saving in the selected format keeps transparent shows the checkerboard; where
  // the format is opaque, the picture lies on white as it will in the file.
  const app::ImageSource* source = app::GetSourceList()->Current();
  const app::OutputFormatSettings* format = app::GetOutputFormatSettings();
  if (source != nullptr && format != nullptr &&
      app::FitAlphaToOutput(image.get(), app::ResultCarriesAlpha(*source, image.get()),
                            app::FormatListExtension(format->formatIndex),
                            format->pngColourMode != 1, app::kPlainBackgroundPixel)) {
    host::LayOverCheckerboard(image.get());
  }

  // Fit into the area less a margin; the target limits the preview too.
  const int32_t areaWidth = width() - 20, areaHeight = height() - 20;
  const int32_t fitWidth = std::min(target->width, areaWidth);
  const int32_t fitHeight = std::min(target->height, areaHeight);
  const bool limited = areaWidth < target->width || areaHeight < target->height;
  const bool tooBig = Width(image.get()) > areaWidth || Height(image.get()) > areaHeight;
  if (options_->resizeEnabled == 0 || limited) {
    if (tooBig) {
      Dib fitted(imaging::FitAndResample(*raster, image.get(), fitWidth, fitHeight, false));
      image = std::move(fitted);
      reduced_ = true;
    }
  } else {
    reduced_ = Width(image.get()) > areaWidth && Height(image.get()) > areaHeight;
  }
  if (image) rendered_ = framework::ToQImage(image.get(), true);
  update();
}

QRect MainPreview::TargetBox() const {
  const app::TargetSize* target = app::GetTargetSize();
  const int32_t cx = width() / 2, cy = height() / 2;
  const int32_t w = target != nullptr ? target->width : 0,
                h = target != nullptr ? target->height : 0;
  // left, top, right, bottom of the hit box
  return QRect(QPoint(cx - w / 2 - 3, cy - h / 2 - 3), QPoint(cx + w / 2 + 2, cy + h / 2 + 2));
}

QRect MainPreview::ButtonRect() const {
  const QSize size = buttons_[0].isNull() ? QSize(48, 48) : buttons_[0].size();
  return QRect(width() - 10 - size.width(), height() - 10 - size.height(), size.width(),
               size.height());
}

int32_t MainPreview::HitTest(QPoint point) const {
  if (reduced_ && ButtonRect().contains(point)) return kHitButton;
  const QRect box = TargetBox();
  const int32_t left = box.left(), top = box.top(), right = box.right(), bottom = box.bottom();
  const auto nearCorner = [&](int32_t x, int32_t y) {
    return point.x() >= x - 4 && point.x() <= x + 3 && point.y() >= y - 4 && point.y() <= y + 3;
  };
  if (nearCorner(left, top)) return kHitTopLeft;
  if (nearCorner(right, top)) return kHitTopRight;
  if (nearCorner(left, bottom)) return kHitBottomLeft;
  if (nearCorner(right, bottom)) return kHitBottomRight;
  if (std::abs(point.y() - top) <= 3) return kHitTop;
  if (std::abs(point.y() - bottom) <= 3) return kHitBottom;
  if (std::abs(point.x() - left) <= 3) return kHitLeft;
  if (std::abs(point.x() - right) <= 3) return kHitRight;
  return kHitNothing;
}

void MainPreview::UpdateCursor(int32_t hit) {
  const int32_t mode = *app::GetSizeLockMode();
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (hit) {
    case kHitLeft:
    case kHitRight:
      shape = mode == app::kBindHeight ? Qt::ArrowCursor : Qt::SizeHorCursor;
      break;
    case kHitTop:
    case kHitBottom:
      shape = mode == app::kBindWidth ? Qt::ArrowCursor : Qt::SizeVerCursor;
      break;
    case kHitTopLeft:
    case kHitBottomRight:
    case kHitTopRight:
    case kHitBottomLeft:
      if (mode == app::kBindWidth) {
        shape = Qt::SizeHorCursor;
      } else if (mode == app::kBindHeight) {
        shape = Qt::SizeVerCursor;
      } else {
        shape = (hit == kHitTopLeft || hit == kHitBottomRight) ? Qt::SizeFDiagCursor
                                                               : Qt::SizeBDiagCursor;
      }
      break;
    default:
      break;
  }
  setCursor(shape);
}

void MainPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), FromColourValue(options_->background));
  const int32_t w = width(), h = height();
  painter.drawImage(0, 0, corners_[0]);
  painter.drawImage(w - corners_[1].width(), 0, corners_[1]);
  painter.drawImage(0, h - corners_[2].height(), corners_[2]);
  painter.drawImage(w - corners_[3].width(), h - corners_[3].height(), corners_[3]);

  if (!SourceExists()) {
    painter.drawImage(w / 2 - noPicture_.width() / 2, h / 2 - noPicture_.height() / 2, noPicture_);
    return;
  }
  if (!rendered_.isNull()) {
    painter.drawImage(w / 2 - rendered_.width() / 2, h / 2 - rendered_.height() / 2, rendered_);
  }

  const app::TargetSize* target = app::GetTargetSize();
  if (options_->resizeEnabled != 0 && target != nullptr) {
    const int32_t cx = w / 2, cy = h / 2;
    const int32_t mode = *app::GetSizeLockMode();
    painter.setPen(QPen(QColor(kGuideLineColour), 1));
    if (mode == app::kBindBoth || mode == app::kBindWidth) {
      const int32_t left = cx - target->width / 2 - 2, right = cx + target->width / 2 + 2;
      painter.drawLine(left, 0, left, h - 1);
      painter.drawLine(right, 0, right, h - 1);
    }
    if (mode == app::kBindBoth || mode == app::kBindHeight) {
      const int32_t top = cy - target->height / 2 - 2, bottom = cy + target->height / 2 + 2;
      painter.drawLine(0, top, w - 1, top);
      painter.drawLine(0, bottom, w - 1, bottom);
    }
  }

  if (reduced_) {
    const bool onButton = ButtonRect().contains(pointer_);
    const QImage& picture = buttonPressed_ && onButton ? buttons_[2]
                            : onButton                 ? buttons_[1]
                                                       : buttons_[0];
    painter.drawImage(ButtonRect().topLeft(), picture);
  }
}

void MainPreview::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const int32_t hit = HitTest(point);
  if (options_->resizeEnabled == 0 && hit != kHitButton) return;
  const app::TargetSize* target = app::GetTargetSize();
  if (target == nullptr) return;
  startWidth_ = target->width;
  startHeight_ = target->height;
  if (hit == kHitButton) {
    buttonPressed_ = true;
    update();
    return;
  }

  const int32_t mode = *app::GetSizeLockMode();
  const int32_t cx = width() / 2, cy = height() / 2;
  const int32_t leftX = cx - target->width / 2, rightX = cx + target->width / 2;
  const int32_t topY = cy - target->height / 2, bottomY = cy + target->height / 2;
  int32_t drag = kNoDrag;
  switch (hit) {
    case kHitLeft:
      if (mode != app::kBindHeight) drag = kLeftLine;
      break;
    case kHitRight:
      if (mode != app::kBindHeight) drag = kRightLine;
      break;
    case kHitTop:
      if (mode != app::kBindWidth) drag = kTopLine;
      break;
    case kHitBottom:
      if (mode != app::kBindWidth) drag = kBottomLine;
      break;
    case kHitTopLeft:
    case kHitTopRight:
    case kHitBottomLeft:
    case kHitBottomRight: {
      const bool left = hit == kHitTopLeft || hit == kHitBottomLeft;
      const bool top = hit == kHitTopLeft || hit == kHitTopRight;
      if (mode == app::kBindWidth) {
        drag = left ? kLeftLine : kRightLine;
      } else if (mode == app::kBindHeight) {
        drag = top ? kTopLine : kBottomLine;
      } else {
        drag = top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
      }
      break;
    }
    default:
      break;
  }
  if (drag == kNoDrag) return;
  drag_ = drag;
  const bool leftSide = drag == kLeftLine || drag == kTopLeft || drag == kBottomLeft;
  const bool topSide = drag == kTopLine || drag == kTopLeft || drag == kTopRight;
  grabX_ = point.x() - (leftSide ? leftX : rightX);
  grabY_ = point.y() - (topSide ? topY : bottomY);
}

void MainPreview::ProjectCornerDrag(int32_t w0, int32_t h0, int32_t bx, int32_t by, int32_t* width,
                                    int32_t* height) {
  using Extended = long double;
  const Extended W0 = w0, H0 = h0, BX = bx, BY = by;
  const Extended c = W0 + std::trunc(H0 * (H0 / W0));
  const Extended d = H0 + std::trunc(W0 * (W0 / H0));
  const Extended t = std::sqrt(d * d + c * c) / d * BY;
  const Extended s = (std::sqrt(t * t - BY * BY) + BX) / c;
  *width = AtLeastTwo(2 * static_cast<int32_t>(std::trunc(W0 * s)));
  *height = AtLeastTwo(2 * static_cast<int32_t>(std::trunc(H0 * s)));
}

void MainPreview::DragTo(QPoint point) {
  app::TargetSize* target = app::GetTargetSize();
  if (target == nullptr || startWidth_ <= 0 || startHeight_ <= 0) return;
  using Extended = long double;
  const int32_t cx = width() / 2, cy = height() / 2;
  const Extended ratioHW = static_cast<Extended>(startHeight_) / startWidth_;
  const Extended ratioWH = static_cast<Extended>(startWidth_) / startHeight_;
  if (drag_ >= kLeftLine && drag_ <= kBottomLine) {
    if (drag_ == kLeftLine || drag_ == kRightLine) {
      const int32_t position = point.x() - grabX_;
      target->width = AtLeastTwo(2 * std::abs(cx - position));
      if (proportion_) {
        target->height = AtLeastTwo(static_cast<int32_t>(std::trunc(ratioHW * target->width)));
      }
    } else {
      const int32_t position = point.y() - grabY_;
      target->height = AtLeastTwo(2 * std::abs(cy - position));
      if (proportion_) {
        target->width = AtLeastTwo(static_cast<int32_t>(std::trunc(ratioWH * target->height)));
      }
    }
  } else {
    const int32_t bx = std::abs(cx - (point.x() - grabX_));
    const int32_t by = std::abs(cy - (point.y() - grabY_));
    if (proportion_) {
      ProjectCornerDrag(startWidth_, startHeight_, bx, by, &target->width, &target->height);
    } else {
      target->width = AtLeastTwo(2 * bx);
      target->height = AtLeastTwo(2 * by);
    }
  }
  emit Command(0);
  app::SourceList* sources = app::GetSourceList();
  app::ImageSource* current = sources != nullptr ? sources->Current() : nullptr;
  if (!proportion_ && current != nullptr && current->cropSelector == app::kCropSmart) {
    RecomputeSmartCrops();
  }
  update();
}

void MainPreview::RecomputeSmartCrops() {
  app::SourceList* sources = app::GetSourceList();
  if (sources == nullptr) return;
  for (int32_t i = 0; i < sources->Count(); ++i) {
    if (app::ImageSource* source = sources->At(i)) {
      source->smartRectValid = 0;
      app::ComputeSmartCrop(*source);
    }
  }
}

void MainPreview::mouseMoveEvent(QMouseEvent* event) {
  pointer_ = event->position().toPoint();
  if (drag_ != kNoDrag) {
    DragTo(pointer_);
    return;
  }
  if (!buttonPressed_) UpdateCursor(HitTest(pointer_));
  update();
}

void MainPreview::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pointer_ = event->position().toPoint();
  if (buttonPressed_) {
    buttonPressed_ = false;
    update();
    if (ButtonRect().contains(pointer_) && reduced_) {
      emit FullSizeRequested(QString::fromStdString(sourcePath_));
    }
  }
  if (drag_ != kNoDrag) {
    drag_ = kNoDrag;
    RecomputeSmartCrops();
    Render();
  }
}

void MainPreview::leaveEvent(QEvent*) {
  pointer_ = QPoint(-1, -1);
  update();
}

void MainPreview::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* load = menu.addAction("Load Image...");
  QAction* save = menu.addAction("Save Image...");
  QAction* options = menu.addAction("Options...");
  QAction* batch = menu.addAction("Batch...");
  QAction* sheet = menu.addAction("Contact Sheet...");
  menu.addSeparator();
  QAction* reset = menu.addAction("Reset Settings");
  save->setEnabled(SourceExists());
  sheet->setEnabled(SourceExists() && app::IsSheetVideo(sourcePath_));
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == load) emit ContextCommand(kCommandLoad);
  if (chosen == save) emit ContextCommand(kCommandSave);
  if (chosen == options) emit ContextCommand(kCommandOptions);
  if (chosen == batch) emit ContextCommand(kCommandBatch);
  if (chosen == sheet) emit ContextCommand(kCommandContactSheet);
  if (chosen == reset) emit ContextCommand(kCommandResetSettings);
}

}  // namespace velmora::gui::previews
