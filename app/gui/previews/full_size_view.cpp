/*
 * Renders the whole job for one source path once, at construction, and keeps only the resulting
 * QImage. The raster result is freed right after the conversion. paintEvent centres it at full
 * size on the mask settings' background colour inside a sunken frame. A left click closes the
 * enclosing window.
 */
#include "app/gui/previews/full_size_view.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPainter>

#include "app/job_settings.h"
#include "app/render_pipeline.h"
#include "host/plugin_host.h"
#include "imaging/styles/style_settings.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/window_background.h"

namespace velmora::gui::previews {
namespace {

// Red is in the lowest byte, then green, then blue: 0x00FF8040 gives red 0x40, green 0x80, blue
// 0xFF.
QColor FromColourValue(uint32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace

FullSizeView::FullSizeView(const std::string& sourcePath, QWidget* parent)
    : framework::OwnControl({}, parent), sourcePath_(sourcePath) {
  // Without tracking, mouse events arrive only while a button is held.
  setMouseTracking(false);
  Render();
}

void FullSizeView::Render() {
  picture_ = QImage();
  app::SourceList* sources = app::GetSourceList();
  const app::ImageSource* source = sources != nullptr ? sources->Current() : nullptr;
  // If any of these is missing, picture_ stays null and only the background is painted.
  if (source == nullptr || source->path.empty() || app::GetResizeEnabled() == nullptr ||
      app::GetTargetSize() == nullptr || sourcePath_.empty() ||
      imaging::GetMaskSettings() == nullptr || host::Raster() == nullptr) {
    return;
  }
  // A source with transparency shows over the checkerboard, under the watermarks.
  app::RenderHooks hooks;
  hooks.checkerboardUnder32Bit = true;
  app::RenderStatus status;
  DibImage* result = app::RenderJob(sourcePath_, &status, hooks);
  if (result == nullptr) return;
  picture_ = framework::ToQImage(result, true);
  host::Raster()->FreeImage32(result);
}

void FullSizeView::paintEvent(QPaintEvent*) {
  const imaging::MaskSettings* mask = imaging::GetMaskSettings();
  // Without mask settings nothing is painted at all, not even the frame.
  if (mask == nullptr) return;
  QPainter painter(this);
  painter.fillRect(rect(), FromColourValue(mask->background));
  if (!picture_.isNull()) {
    painter.drawImage(width() / 2 - picture_.width() / 2, height() / 2 - picture_.height() / 2,
                      picture_);
  }
  framework::DrawSunkenFrame(painter, *this);
}

void FullSizeView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  QWidget* owner = window();
  // A dialog is ended with result 0 and any other window is closed. When the view is its own
  // window, the click does nothing.
  if (auto* dialog = qobject_cast<QDialog*>(owner)) {
    dialog->done(0);
  } else if (owner != this) {
    owner->close();
  }
}

}  // namespace velmora::gui::previews
