// "GIF Format Settings": the size of the colour table, 2 to 256.
#pragma once

#include <cstdint>
#include <string>

#include "app/gui/format_settings_dialog.h"

class QComboBox;

namespace velmora::gui {

class GifSettingsDialog : public FormatSettingsDialog {
  Q_OBJECT

 public:
  GifSettingsDialog(QWidget* parent, int32_t colours, const std::string& sourcePath);

  // The count the dialog holds now; OK stores it.
  int32_t Colours() const { return colours_; }

  // The list entry of a count (unknown counts show the first entry) and back (no
  // selection means 256).
  static int32_t PositionOfCount(int32_t colours);
  static int32_t CountAtPosition(int32_t position);

 private:
  void OnSelectionChanged(int position);

  QComboBox* list_;
  int32_t colours_;
};

}  // namespace velmora::gui
