// The skin control: the shipped skin file, files it must refuse, where its pictures go,
// and how dialogs find the main window's control.
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/gui/skin/skin_control.h"

using velmora::gui::skin::SkinControl;

namespace {

// The skin file staged with the build; the tests expect LoadSkin to accept it and to find every
// entry of kElements in it.
const QString kStagedSkin = QStringLiteral(VELMORA_STAGE_DIR "/video_ex.dll");

// An element name the staged skin must have, paired with the size its test button gets before its
// looks are grabbed.
struct SkinnedElement {
  const char* name;
  QSize size;  // where the main window puts it, or the size it keeps
};
// One data row per entry in stagedElementsHaveFourLooks; "Help Button" shows that a section name
// runs to the end of its header line, spaces included.
const SkinnedElement kElements[] = {
    {"load_image_button", QSize(43, 43)},  {"save_image_button", QSize(43, 43)},
    {"Help Button", QSize(19, 18)},        {"visit_site_button", QSize(246, 40)},
    {"rotate_left_button", QSize(40, 24)}, {"rotate_right_button", QSize(40, 24)},
};

// One section of a skin file: "<kind> <count> <name>\n<body>\n".
QByteArray Section(const QByteArray& kind, const QByteArray& count, const QByteArray& name,
                   const QByteArray& body) {
  // The count is written apart from the body, so a body may hold newlines or binary bytes; the
  // newline after the body is required, since a file without it is refused.
  return kind + ' ' + count + ' ' + name + '\n' + body + '\n';
}
// Derives the count from the body's byte size: Section("sheet", "window", "abc") gives "sheet 3
// window\nabc\n".
QByteArray Section(const QByteArray& kind, const QByteArray& name, const QByteArray& body) {
  return Section(kind, QByteArray::number(body.size()), name, body);
}

// Encodes a 1 x 1 opaque image as PNG bytes in memory, giving picture sections a binary body to
// carry.
QByteArray OnePixelPng() {
  QImage image(1, 1, QImage::Format_ARGB32);
  image.fill(qRgba(200, 40, 10, 255));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// A small valid skin: a window sheet, an element with a space in its name, a picture.
QByteArray SmallSkin() {
  // A header line, then three sections; the window sheet refers to its picture with the skin:
  // prefix, which a skinned window's sheet must no longer contain.
  return "VELMORA-SKIN 1\n" +
         Section("sheet", "window", "QWidget { background-image: url(skin:dot.png); }") +
         Section("sheet", "Help Button", "QPushButton { color: rgb(1, 2, 3); }") +
         Section("picture", "dot.png", OnePixelPng());
}

// True only if the file opens and every byte is written; an empty array writes 0 of 0 bytes, so
// the empty-file row still gets its file.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The files a style sheet names with url("...") or url(...).
QStringList UrlFiles(const QString& sheet) {
  // Group 1 takes a quoted path (anything but quotes), group 2 an unquoted one up to a quote or
  // ')': url("a b.png") gives a b.png, url(x.png) gives x.png. Static, so it is compiled once.
  static const QRegularExpression kUrl(QStringLiteral("url\\((?:\"([^\"]+)\"|([^\")]+))\\)"));
  QStringList files;
  for (auto matches = kUrl.globalMatch(sheet); matches.hasNext();) {
    const QRegularExpressionMatch match = matches.next();
    // Only one alternative can match, so hasCaptured(1) picks between the quoted and the unquoted
    // form.
    files << (match.hasCaptured(1) ? match.captured(1) : match.captured(2));
  }
  return files;
}

QImage Grab(QWidget& widget) {
  // Polishing applies the style sheet before the grab; converting to ARGB32 lets grabs be compared
  // pixel by pixel with == whatever format grab returns.
  widget.ensurePolished();
  return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Points TMPDIR, where the control makes its private folder, somewhere else for a while.
class TemporaryFolderSwitch {
 public:
  // Keeps the old value so the destructor can put it back; the switch lasts exactly as long as the
  // object.
  explicit TemporaryFolderSwitch(const QString& folder) : old_(qgetenv("TMPDIR")) {
    qputenv("TMPDIR", QFile::encodeName(folder));
  }
  ~TemporaryFolderSwitch() {
    // A null saved value stands for an unset variable, which is removed again rather than set to
    // empty.
    if (old_.isNull()) {
      qunsetenv("TMPDIR");
    } else {
      qputenv("TMPDIR", old_);
    }
  }
  // Not copyable, so the environment is restored once, by one object.
  TemporaryFolderSwitch(const TemporaryFolderSwitch&) = delete;
  TemporaryFolderSwitch& operator=(const TemporaryFolderSwitch&) = delete;

 private:
  QByteArray old_;
};

}  // namespace

class SkinTest : public QObject {
  Q_OBJECT

 private slots:
  void stagedSkinHasEveryElementAndAWindowSheet() {
    QWidget host;
    SkinControl skin(&host);
    QVERIFY(skin.LoadSkin(kStagedSkin));
    QVERIFY(skin.IsLoaded());
    for (const SkinnedElement& element : kElements) {
      QVERIFY2(skin.HasElement(element.name), element.name);
    }
    // "window" names the window sheet, not an element, so it must not count as one.
    QVERIFY(!skin.HasElement("window"));
    QVERIFY(!skin.HasElement("no_such_button"));

    QWidget window;
    skin.SkinWindow(&window);
    QVERIFY(window.styleSheet().contains("QPushButton"));
    // References to the skin's pictures must be rewritten to real files before the sheet reaches
    // the window.
    QVERIFY(!window.styleSheet().contains("skin:"));
  }

  // Every element looks different when normal, hovered, pressed and disabled, and none
  // of its looks is a plain button's.
  void stagedElementsHaveFourLooks_data() {
    QTest::addColumn<QString>("element");
    QTest::addColumn<QSize>("size");
    for (const SkinnedElement& element : kElements) {
      QTest::newRow(element.name) << QString(element.name) << element.size;
    }
  }
  void stagedElementsHaveFourLooks() {
    QFETCH(QString, element);
    QFETCH(QSize, size);
    QWidget host;
    SkinControl skin(&host);
    QVERIFY(skin.LoadSkin(kStagedSkin));

    // Each look on a new button in a frame of its own, so that the mouse can come in.
    auto look = [&](const std::function<void(QWidget&, QPushButton&)>& set) {
      QWidget frame;
      frame.resize(size + QSize(20, 20));
      QPushButton button("Text", &frame);
      button.setFocusPolicy(Qt::NoFocus);  // the looks of the mouse, not of the focus
      button.setGeometry(QRect(QPoint(10, 10), size));
      // Skinned after the geometry is set, so the element is drawn at the size the main window
      // gives it.
      skin.SkinControlAs(&button, element);
      set(frame, button);
      return Grab(button);
    };
    const QImage normal = look([](QWidget&, QPushButton&) {});
    // Real mouse events need a shown, exposed window; moving first to (2, 2) on the frame makes
    // the move to the button's centre an entry, and QTRY_VERIFY polls until the button reports the
    // mouse.
    const QImage hover = look([](QWidget& frame, QPushButton& button) {
      frame.show();
      QVERIFY(QTest::qWaitForWindowExposed(&frame));
      QTest::mouseMove(&frame, QPoint(2, 2));
      QTest::mouseMove(&button, button.rect().center());
      QTRY_VERIFY(button.underMouse());
    });
    const QImage pressed = look([](QWidget&, QPushButton& button) { button.setDown(true); });
    const QImage disabled = look([](QWidget&, QPushButton& button) { button.setEnabled(false); });
    // An unskinned button of the same size is the baseline that no skinned look may equal.
    const QImage plain = [&] {
      QPushButton button("Text");
      button.resize(size);
      return Grab(button);
    }();
    // Five images give ten pairs; the message names the element and the two indices that matched.
    const std::vector<QImage> all = {normal, hover, pressed, disabled, plain};
    for (size_t i = 0; i < all.size(); ++i) {
      for (size_t j = i + 1; j < all.size(); ++j) {
        QVERIFY2(all[i] != all[j], qPrintable(QString("%1: %2 %3").arg(element).arg(i).arg(j)));
      }
    }
  }

  // The sheets name the pictures in the control's private folder, which holds them
  // while the control lives, wherever the temporary folder is.
  void picturesLiveInThePrivateFolder_data() {
    // Names with spaces, brackets, commas and semicolons, characters that matter when the folder's
    // path is written inside url() in a style sheet.
    QTest::addColumn<QString>("temporaryName");
    QTest::newRow("plain") << "tmp";
    QTest::newRow("spaces and brackets") << "my skins (new)";
    QTest::newRow("commas and semicolons") << "a,b;c";
  }
  void picturesLiveInThePrivateFolder() {
    QFETCH(QString, temporaryName);
    QTemporaryDir outer;
    QVERIFY(outer.isValid());
    const QString temporary = outer.filePath(temporaryName);
    QVERIFY(QDir().mkpath(temporary));

    QString folder;
    {
      TemporaryFolderSwitch to(temporary);
      QWidget host;
      SkinControl skin(&host);
      QVERIFY(skin.LoadSkin(kStagedSkin));
      QWidget window;
      skin.SkinWindow(&window);
      QPushButton open;
      open.resize(43, 43);
      skin.SkinControlAs(&open, "load_image_button");

      const QStringList files = UrlFiles(window.styleSheet()) + UrlFiles(open.styleSheet());
      // The window's and the button's sheets together must name more than five files.
      QVERIFY(files.size() > 5);
      std::set<QString> folders;
      for (const QString& file : files) {
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        folders.insert(QFileInfo(file).absolutePath());
      }
      // Every picture sits in one folder, and that folder's parent must be the temporary folder
      // chosen above.
      QCOMPARE(folders.size(), size_t(1));
      folder = *folders.begin();
      QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(temporary).absoluteFilePath());

      // The style engine reads the url: the button shows the picture where it is opaque.
      const QImage picture(UrlFiles(open.styleSheet()).first());
      QCOMPARE(picture.size(), QSize(43, 43));
      const QImage shown = Grab(open);
      int opaque = 0;
      for (int y = 0; y < 43; ++y) {
        for (int x = 0; x < 43; ++x) {
          const QRgb want = picture.pixel(x, y);
          // Only fully opaque pixels are checked, since translucent ones blend with what lies
          // behind; each channel may differ by 2.
          if (qAlpha(want) != 255) continue;
          ++opaque;
          const QRgb got = shown.pixel(x, y);
          QVERIFY2(std::abs(qRed(got) - qRed(want)) <= 2 &&
                       std::abs(qGreen(got) - qGreen(want)) <= 2 &&
                       std::abs(qBlue(got) - qBlue(want)) <= 2,
                   qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
        }
      }
      // At least 500 of the 1849 pixels must have been checked, so a mostly transparent picture
      // cannot pass by checking nothing.
      QVERIFY(opaque > 500);
    }
    QVERIFY2(!QFileInfo::exists(folder), "the private folder outlives its control");
  }

  void smallSkinLoads() {
    QTemporaryDir files;
    const QString path = files.filePath("small.skin");
    QVERIFY(WriteFile(path, SmallSkin()));
    QWidget host;
    SkinControl skin(&host);
    QVERIFY(skin.LoadSkin(path));
    QVERIFY(skin.HasElement("Help Button"));
    QVERIFY(!skin.HasElement("Help"));

    QPushButton help;
    skin.SkinControlAs(&help, "Help Button");
    // The element's sheet is handed to the control verbatim.
    QCOMPARE(help.styleSheet(), QString("QPushButton { color: rgb(1, 2, 3); }"));
    // An element the skin lacks leaves the control alone.
    QPushButton other;
    other.setStyleSheet("QPushButton { color: red; }");
    skin.SkinControlAs(&other, "visit_site_button");
    QCOMPARE(other.styleSheet(), QString("QPushButton { color: red; }"));

    // Empty sections are sections too.
    QVERIFY(WriteFile(path, "VELMORA-SKIN 1\n" + Section("sheet", "window", "")));
    QVERIFY(skin.LoadSkin(path));
    QVERIFY(!skin.HasElement("Help Button"));
  }

  // A file that is not a well-formed skin is refused whole: the control ends up with no
  // skin at all (even after a good one), skins nothing, and leaves no files behind.
  void malformedFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray head = "VELMORA-SKIN 1\n";
    const QByteArray sheet = Section("sheet", "window", "QWidget { color: blue; }");
    // An empty file has no header line, so it is refused like any other malformed file.
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("other first line") << "VELMORA-SKIN 2\n" + sheet;
    QTest::newRow("first line only in part") << QByteArray("VELMORA-SKIN 1");
    QTest::newRow("first line with more") << "VELMORA-SKIN 1 \n" + sheet;
    QTest::newRow("count past the end") << head + Section("sheet", "500", "window", "abc");
    // A count of 4 for "abc" takes "abc\n" as the body and then finds no newline after it.
    QTest::newRow("count one past the end") << head + Section("sheet", "4", "window", "abc");
    QTest::newRow("negative count") << head + Section("sheet", "-1", "window", "");
    QTest::newRow("signed count") << head + Section("sheet", "+3", "window", "abc");
    QTest::newRow("words for a count") << head + Section("sheet", "three", "window", "abc");
    // A count too large for any integer type must be refused, not wrapped.
    QTest::newRow("huge count") << head + Section("sheet", "99999999999999999999", "x", "abc");
    QTest::newRow("no newline after the body") << head + "sheet 3 window\nabcd";
    QTest::newRow("header without newline") << head + "sheet 3 window";
    QTest::newRow("no name") << head + "sheet 3\nabc\n";
    QTest::newRow("unknown kind") << head + Section("font", "window", "abc");
    // A good section followed by an unknown kind: nothing of the file is kept.
    QTest::newRow("good then bad") << head + sheet + Section("style", "x", "abc");
    QTest::newRow("picture up a folder") << head + Section("picture", "../x", OnePixelPng());
    QTest::newRow("hidden picture") << head + Section("picture", ".hidden", OnePixelPng());
    QTest::newRow("picture in a folder") << head + Section("picture", "a/b.png", OnePixelPng());
    QTest::newRow("picture with a space") << head + Section("picture", "a b.png", OnePixelPng());
    QTest::newRow("absolute picture") << head + Section("picture", "/x.png", OnePixelPng());
    QTest::newRow("picture name too long")
        << head + Section("picture", QByteArray(65, 'a'), OnePixelPng());
    // A 16 MiB body, so the file is a little larger than 16 MiB.
    QByteArray big = head + Section("sheet", "window", QByteArray(16 * 1024 * 1024, ' '));
    QTest::newRow("oversized file") << big;
  }
  void malformedFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir files;
    QTemporaryDir temporary;
    QVERIFY(files.isValid() && temporary.isValid());
    const QString good = files.filePath("good.skin");
    const QString bad = files.filePath("bad.skin");
    QVERIFY(WriteFile(good, SmallSkin()));
    QVERIFY(WriteFile(bad, bytes));

    // TMPDIR points at an empty folder here, so anything the control leaves behind can be listed
    // at the end.
    TemporaryFolderSwitch to(temporary.path());
    QWidget host;
    SkinControl skin(&host);
    // A good skin is loaded first, so the refusal must also drop a skin already held.
    QVERIFY(skin.LoadSkin(good));
    QVERIFY(!skin.LoadSkin(bad));
    QVERIFY(!skin.IsLoaded());
    QVERIFY(!skin.HasElement("Help Button"));

    QWidget window;
    window.setStyleSheet("QWidget { color: green; }");
    skin.SkinWindow(&window);
    QCOMPARE(window.styleSheet(), QString("QWidget { color: green; }"));
    QPushButton help;
    skin.SkinControlAs(&help, "Help Button");
    QCOMPARE(help.styleSheet(), QString());

    // Hidden entries are listed too, so a leftover dot-file is caught.
    const QStringList left =
        QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
  }

  void missingOrUnreadableFilesAreRefused() {
    QTemporaryDir files;
    QWidget host;
    SkinControl skin(&host);
    QVERIFY(!skin.LoadSkin(files.filePath("none.skin")));
    QVERIFY(!skin.LoadSkin(files.path()));  // a folder
    QVERIFY(!skin.LoadSkin(QString()));
    QVERIFY(!skin.IsLoaded());
    // Nothing to skin with, and nothing to skin: no harm either way.
    skin.SkinWindow(nullptr);
    skin.SkinControlAs(nullptr, "Help Button");
  }

  // Dialogs skin themselves through the control of the top-level window "MainForm".
  void dialogsUseTheMainFormsControl_data() {
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<bool>("topLevel");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("skinned");
    QTest::newRow("main form with a skin") << "MainForm" << true << true << true;
    QTest::newRow("main form without a skin") << "MainForm" << true << false << false;
    QTest::newRow("another window") << "OtherForm" << true << true << false;
    QTest::newRow("main form inside a window") << "MainForm" << false << true << false;
  }
  void dialogsUseTheMainFormsControl() {
    QFETCH(QString, windowName);
    QFETCH(bool, topLevel);
    QFETCH(bool, loaded);
    QFETCH(bool, skinned);
    QWidget outer;
    // A top-level window is owned by the unique_ptr, a child one by outer; the control is parented
    // to the window and goes with it.
    auto* window = topLevel ? new QWidget : new QWidget(&outer);
    std::unique_ptr<QWidget> owned(topLevel ? window : nullptr);
    window->setObjectName(windowName);
    auto* skin = new SkinControl(window);
    if (loaded) QVERIFY(skin->LoadSkin(kStagedSkin));

    const bool isMainForm = topLevel && windowName == "MainForm";
    // Only a top-level window named "MainForm" yields its control, whether or not a skin is
    // loaded.
    QCOMPARE(SkinControl::OfMainWindow(), isMainForm ? skin : nullptr);
    QDialog dialog;
    dialog.setStyleSheet("QDialog { color: green; }");
    SkinControl::SkinDialog(&dialog);
    if (skinned) {
      QWidget reference;
      // The dialog must get the same sheet that the control gives a plain window.
      skin->SkinWindow(&reference);
      QCOMPARE(dialog.styleSheet(), reference.styleSheet());
    } else {
      QCOMPARE(dialog.styleSheet(), QString("QDialog { color: green; }"));
    }
  }

  void noMainFormNoControl() {
    // With no window named "MainForm" alive there is no control; a main form without a control
    // gives none either, and the dialog's sheet stays empty.
    QCOMPARE(SkinControl::OfMainWindow(), nullptr);
    QWidget form;
    form.setObjectName("MainForm");  // a main form without a skin control
    QCOMPARE(SkinControl::OfMainWindow(), nullptr);
    QDialog dialog;
    SkinControl::SkinDialog(&dialog);
    QCOMPARE(dialog.styleSheet(), QString());
  }
};

// Generates main, which creates the application object and runs every private slot of SkinTest.
QTEST_MAIN(SkinTest)
#include "skin_test.moc"
