// The output formats' settings: the main window's "Settings..." opens the dialog of the
// selected format, stores what the user confirms, and hands the format's writer its
// values again whichever way the dialog closed.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace velmora::gui {

// Runs the dialog of format `formatIndex` (0 JPEG, 1 GIF, 2 PNG, 3 BMP) over `parent`
// with the stored values and the open file. On OK the values go into the output
// format settings. Either way the writer of that format is then handed the stored
// values. True when the user pressed OK; false for Cancel and for formats without
// settings (4 TGA), which open nothing.
bool RunFormatSettings(QWidget* parent, int32_t formatIndex, const std::string& sourcePath);

}  // namespace velmora::gui
