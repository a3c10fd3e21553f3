// The open dialog with its preview pane, the save dialog's filters, the file-type cache
// and the path operations, on the offscreen platform against the staged folder.
#include "app/gui/open_dialog.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/gui/file_types.h"
#include "app/gui/main_window.h"
#include "tests/gui/gui_fixture.h"
#include "app/gui/previews/file_preview.h"
#include "app/gui/previews/main_preview.h"

using velmora::gui::OpenDialog;
namespace gui = velmora::gui;
namespace vt = velmora::testing;

namespace {

// Path of the landscape fixture in the staged fixtures folder; the picture tests and the file-type
// cache test all start from this one file.
QString Landscape() { return vt::kFixtures + "/landscape.png"; }

// A folder with a picture, a file that is no picture and a subfolder.
struct PickFolder {
  // The temporary folder and everything written into it are removed when the struct goes out of
  // scope, so each test gets a fresh folder.
  QTemporaryDir dir;
  QString picture, broken, folder;
  PickFolder() {
    picture = dir.filePath("landscape.png");
    QFile::copy(Landscape(), picture);
    broken = dir.filePath("broken.jpg");
    QFile file(broken);
    // A .jpg file whose content is no decodable picture, so it shows up in the list like a picture
    // but gives no preview.
    if (file.open(QIODevice::WriteOnly)) file.write("\xFF\xD8 no picture after all");
    folder = dir.filePath("inner.png");  // a folder named like a picture
    // The folder lets tests check that a directory named like a picture counts as existing but is
    // never previewed.
    QDir().mkdir(folder);
  }
};

// Clicks the entry of the dialog's list that shows `name`, once the folder is listed.
bool ClickEntry(OpenDialog& dialog, const QString& name) {
  // The dialog's list is found by its object name; if no such child exists, the helper returns
  // false instead of clicking.
  auto* view = dialog.findChild<QListView*>("listView");
  if (view == nullptr) return false;
  // The view may look at the model through a proxy; find the row by its text.
  for (int i = 0; i < 200; ++i) {
    // The model and root index are read again on every try, since setDirectory and the loading
    // folder can change them between waits.
    QAbstractItemModel* shown = view->model();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < shown->rowCount(root); ++row) {
      const QModelIndex entry = shown->index(row, 0, root);
      if (entry.data().toString() != name) continue;
      // Scrolling first keeps the row's rectangle inside the viewport, so the click's centre point
      // lands on the entry.
      view->scrollTo(entry);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                        view->visualRect(entry).center());
      return true;
    }
    QTest::qWait(10);
  }
  // The name never appeared within the waits, so the caller's QVERIFY fails.
  return false;
}

}  // namespace

class OpenDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { vt::StartStagedProgram(); }
  // Runs before every test function and every data row, so settings left by one case do not reach
  // the next.
  void init() { vt::ResetJob(); }

  // The stated filter, entry by entry, with the stray spaces and semicolons dropped.
  void OpenFilterEntries_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("patterns");
    QTest::newRow("all") << 0 << "All Image Formats"
                         << QStringList{"*.bmp", "*.jpeg", "*.jpg", "*.gif", "*.tiff",
                                        "*.tif", "*.png",  "*.pcx", "*.tga"};
    QTest::newRow("JPEG") << 2 << "JPEG (*.jpg;*.jpeg)" << QStringList{"*.jpg", "*.jpeg"};
    // A combined entry whose PSD pattern is dropped: only *.tga reaches the pattern list.
    QTest::newRow("PSD and TGA shows TGA only")
        << 3 << "PSD (*.psd); TGA (*.tga)" << QStringList{"*.tga"};
    // The expected patterns come in a different order from the description's, and the space after
    // the semicolon belongs to neither pattern.
    QTest::newRow("TIFF with a trailing space")
        << 6 << "TIFF (*.tiff; *.tif)" << QStringList{"*.tif", "*.tiff"};
    QTest::newRow("GIF, last") << 7 << "GIF (*.gif)" << QStringList{"*.gif"};
  }
  void OpenFilterEntries() {
    QFETCH(int, entry);
    QFETCH(QString, description);
    QFETCH(QStringList, patterns);
    // The stated filter string parses to exactly eight entries, indexed 0 to 7.
    const std::vector<gui::FilterEntry> entries = gui::ParseFilter(gui::kOpenFilter);
    QCOMPARE(entries.size(), size_t{8});
    QCOMPARE(entries[entry].description, description);
    QCOMPARE(entries[entry].patterns, patterns);
    // The dialog offers them first, in order, then the added formats' entries; only the
    // first widens, by the added picture formats.
    const std::vector<gui::FilterEntry> offered = gui::OpenFilterEntries();
    QCOMPARE(offered[entry].description, description);
    // Only the first entry gains the four newer picture patterns, appended after its own nine.
    const QStringList wanted =
        entry == 0 ? patterns + QStringList{"*.webp", "*.heic", "*.heif", "*.avif"} : patterns;
    QCOMPARE(offered[entry].patterns, wanted);
    OpenDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("Open Files"));
    // Twelve filters: the eight stated entries followed by the four added ones checked in
    // AddedFilterEntries.
    QCOMPARE(dialog.nameFilters().size(), 12);
    // Selecting a filter must push its patterns into the dialog's file system model; the model's
    // nameFilters shows what the list really filters by.
    dialog.selectNameFilter(dialog.nameFilters()[entry]);
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model != nullptr);
    QCOMPARE(model->nameFilters(), wanted);
  }

  // The entries added for the newer formats, after the stated ones.
  void AddedFilterEntries_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("patterns");
    QTest::newRow("WebP") << 8 << "WebP (*.webp)" << QStringList{"*.webp"};
    QTest::newRow("HEIC") << 9 << "HEIC (*.heic;*.heif)" << QStringList{"*.heic", "*.heif"};
    QTest::newRow("AVIF") << 10 << "AVIF (*.avif)" << QStringList{"*.avif"};
    QTest::newRow("Videos, last") << 11 << "Videos (*.avi;*.mp4;*.mov;*.mkv;*.webm)"
                                  << QStringList{"*.avi", "*.mp4", "*.mov", "*.mkv", "*.webm"};
  }
  void AddedFilterEntries() {
    QFETCH(int, entry);
    QFETCH(QString, description);
    QFETCH(QStringList, patterns);
    const std::vector<gui::FilterEntry> offered = gui::OpenFilterEntries();
    QCOMPARE(offered.size(), size_t{12});
    QCOMPARE(offered[entry].description, description);
    QCOMPARE(offered[entry].patterns, patterns);
    OpenDialog dialog;
    // Each offered filter is the description followed by its patterns joined with spaces in
    // parentheses, e.g. "WebP (*.webp) (*.webp)".
    QCOMPARE(dialog.nameFilters()[entry], description + " (" + patterns.join(' ') + ")");
    dialog.selectNameFilter(dialog.nameFilters()[entry]);
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model != nullptr);
    QCOMPARE(model->nameFilters(), patterns);
  }

  void SaveFilterAndDefaultExtension_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    // A typed name without an extension gains the format's first pattern: "/t/out" becomes
    // "/t/out.jpg".
    QTest::newRow("JPEG") << 0 << "JPEG (*.jpg;*.jpeg)|*.jpg;|"
                          << "/t/out"
                          << "/t/out.jpg";
    // Any existing extension is kept, even one of another format and in upper case.
    QTest::newRow("GIF keeps an extension") << 1 << "GIF (*.gif)|*.gif;|"
                                            << "/t/out.PNG"
                                            << "/t/out.PNG";
    // The dot in the folder "a.b" is not taken as an extension, so ".png" is still added.
    QTest::newRow("PNG") << 2 << "PNG (*.png)|*.png;|"
                         << "/t/a.b/out"
                         << "/t/a.b/out.png";
    QTest::newRow("BMP") << 3 << "Windows Bitmaps (*.bmp)|*.bmp;|"
                         << "out"
                         << "out.bmp";
    QTest::newRow("TGA") << 4 << "TGA (*.tga)|*.tga;|"
                         << "out"
                         << "out.tga";
    // Format -1 means no choice: the filter is empty and the typed name stays as it is.
    QTest::newRow("no selection") << -1 << ""
                                  << "out"
                                  << "out";
  }
  void SaveFilterAndDefaultExtension() {
    QFETCH(int, format);
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QCOMPARE(gui::SaveFilter(format), filter);
    QCOMPARE(gui::WithDefaultExtension(typed, format), chosen);
  }

  void PathOperations_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("extension");
    // The folder keeps its trailing slash, the name loses only the last extension, and the
    // extension keeps its dot and its case.
    QTest::newRow("plain") << "/home/u/Pics/Holiday.JPG"
                           << "/home/u/Pics/"
                           << "Holiday"
                           << "Holiday.JPG"
                           << ".JPG";
    QTest::newRow("dot in a folder only") << "/home/u/v1.2/notes"
                                          << "/home/u/v1.2/"
                                          << "notes"
                                          << "notes"
                                          << "";
    // With no slash the folder is empty, and only the last dot splits name and extension: "a.tar"
    // plus ".gz".
    QTest::newRow("two dots") << "a.tar.gz"
                              << ""
                              << "a.tar"
                              << "a.tar.gz"
                              << ".gz";
  }
  void PathOperations() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, full);
    QFETCH(QString, extension);
    const std::string p = path.toStdString();
    QCOMPARE(QString::fromStdString(gui::FolderOf(p)), folder);
    QCOMPARE(QString::fromStdString(gui::NameOf(p)), name);
    QCOMPARE(QString::fromStdString(gui::NameWithExtension(p)), full);
    QCOMPARE(QString::fromStdString(gui::ExtensionOf(p)), extension);
  }

  void ExtensionMatchingAndExistence() {
    // Matching ignores case but needs the leading dot and the whole extension, so ".jpg" matches
    // neither "jpg" nor "a.jpeg".
    QVERIFY(gui::ExtensionMatches("/x/a.JPG", ".jpg"));
    QVERIFY(!gui::ExtensionMatches("/x/a.jpg", "jpg"));
    QVERIFY(!gui::ExtensionMatches("/x/a.jpeg", ".jpg"));
    PickFolder pick;
    QVERIFY(gui::FileExists(pick.picture.toStdString()));
    // A directory counts as existing too; the empty path does not.
    QVERIFY(gui::FileExists(pick.folder.toStdString()));
    QVERIFY(!gui::FileExists(pick.dir.filePath("missing.png").toStdString()));
    QVERIFY(!gui::FileExists(""));
  }

  // a.JPG and b.jpg share the entry made for the first; another extension adds one.
  void FileTypeCacheKeepsOneEntryPerExtension() {
    QTemporaryDir dir;
    QFile::copy(Landscape(), dir.filePath("a.JPG"));
    QFile::copy(Landscape(), dir.filePath("b.jpg"));
    gui::FileTypeCache cache;
    const QString first = cache.TypeName(dir.filePath("a.JPG").toStdString());
    QVERIFY(!first.isEmpty());
    // Equal cache keys mean both files get the very same icon pixmap from one cached entry.
    const qint64 icon = cache.SmallIcon(dir.filePath("a.JPG").toStdString()).cacheKey();
    QCOMPARE(cache.SmallIcon(dir.filePath("b.jpg").toStdString()).cacheKey(), icon);
    QCOMPARE(cache.TypeName(dir.filePath("b.jpg").toStdString()), first);
    // Both files share one entry because the key is the extension compared without case.
    QCOMPARE(cache.Size(), size_t{1});
    // A large icon for a .png path adds a second entry, since .png differs from .jpg.
    cache.LargeIcon(Landscape().toStdString());
    QCOMPARE(cache.Size(), size_t{2});
    cache.TypeName("/nowhere/file.unknown-type");  // the shell's answer for anything
    // An extension with no real file or type behind it still gets an entry of its own.
    QCOMPARE(cache.Size(), size_t{3});
  }

  // Clicking entries of the list: the picture with its facts; a folder, a broken file
  // and a typed list of names leave the pane empty and the text blank.
  void PreviewFollowsTheSelection() {
    PickFolder pick;
    OpenDialog dialog;
    dialog.setDirectory(pick.dir.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    velmora::gui::previews::FilePreview* preview = dialog.Preview();
    // The pane has a fixed size and starts empty before any entry is clicked.
    QCOMPARE(preview->size(), QSize(156, 130));
    QVERIFY(!preview->HasPicture());

    QVERIFY(ClickEntry(dialog, "landscape.png"));
    QTRY_VERIFY(preview->HasPicture());
    // Facts are width x height x bit depth; the thumbnail fits 240x180 into 152x126 (the pane less
    // 4 pixels) by the factor 152/240, giving 152x114.
    QCOMPARE(dialog.FactsText()->text(), QString("240x180x24"));
    // Fitted into the pane less 4 pixels, never enlarged: 152 x 114.
    QCOMPARE(preview->Thumbnail().size(), QSize(152, 114));

    QVERIFY(ClickEntry(dialog, "broken.jpg"));
    // QTRY_VERIFY polls, since the preview changes only after the selection's events have run.
    QTRY_VERIFY(!preview->HasPicture());
    QCOMPARE(dialog.FactsText()->text(), QString());

    // The picture is selected again first, so the next step shows that the folder clears a shown
    // picture rather than an already empty pane.
    QVERIFY(ClickEntry(dialog, "landscape.png"));
    QTRY_VERIFY(preview->HasPicture());
    QVERIFY(ClickEntry(dialog, "inner.png"));
    QTRY_VERIFY(!preview->HasPicture());
    QCOMPARE(dialog.FactsText()->text(), QString());

    QVERIFY(ClickEntry(dialog, "landscape.png"));
    QTRY_VERIFY(preview->HasPicture());
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name != nullptr);
    name->setFocus();
    name->selectAll();
    // Two quoted names in the name field clear the pane; the checks run without waiting, so this
    // must happen as the text changes.
    QTest::keyClicks(name, "\"landscape.png\" \"broken.jpg\"");
    QVERIFY(!preview->HasPicture());
    QCOMPARE(dialog.FactsText()->text(), QString());
  }

  // "Open Image..." through the dialog opens the chosen picture as OpenFile does.
  void ChosenPictureOpensInTheMainWindow() {
    PickFolder pick;
    gui::MainWindow reference;
    reference.OpenFile(pick.picture);
    // A separate window opened through OpenFile gives the image the dialog route must reproduce.
    const QImage expected = reference.Preview()->Rendered();

    gui::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool answered = false;
    // The click below blocks inside the dialog's own event loop; a zero timer fires within that
    // loop and answers the dialog.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<OpenDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      dialog->setDirectory(pick.dir.path());
      QVERIFY(ClickEntry(*dialog, "landscape.png"));
      // Return in the list accepts the selected file and ends the dialog, which lets the click
      // below return.
      QTest::keyClick(dialog->findChild<QListView*>("listView"), Qt::Key_Return);
      answered = true;
    });
    // The Open button is found by an object name equal to the number of its command id.
    QTest::mouseClick(window.findChild<QPushButton*>(QString::number(gui::kIdOpen)),
                      Qt::LeftButton);
    // A failed QVERIFY inside the timer only leaves the lambda early, so this flag tells whether
    // the dialog was really answered.
    QVERIFY(answered);
    QCOMPARE(QString::fromStdString(window.SourcePath()), pick.picture);
    QVERIFY(window.IsFileOpen());
    QCOMPARE(window.Preview()->Rendered(), expected);
  }

  // Cancelling opens nothing.
  void CancelOpensNothing() {
    gui::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTimer::singleShot(0, [] {
      // Closing the dialog rejects it, so no path reaches the window.
      if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
    });
    QTest::mouseClick(window.findChild<QPushButton*>(QString::number(gui::kIdOpen)),
                      Qt::LeftButton);
    QVERIFY(window.SourcePath().empty());
    QVERIFY(!window.IsFileOpen());
  }
};

// Creates the application object and runs the private slots in declaration order, with init before
// each test.
QTEST_MAIN(OpenDialogTest)
#include "open_dialog_test.moc"
