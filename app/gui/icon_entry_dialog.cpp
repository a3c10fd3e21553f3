/*
 * Lists every entry of an icon file in a horizontal strip and lets the user pick one.
 * IconStrip::Load reads the file's directory and pictures into entries_. RowWidth, CellLeft,
 * PictureTop and HitRect derive every position from the viewport size and the scroll values, so
 * painting and hit-testing agree. Mouse events move pressed_, hovered_ and marked_, and a release
 * after a press emits Chosen. IconEntryDialog hosts the strip, accepts as soon as Chosen arrives,
 * and lets OK accept the preselected entry.
 */
#include "app/gui/icon_entry_dialog.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "app/gui/dialog_look.h"
#include "host/plugin_host.h"
#include "imaging/watermark/icon_file.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/window_background.h"
#include "app/gui/skin/skin_control.h"

namespace velmora::gui {

namespace {

// The bit count written in the entry's own bitmap header (0 when it cannot be read).
int HeaderBitCount(imaging::watermark::IconBytes& bytes, uint32_t dataOffset) {
  // Reads the little-endian bit-count field that lies 14 bytes into the entry's bitmap info
  // header; a failed read gives 0.
  uint8_t field[2] = {0, 0};
  if (!bytes.Read(uint64_t{dataOffset} + 14, field, sizeof field)) return 0;
  return field[0] | field[1] << 8;
}

void DrawEdge(QPainter& painter, QRect r, bool raised) {
  const QColor light(255, 255, 255), dark(128, 128, 128);
  // Raised draws white top and left edges with grey bottom and right edges; sunken swaps them.
  painter.setPen(raised ? light : dark);
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  painter.setPen(raised ? dark : light);
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

QString IconStrip::Entry::Caption() const {
  return QStringLiteral("%1x%2x%3").arg(width).arg(height).arg(bitCount);
}

IconStrip::IconStrip(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QString::number(kId));
  setFrameShape(QFrame::NoFrame);
  horizontalScrollBar()->setSingleStep(kCellWidth);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void IconStrip::Load(const std::string& path) {
  entries_.clear();
  // Indices that pointed into the old list are dropped, so none refers past the new one.
  marked_ = hovered_ = pressed_ = -1;
  if (!QFileInfo::exists(QString::fromStdString(path))) {
    UpdateScrollRanges();
    viewport()->update();
    return;
  }
  std::unique_ptr<imaging::watermark::IconBytes> bytes = imaging::watermark::OpenIconFile(path);
  std::optional<std::vector<imaging::watermark::IconDirectoryEntry>> directory;
  if (bytes) directory = imaging::watermark::ReadIconDirectory(*bytes);
  // A file whose directory cannot be read still offers one entry to try.
  const size_t count = directory ? directory->size() : 1;
  RasterServices* raster = host::Raster();
  for (size_t i = 0; i < count; ++i) {
    Entry entry;
    // With no readable directory, the single entry keeps width, height and bit count 0 and only
    // its picture is tried; a readable but empty directory gives no entries at all.
    if (directory && !directory->empty()) {
      const imaging::watermark::IconDirectoryEntry& at = (*directory)[i < directory->size() ? i : 0];
      entry.width = at.width;
      entry.height = at.height;
      entry.bitCount = HeaderBitCount(*bytes, at.dataOffset);
      // A PNG entry has no bitmap header: its own header gives size and depth.
      if (const auto png = imaging::watermark::ReadPngEntryFacts(*bytes, at)) {
        entry.width = png->width;
        entry.height = png->height;
        entry.bitCount = png->bitCount;
      }
    }
    // With no raster services, the entries still appear, captioned but without pictures.
    if (raster != nullptr) {
      if (DibImage* picture = imaging::watermark::ReadIconImage(raster, path, static_cast<int32_t>(i))) {
        // Flattening onto the strip's ground colour fills transparent pixels with the colour
        // painted behind them; the host image is freed only after it has been converted.
        raster->FlattenOnColour(picture, MakePixel(kGround.red(), kGround.green(), kGround.blue()));
        entry.picture = framework::ToQImage(picture, true);
        raster->FreeImage32(picture);
      }
    }
    entries_.push_back(std::move(entry));
  }
  UpdateScrollRanges();
  viewport()->update();
}

int IconStrip::RowWidth() const {
  const int n = static_cast<int>(entries_.size());
  // Three entries take 3 * 48 + 2 * 4 = 152 pixels, because gaps lie only between cells.
  return n > 0 ? kCellWidth * n + kGap * (n - 1) : 0;
}

int IconStrip::CellLeft(int index) const {
  const int client = viewport()->width();
  // When the row plus both margins fits, the row is centred: in a 445-pixel viewport, three cells
  // start at (445 - 152) / 2 = 146, 198 and 250. Otherwise cells start at kMargin - kGap = 6 and
  // move left by the scroll value.
  if (RowWidth() + 2 * kMargin <= client)
    return (client - RowWidth()) / 2 + index * (kCellWidth + kGap);
  return kMargin - kGap + index * (kCellWidth + kGap) - horizontalScrollBar()->value();
}

int IconStrip::TallestEntry() const {
  int tallest = 0;
  for (const Entry& entry : entries_) tallest = std::max(tallest, entry.picture.height());
  return tallest;
}

int IconStrip::PictureTop(int pictureHeight) const {
  // Centres a picture of that height, raises it 7 pixels to leave room below for the caption, and
  // shifts it by the vertical scroll value.
  return viewport()->height() / 2 - pictureHeight / 2 - 7 - verticalScrollBar()->value();
}

QRect IconStrip::HitRect(int index) const {
  const int tallest = TallestEntry();
  // Every entry's hit area uses the tallest picture's height, so all cells react alike. Widened by
  // 2 on each side, a 48-wide cell covers 52 pixels, so with the 4-pixel gap neighbouring areas
  // meet without overlapping.
  return QRect(CellLeft(index), PictureTop(tallest), kCellWidth, tallest).adjusted(-2, -2, 2, 2);
}

int IconStrip::EntryAt(QPoint point) const {
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    // The first area that contains the point wins.
    if (HitRect(i).contains(point)) return i;
  }
  return -1;
}

void IconStrip::SetMarked(int index) {
  // An index outside the list clears the mark, which leaves the dialog's OK button disabled.
  marked_ = index >= 0 && index < static_cast<int>(entries_.size()) ? index : -1;
  viewport()->update();
}

void IconStrip::UpdateScrollRanges() {
  const int client = viewport()->width();
  horizontalScrollBar()->setPageStep(client);
  // Scrolls only by the part of the row plus margins that overflows: nine cells need 9 * 48 + 8 *
  // 4 + 20 = 484 pixels, which gives a range of 0 to 39 in a 445-pixel viewport.
  horizontalScrollBar()->setRange(0, std::max(0, RowWidth() + 2 * kMargin - client));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setRange(0, std::max(0, TallestEntry() - viewport()->height()));
}

void IconStrip::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  // The viewport is marked opaque, so all of it must be painted here.
  painter.fillRect(viewport()->rect(), kGround);
  painter.setFont(framework::LabelFont(false));
  const int tallest = TallestEntry();
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    const Entry& entry = entries_[static_cast<size_t>(i)];
    const int middle = CellLeft(i) + kCellWidth / 2;
    if (!entry.picture.isNull()) {
      painter.drawImage(middle - entry.picture.width() / 2, PictureTop(entry.picture.height()),
                        entry.picture);
    }
    // "256x256x32" is wider than a cell: the size and the depth go on lines of their own,
    // so that neighbouring captions never run together.
    const QRect caption(middle - (kCellWidth + kGap) / 2, PictureTop(tallest) + tallest + 4,
                        kCellWidth + kGap, 28);
    painter.setPen(kCaptionColour);
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("%1x%2\n%3 bits").arg(entry.width).arg(entry.height).arg(entry.bitCount));
    const QRect hit = HitRect(i).adjusted(0, 0, -1, -1);
    // While an entry is held down, only that entry is sunken; otherwise the marked entry is
    // sunken, and the hovered one, if it differs, is raised.
    if (i == pressed_ || (pressed_ < 0 && i == marked_)) {
      DrawEdge(painter, hit, false);
    } else if (i == hovered_) {
      DrawEdge(painter, hit, true);
    }
  }
  framework::DrawSunkenFrame(painter, *viewport());
}

// The viewport takes its size only once the control is laid out on screen.
void IconStrip::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  UpdateScrollRanges();
}

void IconStrip::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRanges();
}

// Nothing is shifted, because every position reads the scroll values, so a repaint is enough.
void IconStrip::scrollContentsBy(int, int) { viewport()->update(); }

void IconStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = EntryAt(event->position().toPoint());
  viewport()->update();
}

void IconStrip::mouseMoveEvent(QMouseEvent* event) {
  hovered_ = EntryAt(event->position().toPoint());
  viewport()->update();
}

void IconStrip::mouseReleaseEvent(QMouseEvent* event) {
  // A release with no press on an entry does nothing; a release after such a press chooses that
  // entry, wherever the pointer now is.
  if (event->button() != Qt::LeftButton || pressed_ < 0) return;
  const int chosen = pressed_;
  pressed_ = -1;
  marked_ = chosen;
  viewport()->update();
  // The signal is emitted last, after the state is settled, because the dialog's handler closes
  // the dialog.
  emit Chosen(chosen);
}

void IconStrip::leaveEvent(QEvent* event) {
  hovered_ = -1;
  // Drops the raised frame once the pointer leaves the viewport.
  viewport()->update();
  QAbstractScrollArea::leaveEvent(event);
}

IconEntryDialog::IconEntryDialog(QWidget* parent, const std::string& path, int preselected)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Choose Icon"));
  setObjectName("271");
  setModal(true);
  ApplyDialogLook(this);
  // The dialog is 445 + 20 = 465 pixels wide, which leaves 10 pixels on each side of the strip.
  setFixedSize(kStripWidth + 20, 196);

  strip_ = new IconStrip(this);
  strip_->setGeometry(10, 10, kStripWidth, 146);
  strip_->Load(path);
  strip_->SetMarked(preselected);
  // chosen_ starts as the preselection after SetMarked has checked it, so OK is enabled only for a
  // valid entry.
  chosen_ = strip_->Marked();

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName("1");
  ok_->setDefault(true);
  // OK sits at x 295 and Cancel at x 380, both 75 pixels wide, ending 10 pixels from the right
  // edge.
  ok_->setGeometry(width() - 170, 164, 75, 23);
  ok_->setEnabled(chosen_ >= 0);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName("2");
  cancel->setGeometry(width() - 85, 164, 75, 23);

  connect(strip_, &IconStrip::Chosen, this, [this](int index) {
    chosen_ = index;
    // Choosing an entry in the strip closes the dialog at once, without OK.
    accept();
  });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  skin::SkinControl::SkinDialog(this);
}

std::optional<int> RunIconEntryDialog(QWidget* parent, const std::string& path, int preselected) {
  IconEntryDialog dialog(parent, path, preselected);
  // A cancelled dialog, and an accepted one without a valid entry, both give no result.
  if (ExecWindowModal(dialog) != QDialog::Accepted || dialog.Chosen() < 0) return std::nullopt;
  return dialog.Chosen();
}

}  // namespace velmora::gui
