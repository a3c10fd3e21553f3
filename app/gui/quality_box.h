// The "Quality" group of the WebP and AVIF settings dialogs, in the JPEG dialog's look:
// a slider from 1 to 100 and the box beside it that edits the same value.
#pragma once

#include <QObject>
#include <cstdint>

class QGroupBox;
class QLineEdit;
class QWidget;

namespace velmora::gui::controls {
class FloatSlider;
}  // namespace velmora::gui::controls

namespace velmora::gui {

class QualityBox : public QObject {
  Q_OBJECT

 public:
  static constexpr int32_t kLowest = 1;
  static constexpr int32_t kHighest = 100;

  // Placed at (x, y) dialog units of `dialog`, 198 x 35 of them.
  QualityBox(QWidget* dialog, int x, int y, int32_t quality, int fieldId);

  int32_t Quality() const { return quality_; }
  void SetEnabled(bool on);
  controls::FloatSlider* Slider() const { return slider_; }
  QLineEdit* Field() const { return field_; }

 signals:
  void Changed(int quality);

 private:
  void OnSliderNotify();
  void OnFieldEdited();

  QGroupBox* group_;
  controls::FloatSlider* slider_;
  QLineEdit* field_;
  int32_t quality_;
  float lastValue_;
};

}  // namespace velmora::gui
