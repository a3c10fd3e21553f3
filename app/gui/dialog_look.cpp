/*
 * Gives a dialog the shared dialog font, a panel-coloured window with white window text and a fit
 * to the screen, and runs a dialog modal only to its own window.
 */
#include "app/gui/dialog_look.h"

#include <QDialog>
#include <QPalette>
#include <QWidget>

#include "app/gui/framework/dialog_units.h"
#include "app/gui/framework/own_control.h"
#include "app/gui/framework/screen_fit.h"

namespace velmora::gui {

void ApplyDialogLook(QWidget* dialog) {
  dialog->setFont(framework::DialogFont8());
  QPalette palette = dialog->palette();
  palette.setColor(QPalette::Window, framework::kPanelColour);
  palette.setColor(QPalette::WindowText, Qt::white);
  dialog->setPalette(palette);
  // Without auto-fill, the panel colour set in the palette would not be painted behind the
  // dialog's children.
  dialog->setAutoFillBackground(true);
  framework::FitOnScreen(dialog);
}

int ExecWindowModal(QDialog& dialog) {
  dialog.setWindowModality(Qt::WindowModal);
  return dialog.exec();
}

}  // namespace velmora::gui
