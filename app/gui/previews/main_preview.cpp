/*
 * The main window's preview. It renders the job for the current source, fits the result to the
 * widget, and paints it with guide lines that mark the target size and can be dragged to change
 * it. Render takes a job snapshot, renders and matches transparency to the output format.
 * ShowFitted then shows the result at its own size or reduces it for the screen, records the
 * scale, and may keep an unreduced copy so a resize only refits. HitTest, mousePressEvent and
 * DragTo use that scale to turn screen distances back into target pixels. Holding Space swaps in a
 * cached, turned reduction of the source.
 */
#include "app/gui/previews/main_preview.h"

#include <sys/stat.h>

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <cstdlib>

#include "app/contact_sheet.h"
#include "app/job_settings.h"
#include "app/render_pipeline.h"
#include "app/source_crop.h"
#include "host/builtin_pictures.h"
#include "host/drawing_services.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/crop_frame.h"
#include "imaging/fit.h"
#include "imaging/quarter_turns.h"
#include "app/gui/framework/corner_piece.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/own_control.h"

namespace velmora::gui::previews {
namespace {

// Colour shared by both pairs of guide lines.
constexpr QRgb kGuideLineColour = qRgb(180, 180, 180);
// Picture numbers handed to the corner pieces.
constexpr int32_t kCornerPictures[4] = {333, 338, 339, 340};
// Built-in picture shown when the source file does not exist.
constexpr int32_t kNoPicturePicture = 351;
// Values sent through ContextCommand for the context menu entries.
constexpr int32_t kCommandLoad = 32795;
constexpr int32_t kCommandSave = 32796;
constexpr int32_t kCommandOptions = 32797;
constexpr int32_t kCommandBatch = 32798;
constexpr int32_t kCommandResetSettings = 32799;
constexpr int32_t kCommandContactSheet = 32800;

QColor FromColourValue(uint32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Frees a picture through the host raster services, and only while they exist.
struct DibFreer {
  void operator()(DibImage* image) const {
    if (image != nullptr && host::Raster() != nullptr) host::Raster()->FreeImage32(image);
  }
};
using Dib = std::unique_ptr<DibImage, DibFreer>;

// True only for an existing regular file, so an empty path or a folder counts as missing.
bool FileExists(const std::string& path) {
  struct stat facts {};
  return !path.empty() && stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

// The largest finished picture kept for refitting after a resize (64 MB).
constexpr int64_t kKeptUnfittedPixels = int64_t{16} << 20;

// A side of zero or less becomes 2, and any positive side stays as it is.
int32_t AtLeastTwo(int32_t side) { return side <= 0 ? 2 : side; }

// Any pixel with alpha below 250 counts as transparent, so an alpha of 250 to 255 counts as
// opaque. The scan stops at the first such pixel.
bool HasTransparency(const DibImage* picture) {
  const int64_t count = int64_t{Width(picture)} * Height(picture);
  const uint32_t* pixels = Pixels(picture);
  for (int64_t i = 0; i < count; ++i) {
    if ((pixels[i] >> 24) < 250) return true;
  }
  return false;
}

// A distance on the preview as target pixels, where the result is shown reduced.
int32_t Unshown(int32_t distance, double scale) {
  // A scale of 0.5 turns a distance of 100 into 200. A scale of 1 or more, or of 0 or less, leaves
  // the distance as it is.
  return scale >= 1.0 || scale <= 0.0 ? distance
                                      : static_cast<int32_t>(std::lround(distance / scale));
}

}  // namespace

// options_ is used on every paint and fit, so it must outlive the widget.
MainPreview::MainPreview(ViewOptions* options, QWidget* parent)
    : QWidget(parent),
      options_(options),
      corners_(kCornerPictures, options->background, framework::kPanelColourValue) {
  setObjectName("65280");  // 0xFF00
  // Tracking makes mouseMoveEvent arrive without a button held, so the cursor can follow the
  // guides.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click gives it the keys: Space held shows the source.
  setFocusPolicy(Qt::ClickFocus);
}

// Each new path renders at once, even when it equals the old one.
void MainPreview::SetSource(const std::string& path) {
  sourcePath_ = path;
  Render();
}

bool MainPreview::SourceExists() const { return FileExists(sourcePath_); }

MainPreview::~MainPreview() { ForgetUnfitted(); }

// Every exit, including those inside ShowFitted, calls update and emits RenderFinished, so
// listeners hear back even when there is nothing to show. Clearing renderPending_ first turns any
// queued refit into a no-op.
void MainPreview::Render() {
  renderPending_ = false;
  ForgetUnfitted();
  reduced_ = false;
  scaleX_ = scaleY_ = 1.0;
  rendered_ = {};
  app::SourceList* sources = app::GetSourceList();
  const app::TargetSize* target = app::GetTargetSize();
  RasterServices* raster = host::Raster();
  if (sources == nullptr || sources->Current() == nullptr || target == nullptr ||
      sourcePath_.empty() || raster == nullptr) {
    update();
    emit RenderFinished();
    return;
  }

  const app::JobSnapshot job = app::TakeJobSnapshot();
  app::RenderStatus status;
  Dib image(app::RenderJob(job, sourcePath_, &status));
  if (!image) {
    update();
    emit RenderFinished();
    return;
  }
  // What saving in the selected format keeps transparent shows the checkerboard; where
  // the format is opaque, the picture lies on white as it will in the file.
  const app::ImageSource* source = app::GetSourceList()->Current();
  const app::OutputFormatSettings* format = app::GetOutputFormatSettings();
  // The checkerboard goes under the result only when FitAlphaToOutput returns true. That call is
  // given whether the result carries alpha, the output extension, whether the PNG colour mode is
  // other than 1, and the plain background pixel.
  if (source != nullptr && format != nullptr &&
      app::FitAlphaToOutput(image.get(), app::ResultCarriesAlpha(job, *source, image.get()),
                            app::FormatListExtension(format->formatIndex),
                            format->pngColourMode != 1, app::kPlainBackgroundPixel)) {
    host::LayOverCheckerboard(image.get());
  }

  // ShowFitted takes ownership, and keep is true so a large reduction can be kept for refitting.
  ShowFitted(image.release(), true);
}

// Safe to call at any time; it leaves unfitted_ null.
void MainPreview::ForgetUnfitted() {
  if (unfitted_ != nullptr && host::Raster() != nullptr) host::Raster()->FreeImage32(unfitted_);
  unfitted_ = nullptr;
}

// A resize leaves the result as it is: only its fit changes.
void MainPreview::Refit() {
  // Without a kept copy a full render is the only way to refit. With one, a copy is fitted so that
  // unfitted_ survives for the next resize, and keep is false so it is not copied again.
  renderPending_ = false;
  RasterServices* raster = host::Raster();
  if (unfitted_ == nullptr || raster == nullptr) {
    Render();
    return;
  }
  reduced_ = false;
  scaleX_ = scaleY_ = 1.0;
  rendered_ = {};
  ShowFitted(raster->CopyImage32(unfitted_, nullptr), false);
}

// Takes ownership of finished. The area is the widget less 20 pixels each way. A 620 x 420 widget
// gives a 600 x 400 area, and an 800 x 600 target then gives a 600 x 400 fit with limited true. An
// 800 x 600 result is then too big and gets reduced.
void MainPreview::ShowFitted(DibImage* finished, bool keep) {
  Dib image(finished);
  RasterServices* raster = host::Raster();
  const app::TargetSize* target = app::GetTargetSize();
  if (!image || raster == nullptr || target == nullptr) {
    update();
    emit RenderFinished();
    return;
  }
  // Fit into the area less a margin; the target limits the preview too.
  const int32_t areaWidth = width() - 20, areaHeight = height() - 20;
  const int32_t fitWidth = std::min(target->width, areaWidth);
  const int32_t fitHeight = std::min(target->height, areaHeight);
  const bool limited = areaWidth < target->width || areaHeight < target->height;
  const bool tooBig = Width(image.get()) > areaWidth || Height(image.get()) > areaHeight;
  // A reduction is made for the screen's device pixels, so that it stays sharp there.
  renderedRatio_ = devicePixelRatioF();
  // The result is reduced when it exceeds the area and either resizing is off or the target
  // exceeds the area. Otherwise it is shown at its own size. With resizing on and the target
  // inside the area, reduced_ is set only when both sides exceed the area.
  if ((options_->resizeEnabled == 0 || limited) && tooBig) {
    const int32_t fullWidth = Width(image.get()), fullHeight = Height(image.get());
    // Kept (when not huge) so that a resize of the window only fits it again.
    if (keep && int64_t{fullWidth} * fullHeight <= kKeptUnfittedPixels) {
      unfitted_ = raster->CopyImage32(image.get(), nullptr);
    }
    rendered_ = FitForScreen(*raster, image.get(), fitWidth, fitHeight, false, renderedRatio_);
    reduced_ = true;
    // The guide lines shrink with the picture, so they frame what is shown.
    if (!rendered_.isNull()) {
      // The scales relate the shown size to the full result: 800 pixels shown as 600 gives 0.75,
      // which the guides and drags then use.
      scaleX_ = static_cast<double>(rendered_.size.width()) / fullWidth;
      scaleY_ = static_cast<double>(rendered_.size.height()) / fullHeight;
    }
  } else {
    if (options_->resizeEnabled != 0 && !limited) {
      reduced_ = Width(image.get()) > areaWidth && Height(image.get()) > areaHeight;
    }
    rendered_ = AtOwnSize(image.get());
  }
  update();
  emit RenderFinished();
}

// The side times the current scale, truncated, then halved. 800 at 0.75 gives 600 and then 300;
// 501 at 1.0 gives 250.
int32_t MainPreview::HalfShownWidth(int32_t width) const {
  // The epsilon keeps 500 x 0.702 at 351, not 350.99...
  return static_cast<int32_t>(width * scaleX_ + 1e-6) / 2;
}

// The same as HalfShownWidth, with the vertical scale.
int32_t MainPreview::HalfShownHeight(int32_t height) const {
  return static_cast<int32_t>(height * scaleY_ + 1e-6) / 2;
}

void MainPreview::resizeEvent(QResizeEvent*) {
  // The fit depends on the size: render again once the resizing of this turn is over.
  // The resize step's kept picture makes that quick.
  RefitSoon();
}

// At most one refit is queued per turn. Any Render or Refit before the timer fires clears
// renderPending_, so the queued call then does nothing. Without a source path nothing is queued.
void MainPreview::RefitSoon() {
  if (sourcePath_.empty() || renderPending_) return;
  renderPending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (renderPending_) Refit();
  });
}

// An unchanged state returns without a repaint.
void MainPreview::SetComparing(bool on) {
  if (on == comparing_) return;
  comparing_ = on;
  update();
}

const QImage& MainPreview::Shown() const {
  return comparing_ ? Comparison().image : rendered_.image;
}

QSize MainPreview::ShownSize() const { return comparing_ ? Comparison().size : rendered_.size; }

// The comparison is rebuilt only when the source path, widget size, target size, quarter turns or
// pixel ratio differ from the last key. Otherwise the cached picture is returned.
const ScreenPicture& MainPreview::Comparison() const {
  app::SourceList* sources = app::GetSourceList();
  const app::ImageSource* source = sources != nullptr ? sources->Current() : nullptr;
  const app::TargetSize* target = app::GetTargetSize();
  const QString key = QString("%1|%2x%3|%4x%5|%6|%7")
                          .arg(QString::fromStdString(sourcePath_))
                          .arg(width())
                          .arg(height())
                          .arg(target != nullptr ? target->width : 0)
                          .arg(target != nullptr ? target->height : 0)
                          .arg(source != nullptr ? source->quarterTurns : 0)
                          .arg(devicePixelRatioF());
  if (key != comparisonKey_) {
    comparison_ = MakeComparison();
    comparisonKey_ = key;
  }
  return comparison_;
}

// The source picture, turned as the result is, fitted into the box the result is
// fitted into; a reduced read keeps it quick on a large picture.
ScreenPicture MainPreview::MakeComparison() const {
  app::SourceList* sources = app::GetSourceList();
  const app::ImageSource* source = sources != nullptr ? sources->Current() : nullptr;
  const app::TargetSize* target = app::GetTargetSize();
  RasterServices* raster = host::Raster();
  if (source == nullptr || target == nullptr || raster == nullptr || !SourceExists()) return {};
  // The box is the same one ShowFitted fits the result into.
  int32_t boxWidth = std::min(target->width, width() - 20);
  int32_t boxHeight = std::min(target->height, height() - 20);
  if (boxWidth < 1 || boxHeight < 1) return {};
  const bool sideways = source->quarterTurns == 1 || source->quarterTurns == 3;
  // The read happens before turning, so a sideways source is read into the swapped box: 600 x 400
  // becomes 400 x 600, and the shown size is transposed back after the turn.
  if (sideways) std::swap(boxWidth, boxHeight);
  // Read with room for the screen's device pixels.
  const double ratio = std::max(1.0, devicePixelRatioF());
  // Rounds up to whole device pixels; the epsilon keeps an exact product from gaining a pixel
  // through floating error. 301 at 1.5 gives 451.5, which becomes 452.
  const auto dense = [ratio](int32_t side) {
    return static_cast<int32_t>(std::ceil(side * ratio - 1e-9));
  };
  ImageInfo info{};
  int32_t error = 0;
  Dib picture(host::ReadAtSize(sourcePath_, &info, dense(boxWidth), dense(boxHeight), 3, &error));
  if (!picture) return {};
  QSize shown(Width(picture.get()), Height(picture.get()));
  // A read above the box, as at any ratio above 1, is reduced by FitPixelsForScreen, which also
  // writes the logical size into shown.
  if (shown.width() > boxWidth || shown.height() > boxHeight) {
    Dib fitted(FitPixelsForScreen(*raster, picture.get(), boxWidth, boxHeight, true, ratio, &shown));
    if (!fitted) return {};
    picture = std::move(fitted);
  }
  // Turned after fitting, on the reduced pixels.
  imaging::ApplyQuarterTurns(*raster, picture.get(), source->quarterTurns);
  if (sideways) shown.transpose();
  // Over the checkerboard at its own size on the screen.
  if (HasTransparency(picture.get())) {
    host::LayOverCheckerboard(picture.get(), Width(picture.get()) >= 2 * shown.width());
  }
  return ToScreenPicture(picture.get(), shown);
}

// Auto-repeats are swallowed so that holding Space neither toggles nor reaches the parent. Other
// keys go to QWidget.
void MainPreview::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat()) SetComparing(true);
    return;
  }
  QWidget::keyPressEvent(event);
}

// Only a real release ends the comparison; repeats of a held key are ignored.
void MainPreview::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat()) SetComparing(false);
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void MainPreview::focusOutEvent(QFocusEvent* event) {
  // A release that went elsewhere must not leave the source showing.
  SetComparing(false);
  QWidget::focusOutEvent(event);
}

// For a 600 x 400 widget, a 400 x 200 target and scale 1, the halves are 200 and 100 and the
// centre is (300, 200), giving a box from (97, 97) to (502, 302).
QRect MainPreview::TargetBox() const {
  const app::TargetSize* target = app::GetTargetSize();
  const int32_t cx = width() / 2, cy = height() / 2;
  const int32_t w = HalfShownWidth(target != nullptr ? target->width : 0),
                h = HalfShownHeight(target != nullptr ? target->height : 0);
  // left, top, right, bottom of the hit box
  return QRect(QPoint(cx - w - 3, cy - h - 3), QPoint(cx + w + 2, cy + h + 2));
}

// Corners are tested first, within 4 pixels before and 3 after each corner. Then come the top and
// bottom lines, then the left and right, each within 3 pixels. An edge counts anywhere along its
// full line, as the guides span the whole pane.
int32_t MainPreview::HitTest(QPoint point) const {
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

// Under a lock on one side, the locked pair of lines keeps the arrow, and corners show only the
// free direction. With both sides free, corners show the diagonal that matches them.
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

// Paint order: background colour, corner pieces, then either the built-in picture or the result or
// comparison, then the guides.
void MainPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), FromColourValue(options_->background));
  const int32_t w = width(), h = height();
  corners_.Paint(painter, rect());

  if (!SourceExists()) {
    const double ratio = painter.device()->devicePixelRatio();
    // The built-in picture is loaded again only when the painter's pixel ratio changes.
    if (ratio != noPictureRatio_) {
      noPicture_ = framework::LoadBuiltInQImageFor(kNoPicturePicture, true, ratio);
      noPictureRatio_ = ratio;
    }
    const QSize size = noPicture_.deviceIndependentSize().toSize();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);  // only at a ratio not whole
    painter.drawImage(w / 2 - size.width() / 2, h / 2 - size.height() / 2, noPicture_);
    painter.restore();
    return;
  }
  // A result reduced for another pixel ratio (the window moved to another screen).
  if (reduced_ && devicePixelRatioF() != renderedRatio_) RefitSoon();
  const QSize shown = ShownSize();
  DrawScreenPicture(painter, QPoint(w / 2 - shown.width() / 2, h / 2 - shown.height() / 2),
                    comparing_ ? Comparison() : rendered_);

  const app::TargetSize* target = app::GetTargetSize();
  // Guides are shown only with resizing on, a known target and no comparison, and the lock mode
  // picks the pairs. With the centre at 300 and a half of 200, the lines lie at 98 and 502, just
  // outside a 400-wide picture drawn from 100 to 499.
  if (options_->resizeEnabled != 0 && target != nullptr && !comparing_) {
    const int32_t cx = w / 2, cy = h / 2;
    const int32_t mode = *app::GetSizeLockMode();
    // Filled, not stroked: a line one pixel wide covers exactly that pixel's device
    // pixels at any pixel ratio (a stroke at ratio 2 straddles two pixels).
    const QColor colour(kGuideLineColour);
    if (mode == app::kBindBoth || mode == app::kBindWidth) {
      const int32_t half = HalfShownWidth(target->width);
      const int32_t left = cx - half - 2, right = cx + half + 2;
      painter.fillRect(left, 0, 1, h, colour);
      painter.fillRect(right, 0, 1, h, colour);
    }
    if (mode == app::kBindBoth || mode == app::kBindHeight) {
      const int32_t half = HalfShownHeight(target->height);
      const int32_t top = cy - half - 2, bottom = cy + half + 2;
      painter.fillRect(0, top, w, 1, colour);
      painter.fillRect(0, bottom, w, 1, colour);
    }
  }
}

// The drag kind comes from the hit and the lock mode, and under a one-side lock a corner becomes a
// single line. grabX_ and grabY_ record how far the press was from the shown edge, so the line
// does not jump. A press at 102 on an edge at 100 gives 2.
void MainPreview::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const int32_t hit = HitTest(point);
  // Hits are ignored while resizing is off or the source is being compared.
  if (options_->resizeEnabled == 0 || comparing_) return;
  const app::TargetSize* target = app::GetTargetSize();
  if (target == nullptr) return;
  startWidth_ = target->width;
  startHeight_ = target->height;

  const int32_t mode = *app::GetSizeLockMode();
  const int32_t cx = width() / 2, cy = height() / 2;
  const int32_t halfWidth = HalfShownWidth(target->width);
  const int32_t halfHeight = HalfShownHeight(target->height);
  const int32_t leftX = cx - halfWidth, rightX = cx + halfWidth;
  const int32_t topY = cy - halfHeight, bottomY = cy + halfHeight;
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

// Forwards to imaging::ProjectCornerDrag unchanged.
void MainPreview::ProjectCornerDrag(int32_t w0, int32_t h0, int32_t bx, int32_t by, int32_t* width,
                                    int32_t* height) {
  imaging::ProjectCornerDrag(w0, h0, bx, by, width, height);
}

void MainPreview::DragTo(QPoint point) {
  app::TargetSize* target = app::GetTargetSize();
  if (target == nullptr || startWidth_ <= 0 || startHeight_ <= 0) return;
  using Extended = long double;
  const int32_t cx = width() / 2, cy = height() / 2;
  // Ratios are taken from the size at the press, not the size during the drag, so rounding does
  // not build up across moves.
  const Extended ratioHW = static_cast<Extended>(startHeight_) / startWidth_;
  const Extended ratioWH = static_cast<Extended>(startWidth_) / startHeight_;
  if (drag_ >= kLeftLine && drag_ <= kBottomLine) {
    if (drag_ == kLeftLine || drag_ == kRightLine) {
      const int32_t position = point.x() - grabX_;
      target->width = AtLeastTwo(2 * Unshown(std::abs(cx - position), scaleX_));
      if (proportion_) {
        target->height = AtLeastTwo(static_cast<int32_t>(std::trunc(ratioHW * target->width)));
      }
    } else {
      const int32_t position = point.y() - grabY_;
      target->height = AtLeastTwo(2 * Unshown(std::abs(cy - position), scaleY_));
      if (proportion_) {
        target->width = AtLeastTwo(static_cast<int32_t>(std::trunc(ratioWH * target->height)));
      }
    }
  } else {
    const int32_t bx = Unshown(std::abs(cx - (point.x() - grabX_)), scaleX_);
    const int32_t by = Unshown(std::abs(cy - (point.y() - grabY_)), scaleY_);
    // A proportional corner drag projects the pointer onto the starting shape. A free one sets
    // each side from its own distance.
    if (proportion_) {
      imaging::ProjectCornerDrag(startWidth_, startHeight_, bx, by, &target->width,
                                 &target->height);
    } else {
      target->width = AtLeastTwo(2 * bx);
      target->height = AtLeastTwo(2 * by);
    }
  }
  // Each move reports the changed target through Command(0). Only the guides repaint; the full
  // render waits for the release.
  emit Command(0);
  app::SourceList* sources = app::GetSourceList();
  app::ImageSource* current = sources != nullptr ? sources->Current() : nullptr;
  // During a drag, smart crops are recomputed only for a free drag while the current source uses
  // the smart crop. The release recomputes them for every source anyway.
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
      // The stored smart rectangle is marked invalid before each source is recomputed.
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
  UpdateCursor(HitTest(pointer_));
}

void MainPreview::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pointer_ = event->position().toPoint();
  // Ending a drag recomputes every smart crop before the render, so the render uses crops for the
  // new target.
  if (drag_ != kNoDrag) {
    drag_ = kNoDrag;
    RecomputeSmartCrops();
    Render();
  }
}

// The pointer is parked outside the pane while the mouse is away.
void MainPreview::leaveEvent(QEvent*) { pointer_ = QPoint(-1, -1); }

// recentFiles may be unset, and an empty list disables the submenu. The mnemonics run 1 to 9 and
// then 0, so the tenth entry gets 0 and the eleventh 1 again. Ampersands in file names are doubled
// so they show as text, and the full path is the tooltip.
void MainPreview::AddRecentMenu(QMenu& menu) {
  const QStringList paths = recentFiles ? recentFiles() : QStringList();
  QMenu* recent = menu.addMenu("Open Recent");
  recent->setToolTipsVisible(true);
  recent->setEnabled(!paths.isEmpty());
  for (int i = 0; i < paths.size(); ++i) {
    const QString path = paths[i];
    QAction* entry = recent->addAction(
        QString("&%1 %2").arg((i + 1) % 10).arg(QFileInfo(path).fileName().replace('&', "&&")));
    entry->setToolTip(path);
    connect(entry, &QAction::triggered, this, [this, path] { emit RecentChosen(path); });
  }
}

void MainPreview::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* load = menu.addAction("Load Image...");
  AddRecentMenu(menu);
  QAction* save = menu.addAction("Save Image...");
  QAction* options = menu.addAction("Options...");
  QAction* batch = menu.addAction("Batch...");
  QAction* sheet = menu.addAction("Contact Sheet...");
  menu.addSeparator();
  QAction* reset = menu.addAction("Reset Settings");
  // Save needs an existing source file. The contact sheet also needs app::IsSheetVideo to accept
  // the path.
  save->setEnabled(SourceExists());
  sheet->setEnabled(SourceExists() && app::IsSheetVideo(sourcePath_));
  QAction* chosen = menu.exec(event->globalPos());
  // A cancelled menu returns null, which matches no action, so nothing is emitted.
  if (chosen == load) emit ContextCommand(kCommandLoad);
  if (chosen == save) emit ContextCommand(kCommandSave);
  if (chosen == options) emit ContextCommand(kCommandOptions);
  if (chosen == batch) emit ContextCommand(kCommandBatch);
  if (chosen == sheet) emit ContextCommand(kCommandContactSheet);
  if (chosen == reset) emit ContextCommand(kCommandResetSettings);
}

}  // namespace velmora::gui::previews
