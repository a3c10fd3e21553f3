// A seeded monkey on the main window: random clicks, drags, keys and wheel turns,
// dialogs included (each modal window that opens gets a few random events of its own
// and is then closed). The window must stay alive, the sanitizers quiet, and a final
// save must equal velmora-cli render with the settings the monkey left.
//   VELMORA_MONKEY_SEED    the seed (default 20261216)
//   VELMORA_MONKEY_EVENTS  how many events (default 2000)
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <functional>
#include <random>

#include "app/gui/main_window.h"
#include "app/job_settings.h"
#include "imaging/styles/style_settings.h"
#include "tests/gui/gui_fixture.h"

using velmora::gui::MainWindow;
namespace app = velmora::app;
namespace vt = velmora::testing;

namespace {

// Opening links would start a browser; the monkey's links go nowhere.
class LinkSink : public QObject {
  Q_OBJECT
 public slots:
  void Open(const QUrl& url) { opened.append(url); }

 public:
  QList<QUrl> opened;
};

int EnvNumber(const char* name, int fallback) {
  const QByteArray value = qgetenv(name);
  bool ok = false;
  const int number = value.toInt(&ok);
  return ok ? number : fallback;
}

class Monkey {
 public:
  explicit Monkey(uint32_t seed) : random_(seed) {}

  int Below(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random_); }
  QPoint PointIn(const QWidget* widget) {
    return QPoint(Below(widget->width()), Below(widget->height()));
  }

  // One random event somewhere in `window` (a child under the point receives it).
  void Act(QWidget* window) {
    QWidget* target = window->childAt(PointIn(window));
    if (target == nullptr) target = window;
    const QPoint at = PointIn(target);
    switch (Below(10)) {
      case 0:
      case 1:
      case 2:
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        break;
      case 3: {  // a drag, often from the guide lines of the preview
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        const int steps = 1 + Below(6);
        QPoint p = at;
        for (int i = 0; i < steps; ++i) {
          p += QPoint(Below(61) - 30, Below(61) - 30);
          QTest::mouseMove(target, p);
        }
        QTest::mouseRelease(target, Qt::LeftButton, {}, p);
        break;
      }
      case 4:
        QTest::mouseClick(target, Qt::RightButton, {}, at);
        break;
      case 5: {
        static const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Tab,   Qt::Key_Backspace,
                                       Qt::Key_Up,     Qt::Key_Down,  Qt::Key_Space,
                                       Qt::Key_Delete, Qt::Key_Right, Qt::Key_Left};
        QTest::keyClick(target, keys[Below(std::size(keys))]);
        break;
      }
      case 6:
        QTest::keyClick(target, static_cast<char>('0' + Below(10)));
        break;
      case 7: {
        QWheelEvent wheel(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(),
                          QPoint(0, Below(2) ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        break;
      }
      case 8:  // press and hold an arrow or a button for a moment
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        QTest::qWait(Below(60));
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        break;
      default:
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        break;
    }
  }

 private:
  std::mt19937 random_;
};

// Closes the modal windows above `base`, the topmost first. A message box without an
// escape button ignores closing, so dialogs are rejected and anything else hidden when
// closing leaves them open.
void CloseModalsAbove(QWidget* base) {
  for (int guard = 0; guard < 16; ++guard) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == base) return;
    modal->close();
    if (modal->isVisible()) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      } else {
        modal->hide();
      }
    }
  }
}

QString SizeLockName(int32_t mode) {
  return mode == app::kBindWidth ? "width" : mode == app::kBindHeight ? "height" : "both";
}

}  // namespace

class MonkeyTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { vt::StartStagedProgram(); }

  void SurvivesRandomUseAndStillSavesLikeTheCommandLine() {
    vt::ResetJob();
    vt::ShownMessages messages;  // "Can't generate image!" and the like, without boxes
    LinkSink links;
    for (const char* scheme : {"http", "https", "mailto", "file"}) {
      QDesktopServices::setUrlHandler(scheme, &links, "Open");
    }
    const uint32_t seed = static_cast<uint32_t>(EnvNumber("VELMORA_MONKEY_SEED", 20261216));
    const int events = EnvNumber("VELMORA_MONKEY_EVENTS", 2000);
    Monkey monkey(seed);
    QTemporaryDir folder;

    MainWindow window;
    // The open dialog answers with the landscape, a file no reader serves or nothing;
    // the save dialog with a file in the scratch folder or nothing.
    const QString unreadable = folder.filePath("unreadable.xyz");
    {
      QFile file(unreadable);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("not a picture");
    }
    window.askOpenPath = [&] {
      const int pick = monkey.Below(4);
      return pick == 0 ? unreadable : pick == 1 ? QString() : vt::kFixtures + "/landscape.png";
    };
    window.askSavePath = [&](int32_t) {
      return monkey.Below(2) ? QString() : folder.filePath("monkey-save.png");
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.OpenFile(vt::kFixtures + "/landscape.png");

    // Modal windows and menus get a few events of their own, then close. A timer does
    // not fire again while its own handler runs, and a dialog's events may open another
    // modal window (a colour or font dialog, a message, a file dialog) with an event loop
    // of its own: each level gets a watcher of its own for the windows above it.
    int dialogsSeen = 0;
    std::function<void(QWidget*)> watchAbove = [&](QWidget* base) {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
      }
      const QPointer<QWidget> modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == base) return;
      ++dialogsSeen;
      {
        QTimer nested;
        nested.setInterval(5);
        QObject::connect(&nested, &QTimer::timeout, [&] {
          if (modal) watchAbove(modal);
        });
        nested.start();
        for (int i = 0, n = monkey.Below(8); i < n && modal && modal->isVisible(); ++i) {
          monkey.Act(modal);
        }
      }
      CloseModalsAbove(base);
    };
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] { watchAbove(&window); });
    closer.start();

    for (int i = 0; i < events; ++i) {
      monkey.Act(&window);
      if (!window.isVisible()) window.show();  // Escape or the close box ended the run
    }
    closer.stop();
    QVERIFY(window.isVisible());
    qInfo("seed %u: %d events, %d modal windows, %zu messages, %lld links", seed, events,
          dialogsSeen, messages.texts.size(), static_cast<long long>(links.opened.size()));

    // The final save, against the command line with the settings the monkey left.
    window.OpenFile(vt::kFixtures + "/landscape.png");
    app::TargetSize* target = app::GetTargetSize();
    // The command line takes the sides the fields take; drags can leave 2 behind.
    if (target->width < 3 || target->width > 5999 || target->height < 3 || target->height > 5999) {
      target->width = std::clamp(target->width, 3, 5999);
      target->height = std::clamp(target->height, 3, 5999);
    }
    const QString fromWindow = folder.filePath("window.png");
    const QString fromCli = folder.filePath("cli.png");
    QVERIFY(window.SaveTo(fromWindow));

    const app::ImageSource* source = app::GetSourceList()->Current();
    const app::OutputFormatSettings* output = app::GetOutputFormatSettings();
    const auto* sharpen = app::GetSharpenSettings();
    QString options = QString("--size %1x%2 --bind %3 --turn %4")
                          .arg(target->width)
                          .arg(target->height)
                          .arg(SizeLockName(*app::GetSizeLockMode()))
                          .arg(source->quarterTurns);
    if (*app::GetResizeEnabled() == 0) options += " --no-resize";
    if (source->cropSelector == app::kCropSmart) options += " --smart-crop";
    if (sharpen->enabled != 0) options += " --sharpen=" + QString::number(sharpen->opacity, 'g', 9);
    options += QString(" --png-colors %1")
                   .arg(output->pngColourMode == 1   ? 8
                        : output->pngColourMode == 3 ? 32
                                                     : 24);
    if (output->pngInterlaced != 0) options += " --png-interlace";
    const vt::CliRun run = vt::RunCli("render " + vt::Quoted(vt::kFixtures + "/landscape.png") +
                                      " -o " + vt::Quoted(fromCli) + " " + options.toStdString());
    QVERIFY2(run.status == 0, run.output.c_str());
    QVERIFY2(vt::FileBytes(fromWindow) == vt::FileBytes(fromCli), qPrintable(options));
    for (const char* scheme : {"http", "https", "mailto", "file"}) {
      QDesktopServices::unsetUrlHandler(scheme);
    }
  }
};

QTEST_MAIN(MonkeyTest)
#include "monkey_test.moc"
