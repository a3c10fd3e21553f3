// A strip of tabs of equal width over the whole control, each caption centred.
//
// Use: construct with the captions, place it (setGeometry), and connect Selected(int)
// to show the page of that tab. SetCurrent() changes the selection without notifying.
//   auto* tabs = new controls::TabStrip({"Styles", "Masks"}, dialog);
//   connect(tabs, &controls::TabStrip::Selected, dialog, &Dialog::ShowPage);
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>

namespace velmora::gui::controls {

class TabStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr uint32_t kSelectedColourValue = 11858160u;
  static constexpr uint32_t kUnselectedColourValue = 15127240u;

  explicit TabStrip(QStringList captions, QWidget* parent = nullptr);

  int Count() const { return static_cast<int>(captions_.size()); }
  int Current() const { return current_; }
  // Out-of-range indexes are ignored.
  void SetCurrent(int index);
  // The tab's rectangle in the control; empty for an index out of range.
  QRect TabRect(int index) const;
  // The tab under a point, or -1.
  int TabAt(QPoint point) const;

 signals:
  // A click selected `index` (also when it was already selected).
  void Selected(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QStringList captions_;
  int current_ = 0;
};

}  // namespace velmora::gui::controls
