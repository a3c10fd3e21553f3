// "JPEG Format Settings": the quality from 1 to 100, set with a slider or typed into
// the box beside it.
#pragma once

#include <cstdint>
#include <string>

#include "app/gui/format_settings_dialog.h"

class QLineEdit;

namespace velmora::gui::controls {
class FloatSlider;
}  // namespace velmora::gui::controls

namespace velmora::gui {

class JpegSettingsDialog : public FormatSettingsDialog {
  Q_OBJECT

 public:
  static constexpr int kQualityFieldId = 1101;
  // The qualities at the slider's ends, as its labels say.
  static constexpr int32_t kLowest = 1;
  static constexpr int32_t kHighest = 100;

  JpegSettingsDialog(QWidget* parent, int32_t quality, const std::string& sourcePath);

  // The quality the dialog holds now; OK stores it.
  int32_t Quality() const { return quality_; }

  // The quality at a slider position: value x 100 in extended precision, truncated,
  // and no lower than 1 (the writers take 0 as 1).
  static int32_t QualityAt(float sliderValue);

  controls::FloatSlider* Slider() const { return slider_; }

 private:
  void OnSliderNotify(int code);
  void OnFieldEdited();

  controls::FloatSlider* slider_;
  QLineEdit* field_;
  int32_t quality_;
  float lastValue_;
};

}  // namespace velmora::gui
