// "PNG Format Settings": colour mode (8-bit, 24-bit, 24-bit with alpha-channel) and
// interlacing.
#pragma once

#include <cstdint>
#include <string>

#include "app/gui/format_settings_dialog.h"

class QCheckBox;
class QComboBox;

namespace velmora::gui {

class PngSettingsDialog : public FormatSettingsDialog {
  Q_OBJECT

 public:
  // `fourth` is the writer's fourth value, passed through unchanged.
  PngSettingsDialog(QWidget* parent, int32_t colourMode, int32_t interlaced, int32_t fourth,
                    const std::string& sourcePath);

  // The values the dialog holds now: after OK, what the user confirmed.
  int32_t ColourMode() const { return colourMode_; }
  int32_t Interlaced() const { return interlaced_; }

  // Colour mode 1, 2, 3 <-> list entry 0, 1, 2; -1 for a mode or an entry outside them.
  static int32_t PositionOfMode(int32_t colourMode);
  static int32_t ModeAtPosition(int32_t position);

  void accept() override;

 private:
  void OnSelectionChanged(int position);
  void OnInterlacedClicked(bool checked);

  QComboBox* list_;
  QCheckBox* interlacedBox_;
  int32_t colourMode_;
  int32_t interlaced_;
  int32_t fourth_;
};

}  // namespace velmora::gui
