// The look the program's small dialogs share: the panel colour behind everything, white
// texts on it, and the dialog font.
#pragma once

class QDialog;
class QWidget;

namespace velmora::gui {

// Sets the dialog font and a palette whose window is the panel colour and whose texts
// on it (group titles, check boxes, radio buttons) are white. Edit fields, lists and
// buttons keep their own colours. On a screen too small for it the dialog scrolls.
void ApplyDialogLook(QWidget* dialog);

// Runs a dialog modal to the window it belongs to, not to the whole program, and
// returns its result: a running batch's progress window stays usable meanwhile (its
// Cancel above all). Without a parent the dialog is modal to everything, as exec() is.
int ExecWindowModal(QDialog& dialog);

}  // namespace velmora::gui
