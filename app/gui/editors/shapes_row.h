// The styles editor's row of shapes: one 130 x 130 cell per loaded style, each showing
// a grey stand-in of the sample framed by that style, centred, scrolling sideways when
// the cells do not fit.
#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

#include "host/abi/dib_image.h"

class QScrollBar;

namespace velmora::gui::editors {

class ShapesRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCell = 130;
  static constexpr int kGap = 15;
  static constexpr uint32_t kGroundColourValue = 215u | 215u << 8 | 221u << 16;

  // `sample` stays the caller's; only its fitted size is used.
  ShapesRow(const DibImage* sample, QWidget* parent = nullptr);

  int Count() const { return static_cast<int>(cells_.size()); }
  int Selected() const { return selected_; }
  void SetSelected(int index);
  // The cell's rectangle in the control (scrolled), or empty.
  QRect CellRect(int index) const;
  const QImage& CellImage(int index) const { return cells_.at(index); }

 signals:
  void Clicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateScrollBar();

  std::vector<QImage> cells_;
  int selected_ = 0;
  QScrollBar* scroll_ = nullptr;
};

}  // namespace velmora::gui::editors
