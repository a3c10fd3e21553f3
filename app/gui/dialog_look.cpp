#include "app/gui/dialog_look.h"

#include <QPalette>
#include <QWidget>

#include "app/gui/framework/dialog_units.h"
#include "app/gui/framework/own_control.h"

namespace velmora::gui {

void ApplyDialogLook(QWidget* dialog) {
  dialog->setFont(framework::DialogFont8());
  QPalette palette = dialog->palette();
  palette.setColor(QPalette::Window, framework::kPanelColour);
  palette.setColor(QPalette::WindowText, Qt::white);
  dialog->setPalette(palette);
  dialog->setAutoFillBackground(true);
}

}  // namespace velmora::gui
