/*
 * Keeps a scrollable preview of the watermark position for a subclass that supplies the anchor and
 * turns a picture point into offsets. BuildBaseImage renders the job without marks into base_ and
 * copies it into working_. Redraw stamps the marks onto a fresh copy of base_, and paintEvent
 * draws working_ at ImageOrigin. A drag maps each viewport point onto the picture, hands it to
 * SetOffsetsAt, redraws and emits Dragged. base_, working_ and logo_ are owned here and freed
 * through the host raster services.
 */
#include "app/gui/previews/mark_pos_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "app/install_folder.h"
#include "app/job_settings.h"
#include "app/render_pipeline.h"
#include "host/plugin_host.h"
#include "imaging/watermark/logo_watermark.h"
#include "imaging/watermark/text_watermark.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/window_background.h"

namespace velmora::gui::previews {

namespace {

// Takes the pointer by reference so that the caller's field is null afterwards, whichever branch
// ran.
void Free(DibImage*& image) {
  if (image != nullptr) {
    if (RasterServices* raster = host::Raster()) raster->FreeImage32(image);
  }
  image = nullptr;
}

// Renders the job with both marks taken out, so that the picture is what the pipeline
// holds just before its watermark step.
DibImage* RenderWithoutMarks(const std::string& sourcePath) {
  // The snapshot is a local value, so clearing both mark fields here leaves the job's own settings
  // unchanged; a failed render returns null and its status is dropped.
  app::JobSnapshot job = app::TakeJobSnapshot();
  job.marks.logoPath.clear();
  job.marks.watermarkText.clear();
  app::RenderStatus status;
  return app::RenderJob(job, sourcePath, &status);
}

}  // namespace

MarkPosControl::MarkPosControl(QColor ground, QWidget* parent)
    : QAbstractScrollArea(parent), ground_(ground) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  horizontalScrollBar()->setSingleStep(kLineStep);
  verticalScrollBar()->setSingleStep(kLineStep);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  services_.raster = host::Raster();
}

MarkPosControl::~MarkPosControl() {
  FreeImages();
  FreeLogo();
}

void MarkPosControl::FreeImages() {
  Free(base_);
  Free(working_);
}

void MarkPosControl::FreeLogo() { Free(logo_); }

bool MarkPosControl::BuildBaseImage() {
  const app::TargetSize* target = app::GetTargetSize();
  // Returns before freeing anything, so a call that fails these checks keeps the picture already
  // shown.
  if (sourcePath_.empty() || target == nullptr || width() <= kSmallestClient ||
      height() <= kSmallestClient) {
    return false;
  }
  FreeImages();
  services_ = imaging::watermark::HostWatermarkServices(app::GetInstallFolder());
  base_ = RenderWithoutMarks(sourcePath_);
  RasterServices* raster = host::Raster();
  // A failed copy leaves working_ null while base_ is set, so nothing is painted until the next
  // Redraw succeeds.
  if (base_ != nullptr && raster != nullptr) working_ = raster->CopyImage32(base_, nullptr);
  UpdateScrollRanges();
  return base_ != nullptr;
}

bool MarkPosControl::LoadLogo() {
  FreeLogo();
  if (marks_.logoPath.empty()) return true;
  // The constructor fills only the raster field, so a logo loaded before any BuildBaseImage gets
  // the full services here.
  if (services_.raster == nullptr || !services_.readImage) {
    services_ = imaging::watermark::HostWatermarkServices(app::GetInstallFolder());
  }
  logo_ = imaging::watermark::LoadLogo(marks_, services_);
  return logo_ != nullptr;
}

int MarkPosControl::LogoWidth() const { return logo_ != nullptr ? Width(logo_) : 0; }
int MarkPosControl::LogoHeight() const { return logo_ != nullptr ? Height(logo_) : 0; }

void MarkPosControl::Redraw(bool repaint) {
  RasterServices* raster = host::Raster();
  if (base_ != nullptr && raster != nullptr) {
    // Each redraw starts again from the unmarked base, so marks drawn at earlier offsets never
    // build up on the picture.
    Free(working_);
    working_ = raster->CopyImage32(base_, nullptr);
    if (working_ != nullptr) {
      // The order is the saved picture's: the logo first, the text over it. The preview
      // shows the placeholder text too, so that there is something to place.
      imaging::watermark::WatermarkSettings marks = marks_;
      // Negative margins are clamped only in this local copy; marks_ keeps the values the page
      // set.
      marks.dateSource = imaging::watermark::GetWatermarkSettings()->dateSource;
      marks.marginLeft = std::max(marks.marginLeft, 0);
      marks.marginRight = std::max(marks.marginRight, 0);
      marks.marginTop = std::max(marks.marginTop, 0);
      marks.marginBottom = std::max(marks.marginBottom, 0);
      if (logo_ != nullptr && !marks.logoPath.empty()) {
        imaging::watermark::ApplyLogo(marks, services_, working_, logo_);
      }
      imaging::watermark::DrawTextWatermark(marks, services_, working_, sourcePath_);
    }
  }
  UpdateScrollRanges();
  if (repaint) viewport()->update();
}

void MarkPosControl::UpdateScrollRanges() {
  const int w = working_ != nullptr ? Width(working_) : 0;
  const int h = working_ != nullptr ? Height(working_) : 0;
  const QSize client = viewport()->size();
  // Example: a 500-pixel-wide picture gives 520 with its margins; in a 300-pixel viewport the bar
  // runs from 0 to 220, and with no picture it runs from 0 to 0.
  const int rangeX = w > 0 ? w + 2 * kImageMargin : 0;
  const int rangeY = h > 0 ? h + 2 * kImageMargin : 0;
  horizontalScrollBar()->setPageStep(client.width());
  verticalScrollBar()->setPageStep(client.height());
  horizontalScrollBar()->setRange(0, std::max(0, rangeX - client.width()));
  verticalScrollBar()->setRange(0, std::max(0, rangeY - client.height()));
}

void MarkPosControl::ScrollToAnchor() {
  UpdateScrollRanges();
  // These are full content extents, not scroll maxima; the scroll bar clamps the value, so a right
  // anchor on a 520-wide picture in a 300-wide viewport scrolls to 220.
  const int a = working_ != nullptr ? Width(working_) + 2 * kImageMargin : 0;
  const int b = working_ != nullptr ? Height(working_) + 2 * kImageMargin : 0;
  int x = 0, y = 0;
  switch (Anchor()) {
    case imaging::watermark::kAnchorCenter:
      x = a / 2, y = b / 2;
      break;
    case imaging::watermark::kAnchorLeftTop:
      break;
    case imaging::watermark::kAnchorRightTop:
      x = a;
      break;
    case imaging::watermark::kAnchorLeftBottom:
      y = b;
      break;
    case imaging::watermark::kAnchorRightBottom:
      x = a, y = b;
      break;
    case imaging::watermark::kAnchorBottomCenter:
      x = a / 2, y = b;
      break;
    case imaging::watermark::kAnchorTopCenter:
      x = a / 2;
      break;
    default:
      break;
  }
  horizontalScrollBar()->setValue(x);
  verticalScrollBar()->setValue(y);
  viewport()->update();
}

QPoint MarkPosControl::ImageOrigin() const {
  if (working_ == nullptr) return {0, 0};
  const int w = Width(working_), h = Height(working_);
  const QSize client = viewport()->size();
  // A picture that fits with its margins is centred and ignores the scroll bar. Example: with w =
  // 200 and a 400-pixel viewport, 220 < 400 gives x = 200 - 100 = 100.
  const int x = w + 2 * kImageMargin < client.width()
                    ? client.width() / 2 - w / 2
                    : kImageMargin - horizontalScrollBar()->value();
  const int y = h + 2 * kImageMargin < client.height()
                    ? client.height() / 2 - h / 2
                    : kImageMargin - verticalScrollBar()->value();
  return {x, y};
}

void MarkPosControl::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), ground_);
  if (working_ != nullptr) painter.drawImage(ImageOrigin(), framework::ToQImage(working_, true));
  framework::DrawSunkenFrame(painter, *viewport());
}

// The viewport takes its size only once the control is laid out on screen.
void MarkPosControl::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  UpdateScrollRanges();
  ScrollToAnchor();
}

void MarkPosControl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Scrolls back to the anchor, so a resize discards any position the user scrolled to.
  UpdateScrollRanges();
  ScrollToAnchor();
}

// The deltas are ignored because ImageOrigin reads the scroll values again on every paint.
void MarkPosControl::scrollContentsBy(int, int) { viewport()->update(); }

void MarkPosControl::DragTo(QPoint viewportPoint) {
  // Points off the picture, including negative ones, are passed on unclipped to the subclass.
  SetOffsetsAt(ToImage(viewportPoint));
  Redraw(true);
  emit Dragged();
}

void MarkPosControl::mousePressEvent(QMouseEvent* event) {
  // A press places the mark at once, before any move.
  if (event->button() != Qt::LeftButton || !CanDrag()) return;
  dragging_ = true;
  viewport()->setCursor(Qt::SizeAllCursor);
  DragTo(event->position().toPoint());
}

void MarkPosControl::mouseMoveEvent(QMouseEvent* event) {
  // CanDrag can turn false during a drag, for example once the logo path is cleared; the next move
  // then ends the drag.
  if (!CanDrag()) {
    dragging_ = false;
    viewport()->unsetCursor();
    return;
  }
  if (dragging_) {
    DragTo(event->position().toPoint());
  } else {
    viewport()->setCursor(Qt::CrossCursor);
  }
}

void MarkPosControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  viewport()->setCursor(CanDrag() ? Qt::CrossCursor : Qt::ArrowCursor);
}

}  // namespace velmora::gui::previews
