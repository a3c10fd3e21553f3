// Pictures of the program's windows for the user guide and the README: the main
// window with a picture open and each dialog, grabbed to PNG files. Runs without a
// display on the offscreen platform (velmora --screenshots FOLDER PICTURE).
#pragma once

#include <QString>

namespace velmora::gui {

class MainWindow;

// Writes main-window.png, jpeg-settings.png, gif-settings.png, png-settings.png,
// bmp-settings.png, options.png, about.png and full-size-view.png into `folder`.
// Returns the number of files that could not be written.
int TakeScreenshots(MainWindow& window, const QString& folder, const QString& picture);

}  // namespace velmora::gui
