// The mask grid: one 85 x 85 cell per mask file, wrapped into centred rows on a light
// grey ground, scrolling vertically. Thumbnails come from the background thumbnail
// service; a cell says "Loading..." until its thumbnail has arrived, and only cells in
// view are asked for.
#pragma once

#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

class QScrollBar;

namespace velmora::gui::editors {

class MaskGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCell = 85;
  static constexpr int kColumnGap = 31;
  static constexpr int kRowGap = 15;
  static constexpr int kTop = 15;
  static constexpr int kThumbnailWidth = 80;
  static constexpr int kThumbnailHeight = 81;
  static constexpr unsigned kReadyMessage = 3027;

  explicit MaskGrid(std::vector<std::string> paths, int selected, QWidget* parent = nullptr);
  ~MaskGrid() override;

  int Count() const { return static_cast<int>(paths_.size()); }
  int Selected() const { return selected_; }
  void SetSelected(int index);
  int Columns() const;
  // The cell's rectangle in the control, after scrolling.
  QRect CellRect(int index) const;
  int CellAt(QPoint point) const;
  bool IsLoaded(int index) const { return !thumbnails_.at(index).isNull(); }
  bool WasRequested(int index) const { return requested_.at(index); }
  // Cells whose rectangles meet the visible area.
  std::vector<int> VisibleCells() const;
  QScrollBar* ScrollBar() const { return scroll_; }
  // Scrolls so that the cell sits in the middle of the view.
  void CentreOn(int index);

 signals:
  void Clicked(int index);
  // Every visible cell has its thumbnail (for measuring).
  void VisibleCellsLoaded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  friend struct MaskGridMessages;
  void OnThumbnailReady(int index);
  void RequestVisible();
  void UpdateScrollBar();
  int ClientWidth() const;
  int ContentHeight() const;

  std::vector<std::string> paths_;
  std::vector<QImage> thumbnails_;
  std::vector<bool> requested_;
  int selected_ = 0;
  QScrollBar* scroll_ = nullptr;
  bool centred_ = false;
};

}  // namespace velmora::gui::editors
