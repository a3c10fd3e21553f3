// "BMP Format Settings": 8, 24 or 32 bits per pixel.
#pragma once

#include <cstdint>
#include <string>

#include "app/gui/format_settings_dialog.h"

class QRadioButton;

namespace velmora::gui {

class BmpSettingsDialog : public FormatSettingsDialog {
  Q_OBJECT

 public:
  // Control ids of the three depths.
  static constexpr int kEightBitId = 1116;
  static constexpr int kTwentyFourBitId = 1114;
  static constexpr int kThirtyTwoBitId = 1115;

  BmpSettingsDialog(QWidget* parent, int32_t bits, const std::string& sourcePath);

  // The depth the dialog holds now: after OK, what the user confirmed.
  int32_t Bits() const { return bits_; }

  void accept() override;

 private:
  void Choose(int32_t bits);

  QRadioButton* buttons_[3];  // 8, 24, 32 bits
  int32_t bits_;
};

}  // namespace velmora::gui
