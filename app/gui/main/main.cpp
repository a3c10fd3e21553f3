// velmora: the desktop program. Start-up runs the headless steps (installation folder,
// plug-ins, styles, masks, stored selection, writer defaults), then the window steps:
// the skin, the built-in pictures, the main window, run until it closes.
#include <QApplication>
#include <QMessageBox>
#include <string>

#include "app/fatal_exit.h"
#include "app/gui/main_window.h"
#include "app/message_box.h"
#include "app/startup.h"
#include "app/version.h"

namespace {

QMessageBox::Icon ToQtIcon(velmora::MessageIcon icon) {
  switch (icon) {
    case velmora::MessageIcon::kError:
      return QMessageBox::Critical;
    case velmora::MessageIcon::kWarning:
      return QMessageBox::Warning;
    case velmora::MessageIcon::kInformation:
      return QMessageBox::Information;
    case velmora::MessageIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(velmora::kApplicationName);
  QApplication::setApplicationVersion(velmora::kVersionText);
  QApplication::setDesktopFileName("velmora");

  // Messages (fatal start-up errors among them) open a box owned by the active window.
  velmora::SetMessageBoxHook([](const std::string& caption, const std::string& text,
                                velmora::MessageIcon icon) {
    QMessageBox box(ToQtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
  });
  velmora::app::SetFatalExitStatus(0);
  velmora::app::StartUp();

  velmora::gui::MainWindow window;
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) window.OpenFile(arguments.at(1));
  window.show();
  return QApplication::exec();
}
