// "AVIF Format Settings": the quality as in the JPEG dialog, and the encoder's speed,
// from 0 (slowest, smallest files) to 9.
#pragma once

#include <cstdint>
#include <string>

#include "app/gui/format_settings_dialog.h"

namespace velmora::gui::controls {
class FloatSlider;
class LabelControl;
}  // namespace velmora::gui::controls

namespace velmora::gui {

class QualityBox;

class AvifSettingsDialog : public FormatSettingsDialog {
  Q_OBJECT

 public:
  static constexpr int kQualityFieldId = 1103;
  static constexpr int32_t kSlowest = 0;
  static constexpr int32_t kFastest = 9;

  AvifSettingsDialog(QWidget* parent, int32_t quality, int32_t speed,
                     const std::string& sourcePath);

  int32_t Quality() const;
  int32_t Speed() const { return speed_; }
  QualityBox* QualityPart() const { return quality_; }
  controls::FloatSlider* SpeedSlider() const { return speedSlider_; }

 private:
  void HandToPreview();
  void OnSpeedNotify();

  QualityBox* quality_;
  controls::FloatSlider* speedSlider_;
  controls::LabelControl* speedValue_;
  int32_t speed_;
};

}  // namespace velmora::gui
