#include "app/gui/dialog_look.h"

#include <QPalette>
#include <QWidget>

#include "ui/framework/dialog_units.h"
#include "ui/framework/own_control.h"

namespace velmora::gui {

void ApplyDialogLook(QWidget* dialog) {
  dialog->setFont(ui::DialogFont8());
  QPalette palette = dialog->palette();
  palette.setColor(QPalette::Window, ui::kPanelColour);
  palette.setColor(QPalette::WindowText, Qt::white);
  dialog->setPalette(palette);
  dialog->setAutoFillBackground(true);
}

}  // namespace velmora::gui
