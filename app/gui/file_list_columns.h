// The detail list of the program's own file dialogs (Open, Save): size, type and date
// are read whole ("199.6 KiB", "JPEG Image", the date and time); the name takes the
// rest of the width.
#pragma once

class QFileDialog;

namespace velmora::gui {

void ShowFileColumnsWhole(QFileDialog* dialog);

}  // namespace velmora::gui
