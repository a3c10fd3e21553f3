// The styles editor's row of effects: one 120 x 120 cell per effect the selected style
// offers, each the sample framed with that effect over the background colour, named
// underneath. Rebuilt when the style or the background colour changes.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "host/abi/dib_image.h"

namespace velmora::gui::editors {

struct EffectChoice {
  int32_t flags;
  const char* name;
};

// What a style of `styleKind` offers: only "Original" for a single-mask style.
std::vector<EffectChoice> EffectsOffered(int32_t styleKind);

class EffectsRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCell = 120;
  static constexpr int kGap = 15;
  static constexpr int kPictureBox = 95;

  // `sample` stays the caller's and must outlive the row.
  EffectsRow(const DibImage* sample, QWidget* parent = nullptr);

  // Rebuilds every cell for this style and background; the selection falls back to the
  // first effect when the style does not offer it.
  void Rebuild(int32_t styleIndex, uint32_t background);

  int Count() const { return static_cast<int>(choices_.size()); }
  int Selected() const { return selected_; }
  void SetSelected(int index);
  // The flags of the selected effect.
  int32_t SelectedFlags() const;
  // Selects the effect with exactly these flags; false (and the first effect) if none.
  bool SelectFlags(int32_t flags);
  QString Name(int index) const;
  QRect CellRect(int index) const;
  const QImage& CellImage(int index) const { return cells_.at(index); }

 signals:
  void Clicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  const DibImage* sample_;
  std::vector<EffectChoice> choices_;
  std::vector<QImage> cells_;
  int selected_ = 0;
  uint32_t background_ = 0;
};

}  // namespace velmora::gui::editors
