// The look the program's small dialogs share: the panel colour behind everything, white
// texts on it, and the dialog font.
#pragma once

class QWidget;

namespace velmora::gui {

// Sets the dialog font and a palette whose window is the panel colour and whose texts
// on it (group titles, check boxes, radio buttons) are white. Edit fields, lists and
// buttons keep their own colours. On a screen too small for it the dialog scrolls.
void ApplyDialogLook(QWidget* dialog);

}  // namespace velmora::gui
