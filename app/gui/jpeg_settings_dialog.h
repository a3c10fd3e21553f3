// "JPEG Format Settings": the quality, set with a slider from 0 to 100.
#pragma once

#include <cstdint>
#include <string>

#include "app/gui/format_settings_dialog.h"

class QLineEdit;

namespace velmora::ui {
class FloatSlider;
}

namespace velmora::gui {

class JpegSettingsDialog : public FormatSettingsDialog {
  Q_OBJECT

 public:
  static constexpr int kQualityFieldId = 1101;

  JpegSettingsDialog(QWidget* parent, int32_t quality, const std::string& sourcePath);

  // The quality the dialog holds now; OK stores it.
  int32_t Quality() const { return quality_; }

  // The quality at a slider position: value x 100 in extended precision, truncated.
  static int32_t QualityAt(float sliderValue);

  ui::FloatSlider* Slider() const { return slider_; }

 private:
  void OnSliderNotify(int code);

  ui::FloatSlider* slider_;
  QLineEdit* field_;
  int32_t quality_;
  float lastValue_;
};

}  // namespace velmora::gui
