/*
 * Shows what writing the job's picture in a chosen file format does to it. SetSource makes a base
 * picture at the target size, capped to the pane, and the Set calls only store the dialog's
 * values. Update hands the current format's values to the host writer. It renders a copy of the
 * base with sharpening, style or mask and the text watermark, writes it to a per-format scratch
 * file, reads it back and deletes the file. paintEvent centres the read-back picture inside a
 * frame of tiled border pictures. Update does nothing until SetSource has produced a base picture.
 */
#include "app/gui/previews/format_preview.h"

#include <unistd.h>

#include <QPainter>

#include "app/install_folder.h"
#include "app/job_settings.h"
#include "app/job_snapshot.h"
#include "app/source_crop.h"
#include "app/source_resize.h"
#include "host/drawing_services.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/sharpen.h"
#include "imaging/styles/mask_render.h"
#include "imaging/styles/scratch_folder.h"
#include "imaging/styles/style_render.h"
#include "imaging/styles/style_settings.h"
#include "imaging/watermark/text_watermark.h"
#include "imaging/watermark/watermark_settings.h"
#include "app/gui/framework/dib_view.h"

namespace velmora::gui::previews {
namespace {

// Border pictures: edges repeated along the sides, corners on top of them.
constexpr int kLeftEdge = 248, kRightEdge = 249, kTopEdge = 254, kBottomEdge = 255;
// Corner picture numbers; DrawFrame draws them after the edges.
constexpr int kTopLeft = 250, kTopRight = 253, kBottomLeft = 260, kBottomRight = 261;

constexpr QColor kPaneColour{215, 215, 221};
constexpr int kBaseMargin = 20;  // the base picture keeps clear of the frame

// The leading slash lets ScratchPath append the name straight to the folder. An unknown format
// gives nullptr, which ScratchPath turns into an empty path so Update skips writing.
const char* ScratchName(int32_t format) {
  switch (format) {
    case FormatPreview::kJpeg:
      return "/tmp.jpg";
    case FormatPreview::kGif:
      return "/tmp.gif";
    case FormatPreview::kPng:
      return "/tmp.png";
    case FormatPreview::kBmp:
      return "/tmp.bmp";
    case FormatPreview::kTga:
      return "/tmp.tga";
    case FormatPreview::kWebp:
      return "/tmp.webp";
    case FormatPreview::kAvif:
      return "/tmp.avif";
    default:
      return nullptr;
  }
}

}  // namespace

// Frees only a non-null picture, and only while the host raster services exist.
void FormatPreview::Freer::operator()(DibImage* picture) const {
  if (picture != nullptr && host::Raster() != nullptr) host::Raster()->FreeImage32(picture);
}

// The eight border pictures are handed to OwnControl so that PictureSize and DrawPicture can find
// them by number.
FormatPreview::FormatPreview(QWidget* parent)
    : framework::OwnControl({kLeftEdge, kRightEdge, kTopEdge, kBottomEdge, kTopLeft, kTopRight, kBottomLeft,
                  kBottomRight},
                 parent) {}

FormatPreview::~FormatPreview() = default;

void FormatPreview::SetPngValues(int32_t colourMode, int32_t interlaced, int32_t fourth) {
  pngColourMode_ = colourMode;
  pngInterlaced_ = interlaced;
  pngFourth_ = fourth;
}

// An empty scratch folder or an unknown format gives an empty path. Otherwise it is the folder
// followed by the name, such as the folder plus "/tmp.png".
std::string FormatPreview::ScratchPath(int32_t format) {
  const char* name = ScratchName(format);
  const std::string& folder = imaging::ProcessScratchFolder();
  if (name == nullptr || folder.empty()) return {};
  return folder + name;
}

void FormatPreview::SetSource(const std::string& path) {
  // An empty path returns before anything is touched, keeping the old source and base.
  if (path.empty()) return;
  sourcePath_ = path;
  // Both pictures are dropped before any check below, so a missing target or a pane that is too
  // small leaves Update with no base and nothing shown.
  base_.reset();
  shown_.reset();
  shownImage_ = QImage();

  const app::TargetSize* target = app::GetTargetSize();
  if (target == nullptr) return;
  int32_t width = target->width, height = target->height;
  const int32_t roomWidth = this->width() - kBaseMargin;
  const int32_t roomHeight = this->height() - kBaseMargin;
  // When either side exceeds the room, both sides become the room's sides rather than being
  // scaled. In a 420 x 320 pane the room is 400 x 300, and both an 800 x 600 target and a 300 x
  // 600 target become 400 x 300.
  if (width > roomWidth || height > roomHeight) {
    width = roomWidth;
    height = roomHeight;
  }
  // A pane no larger than the margin leaves no base picture.
  if (width <= 0 || height <= 0) return;

  // The opened picture with its crop and turns when the path is the current source's;
  // any other file is taken whole.
  app::SourceList* sources = app::GetSourceList();
  app::ImageSource* current = sources != nullptr ? sources->Current() : nullptr;
  // A path equal to the current source's uses that source, with its crop and turns.
  if (current != nullptr && current->path == path) {
    base_.reset(app::ResizeSource(*current, width, height));
  } else {
    // For any other file a fresh ImageSource is made, and RefreshPictureSize runs on it before
    // ResizeSource.
    std::unique_ptr<app::ImageSource> other = app::MakeImageSource(path);
    app::RefreshPictureSize(*other);
    base_.reset(app::ResizeSource(*other, width, height));
  }
}

void FormatPreview::HandOverSettings() const {
  // Only the current format's values are handed over, each through its own host setter.
  switch (format_) {
    case kJpeg:
      host::SetJpegQuality(jpegQuality_);
      break;
    case kGif:
      host::SetGifColours(gifColours_);
      break;
    case kPng:
      host::SetPngSettings(pngColourMode_, pngInterlaced_, pngFourth_);
      break;
    case kBmp:
      host::SetBmpBits(bmpBits_);
      break;
    case kWebp:
      host::SetWebpSettings(webpQuality_, webpLossless_);
      break;
    case kAvif:
      host::SetAvifSettings(avifQuality_, avifSpeed_);
      break;
    default:
      break;  // TGA has no settings
  }
}

// True for PNG colour mode 3, 32-bit BMP, and every WebP and AVIF. Only these read-backs get the
// checkerboard under them.
bool FormatPreview::KeepsTransparency() const {
  return (format_ == kPng && pngColourMode_ == 3) || (format_ == kBmp && bmpBits_ == 32) ||
         format_ == kWebp || format_ == kAvif;
}

// Works on a copy so that base_ stays untouched for the next Update. It takes a job snapshot at
// call time, so the latest job settings apply. The order is sharpening, then style or mask over
// the mask background colour, then the text line. The caller owns the returned picture. Raster
// services are not checked here; Update checks them before calling.
DibImage* FormatPreview::RenderCopyOfBase() const {
  RasterServices* raster = host::Raster();
  DibImage* copy = raster->CopyImage32(base_.get(), nullptr);
  if (copy == nullptr) return nullptr;

  const app::JobSnapshot job = app::TakeJobSnapshot();
  imaging::ApplySharpen(copy, job.sharpen);
  const uint32_t background = job.mask.background;
  // Style kind kStyleKindStyles goes through RenderStyle; any other kind goes through RenderMask
  // with the prepared mask and its index.
  if (job.styleKind == imaging::kStyleKindStyles) {
    imaging::RenderStyle(copy, job.style, background);
  } else {
    imaging::RenderMask(copy, job.preparedMask.get(), job.maskIndex, job.mask, background);
  }

  // The text line only: the logo is left to the full renders.
  if (job.marks.watermarkText != imaging::watermark::kExampleText) {
    imaging::watermark::DrawTextWatermark(
        job.marks, imaging::watermark::HostWatermarkServices(app::GetInstallFolder()), copy, sourcePath_);
  }
  return copy;
}

void FormatPreview::Update(bool repaint) {
  // Without a base or raster services it returns before clearing, so the previously shown picture
  // stays.
  if (!base_ || host::Raster() == nullptr) return;
  shown_.reset();
  shownImage_ = QImage();
  // The writer must have the values before WriteImage below runs.
  HandOverSettings();

  const std::string scratch = ScratchPath(format_);
  if (!scratch.empty()) {
    // Picture frees the rendered copy when it leaves scope, whether the write succeeds or not.
    Picture rendered(RenderCopyOfBase());
    // Only a write that returns 0 is read back.
    if (rendered && host::WriteImage(scratch, rendered.get()) == 0) {
      int32_t err = 0;
      shown_.reset(host::ReadImage(scratch, nullptr, &err));
      if (shown_ && KeepsTransparency()) host::LayOverCheckerboard(shown_.get());
    }
    // The scratch file is removed on every path that had a scratch path, including a failed write.
    unlink(scratch.c_str());
  }
  // shownImage_ stays null after any failure, leaving only the pane colour and the frame.
  if (shown_) shownImage_ = framework::ToQImage(shown_.get(), true);
  if (repaint) update();
}

void FormatPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kPaneColour);
  if (!shownImage_.isNull()) {
    painter.drawImage(width() / 2 - shownImage_.width() / 2,
                      height() / 2 - shownImage_.height() / 2, shownImage_);
  }
  // The frame is painted over the picture, so the picture's edges can be hidden under it.
  DrawFrame(painter);
}

// Each edge is tiled from 0 in steps of its picture's size, and the last tile may run past the
// end: a 100-pixel-high pane with a 16-pixel left edge gets tiles at 0, 16, ..., 96. A zero size
// skips that edge's loop. The right and bottom edges and the corners are aligned to their own
// sizes. The corners are drawn last so they cover the ends of the edges.
void FormatPreview::DrawFrame(QPainter& painter) const {
  const int w = width(), h = height();
  const QSize left = PictureSize(kLeftEdge, {}), right = PictureSize(kRightEdge, {});
  const QSize top = PictureSize(kTopEdge, {}), bottom = PictureSize(kBottomEdge, {});
  if (left.height() > 0) {
    for (int y = 0; y < h; y += left.height()) DrawPicture(painter, 0, y, kLeftEdge);
  }
  if (right.height() > 0) {
    for (int y = 0; y < h; y += right.height()) {
      DrawPicture(painter, w - right.width(), y, kRightEdge);
    }
  }
  if (top.width() > 0) {
    for (int x = 0; x < w; x += top.width()) DrawPicture(painter, x, 0, kTopEdge);
  }
  if (bottom.width() > 0) {
    for (int x = 0; x < w; x += bottom.width()) {
      DrawPicture(painter, x, h - bottom.height(), kBottomEdge);
    }
  }
  DrawPicture(painter, 0, 0, kTopLeft);
  DrawPicture(painter, w - PictureSize(kTopRight, {}).width(), 0, kTopRight);
  DrawPicture(painter, 0, h - PictureSize(kBottomLeft, {}).height(), kBottomLeft);
  const QSize corner = PictureSize(kBottomRight, {});
  DrawPicture(painter, w - corner.width(), h - corner.height(), kBottomRight);
}

}  // namespace velmora::gui::previews
