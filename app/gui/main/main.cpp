// velmora: the desktop program. Start-up runs the headless steps (installation folder,
// plug-ins, styles, masks, stored selection, writer defaults), then the window steps:
// the skin, the built-in pictures, the main window, run until it closes.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/fatal_exit.h"
#include "app/gui/main_window.h"
#include "app/gui/screenshots.h"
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

// The program's options; `screenshots` receives the option it adds.
void DescribeOptions(QCommandLineParser& parser, const QCommandLineOption& screenshots) {
  parser.setApplicationDescription(
      "Resize a picture, crop, turn and sharpen it, frame it with a style or a mask, stamp\n"
      "a logo and a line of text on it, and save it as JPEG, GIF, PNG, BMP or TGA.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("picture", "A picture to open at start.", "[picture]");
  parser.addOption(screenshots);
}

// --help and --version answer on a terminal without a display.
bool AsksOnlyForText(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-h" || argument == "--help" || argument == "--help-all" || argument == "-v" ||
        argument == "--version") {
      return true;
    }
  }
  return false;
}

void NameTheApplication() {
  QCoreApplication::setApplicationName(velmora::kApplicationName);
  QCoreApplication::setApplicationVersion(velmora::kVersionText);
}

}  // namespace

int main(int argc, char** argv) {
  const QCommandLineOption screenshots(
      "screenshots", "Write pictures of the main window and each dialog into FOLDER and quit.",
      "FOLDER");
  if (AsksOnlyForText(argc, argv)) {
    QCoreApplication application(argc, argv);
    NameTheApplication();
    QCommandLineParser parser;
    DescribeOptions(parser, screenshots);
    parser.process(application);  // prints and exits
    return 0;
  }

  QApplication application(argc, argv);
  NameTheApplication();
  QApplication::setDesktopFileName("velmora");
  QCommandLineParser parser;
  DescribeOptions(parser, screenshots);
  parser.process(application);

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
  const QStringList pictures = parser.positionalArguments();
  if (parser.isSet(screenshots)) {
    if (pictures.isEmpty()) {
      std::fprintf(stderr, "velmora: --screenshots needs a picture to open\n");
      return 2;
    }
    const int failures =
        velmora::gui::TakeScreenshots(window, parser.value(screenshots), pictures.first());
    return failures == 0 ? 0 : 1;
  }
  // The job of the last run comes back; a picture named here replaces its picture.
  window.KeepJobBetweenRuns(pictures.isEmpty());
  if (!pictures.isEmpty()) window.OpenFile(pictures.first());
  window.show();
  // Timing start-up: the process ends as soon as the window has been shown.
  if (qEnvironmentVariableIsSet("VELMORA_EXIT_WHEN_SHOWN")) {
    QTimer::singleShot(0, &application, &QApplication::quit);
  }
  return QApplication::exec();
}
