/*
 * Shows mask files as a vertically scrolling grid of thumbnails that are loaded on demand by the
 * shared thumbnail loader. On show, resize and scroll the grid asks only for cells in view that
 * have not yet been requested. The loader reports through one poster that is installed for the
 * whole program and turns each report into a queued OnThumbnailReady call. That call fetches the
 * finished record, stores the image and repaints the cell. A lock-guarded set of live grids lets
 * the poster skip a grid that is being destroyed, and VisibleCellsLoaded fires whenever every cell
 * in view has its thumbnail.
 */
#include "app/gui/editors/mask_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <mutex>
#include <set>

#include "host/thumbnail_loader.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/framework/dib_view.h"

namespace velmora::gui::editors {

// Messages from the loader's worker reach a grid as queued calls on the window thread.
// A grid leaves the set before it is destroyed, so a worker never posts to a dead one,
// and Qt drops calls still queued for a grid that has gone.
struct MaskGridMessages {
  // Function-local statics, created on first use and shared by every grid.
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::set<MaskGrid*>& Live() {
    static std::set<MaskGrid*> live;
    return live;
  }
  static void Post(host::ThumbnailWindow window, uint32_t message, intptr_t first, intptr_t) {
    if (message != MaskGrid::kReadyMessage) return;
    // The lock is held across both the membership check and the posting, so a destructor's erase
    // waits until any post for that grid has been queued.
    std::lock_guard guard(Lock());
    auto* grid = static_cast<MaskGrid*>(window);
    if (!Live().count(grid)) return;
    // The first argument carries the cell index; the second is ignored.
    const int index = static_cast<int>(first);
    QMetaObject::invokeMethod(
        grid, [grid, index] { grid->OnThumbnailReady(index); }, Qt::QueuedConnection);
  }
};

namespace {

// Used both to ask for a thumbnail and, in OnThumbnailReady, to look up the finished one, so both
// calls pass the same path, size, window and index.
host::ThumbnailRequest CellRequest(const std::string& path, void* window, int index) {
  host::ThumbnailRequest request;
  request.SetPath(path);
  request.fitMode = 1;
  request.width = MaskGrid::kThumbnailWidth;
  request.height = MaskGrid::kThumbnailHeight;
  request.window = window;
  request.message = MaskGrid::kReadyMessage;
  request.parameter = index;
  return request;
}

}  // namespace

MaskGrid::MaskGrid(std::vector<std::string> paths, int selected, QWidget* parent)
    : QWidget(parent),
      paths_(std::move(paths)),
      thumbnails_(paths_.size()),
      requested_(paths_.size(), false) {
  static std::once_flag installed;
  // Installed once for the program, by the first grid constructed.
  std::call_once(installed, [] { host::SetThumbnailMessagePoster(&MaskGridMessages::Post); });
  {
    std::lock_guard guard(MaskGridMessages::Lock());
    // Registered before any request can be made, so reports for this grid find it in the set.
    MaskGridMessages::Live().insert(this);
  }
  setAttribute(Qt::WA_OpaquePaintEvent);
  // An out-of-range selection falls back to the first cell.
  selected_ = selected >= 0 && selected < Count() ? selected : 0;
  scroll_ = new QScrollBar(Qt::Vertical, this);
  scroll_->setSingleStep(kCell);
  // Scrolling brings new cells into view, so they are requested before the repaint.
  connect(scroll_, &QScrollBar::valueChanged, this, [this] {
    RequestVisible();
    update();
  });
}

MaskGrid::~MaskGrid() {
  {
    std::lock_guard guard(MaskGridMessages::Lock());
    MaskGridMessages::Live().erase(this);
  }
  // Thumbnails nobody will look at need not be loaded.
  if (std::find(requested_.begin(), requested_.end(), true) != requested_.end()) {
    // The loader is told the grid's address, which is the same window value its requests carried.
    host::SharedThumbnailLoader().Cancel(this);
  }
}

// The bar's hinted width is always reserved, even when nothing needs scrolling.
int MaskGrid::ClientWidth() const { return width() - scroll_->sizeHint().width(); }

int MaskGrid::Columns() const {
  // n columns fit when 15 + n * 116 - 31 <= width; e.g. a client width of 400 gives (400 - 15 +
  // 31) / 116 = 3 columns. There is at least one column even when the control is narrower than a
  // cell.
  return std::max(1, (ClientWidth() - 15 + kColumnGap) / (kCell + kColumnGap));
}

int MaskGrid::ContentHeight() const {
  // Rows round up; e.g. 10 masks in 3 columns need 4 rows, giving 15 + 4 * 100 = 415 pixels.
  const int rows = (Count() + Columns() - 1) / Columns();
  return kTop + rows * (kCell + kRowGap);
}

QRect MaskGrid::CellRect(int index) const {
  if (index < 0 || index >= Count()) return {};
  const int columns = Columns();
  const int rowWidth = columns * kCell + (columns - 1) * kColumnGap;
  // Negative when a single cell is wider than the client area, which pushes the cell's left part
  // out of view.
  const int left = (ClientWidth() - rowWidth) / 2;
  const int column = index % columns, row = index / columns;
  return QRect(left + column * (kCell + kColumnGap),
               kTop + row * (kCell + kRowGap) - scroll_->value(), kCell, kCell);
}

int MaskGrid::CellAt(QPoint point) const {
  for (int i = 0; i < Count(); ++i) {
    // A linear search over every cell; points in gaps and margins give -1.
    if (CellRect(i).contains(point)) return i;
  }
  return -1;
}

std::vector<int> MaskGrid::VisibleCells() const {
  std::vector<int> cells;
  // The view leaves out the scroll bar's strip.
  const QRect view(0, 0, ClientWidth(), height());
  for (int i = 0; i < Count(); ++i) {
    if (CellRect(i).intersects(view)) cells.push_back(i);
  }
  return cells;
}

void MaskGrid::SetSelected(int index) {
  if (index < 0 || index >= Count()) return;
  selected_ = index;
  update();
}

void MaskGrid::CentreOn(int index) {
  const QRect cell = CellRect(index);
  if (cell.isNull()) return;
  // Converted back to content coordinates; setValue clamps to the bar's range, so cells near
  // either end sit as close to the middle as they can. E.g. content top 215 in a 300-pixel view
  // gives 215 + 42 - 150 = 107.
  const int top = cell.y() + scroll_->value();
  scroll_->setValue(top + kCell / 2 - height() / 2);
}

void MaskGrid::UpdateScrollBar() {
  const int barWidth = scroll_->sizeHint().width();
  scroll_->setGeometry(width() - barWidth, 0, barWidth, height());
  // Zero range when everything fits, which holds the value at 0.
  scroll_->setRange(0, std::max(0, ContentHeight() - height()));
  scroll_->setPageStep(std::max(1, height()));
}

void MaskGrid::resizeEvent(QResizeEvent*) {
  UpdateScrollBar();
  RequestVisible();
}

void MaskGrid::showEvent(QShowEvent*) {
  UpdateScrollBar();
  // Centring happens only on the first show, after the bar's range is set, so a later show keeps
  // the user's scroll position.
  if (!centred_) {
    centred_ = true;
    CentreOn(selected_);
  }
  RequestVisible();
}

void MaskGrid::RequestVisible() {
  // A hidden grid asks for nothing; showEvent catches up.
  if (!isVisible()) return;
  host::ThumbnailLoader& loader = host::SharedThumbnailLoader();
  bool allLoaded = true;
  for (int index : VisibleCells()) {
    if (!thumbnails_[index].isNull()) continue;
    allLoaded = false;
    // A cell already asked for is never asked again, even if its thumbnail could not be made.
    if (requested_[index]) continue;
    requested_[index] = true;
    loader.Request(CellRequest(paths_[index], this, index));
  }
  // This also fires at once when every cell in view was already loaded, or when no cell is in
  // view.
  if (allLoaded) emit VisibleCellsLoaded();
}

void MaskGrid::OnThumbnailReady(int index) {
  // Guards against an index the grid does not have.
  if (index < 0 || index >= Count()) return;
  host::ThumbnailRecordPtr record =
      host::SharedThumbnailLoader().FindReady(CellRequest(paths_[index], this, index));
  // A thumbnail that could not be made keeps its cell saying "Loading...".
  if (!record || !record->picture) return;
  thumbnails_[index] = framework::ToQImage(record->picture, true);
  // Repaints only the cell plus a 5-pixel margin, enough to cover the selection band.
  update(CellRect(index).adjusted(-5, -5, 5, 5));
  bool allLoaded = true;
  // Checked again because this thumbnail may have been the last one missing from the view.
  for (int visible : VisibleCells()) allLoaded = allLoaded && !thumbnails_[visible].isNull();
  if (allLoaded) emit VisibleCellsLoaded();
}

void MaskGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(200, 200, 200));
  painter.setFont(framework::LabelFont(false));
  const QRect view(0, 0, ClientWidth(), height());
  for (int i = 0; i < Count(); ++i) {
    const QRect cell = CellRect(i);
    if (!cell.intersects(view)) continue;
    painter.setBrush(Qt::NoBrush);
    if (i == selected_) {
      // The band from 2 to 4 pixels outside the cell.
      const QColor highlight = palette().color(QPalette::Highlight);
      // Three nested outlines at 2, 3 and 4 pixels out make a 3-pixel band.
      for (int d = 2; d <= 4; ++d) {
        painter.setPen(highlight);
        painter.drawRect(cell.adjusted(-d, -d, d - 1, d - 1));
      }
    } else {
      // Unselected cells get a single grey outline 2 pixels out.
      painter.setPen(QColor(128, 128, 128));
      painter.drawRect(cell.adjusted(-2, -2, 1, 1));
    }
    const QImage& thumbnail = thumbnails_[i];
    if (thumbnail.isNull()) {
      painter.setPen(QColor(0, 0, 0));
      painter.drawText(cell, Qt::AlignCenter, QStringLiteral("Loading..."));
    } else {
      painter.drawImage(cell.x() + (kCell - thumbnail.width()) / 2,
                        cell.y() + (kCell - thumbnail.height()) / 2, thumbnail);
    }
  }
}

void MaskGrid::mousePressEvent(QMouseEvent* event) {
  const int index = CellAt(event->position().toPoint());
  if (index < 0) return;
  SetSelected(index);
  emit Clicked(index);
}

// A double click selects like a single press and emits Clicked again.
void MaskGrid::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void MaskGrid::wheelEvent(QWheelEvent* event) {
  // Forward wheel motion gives a positive y and scrolls up by that many pixels; setValue clamps to
  // the range.
  scroll_->setValue(scroll_->value() - event->angleDelta().y());
  event->accept();
}

}  // namespace velmora::gui::editors
