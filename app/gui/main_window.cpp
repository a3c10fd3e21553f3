/*
 * The main window of the desktop program. It builds its controls at fixed pixel places and wires
 * each one to a handler that changes the shared app settings: target size, side-binding mode, crop
 * selector, output format and sharpening. Most handlers then render the preview again. OpenPicture
 * puts one picture at a time into the shared source list, and saving renders it to a file chosen
 * through a dialog that refuses the open picture under any name. When the window grows, LayOut
 * shifts or stretches the places NoteLayout recorded. After KeepJobBetweenRuns, closing writes the
 * job and the window's own part to a job file, and the next run reads them back.
 */
#include "app/gui/main_window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSizeGrip>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/batch/inputs.h"
#include "app/file_diagnosis.h"
#include "app/gui/about_box.h"
#include "app/gui/batch_window.h"
#include "app/gui/crop_dialog.h"
#include "app/gui/dialog_look.h"
#include "app/gui/file_list_columns.h"
#include "app/gui/file_types.h"
#include "app/gui/format_settings.h"
#include "app/gui/full_size_dialog.h"
#include "app/gui/information_strip.h"
#include "app/gui/job_loading.h"
#include "app/gui/open_dialog.h"
#include "app/gui/options_dialog.h"
#include "app/gui/site_addresses.h"
#include "app/gui/styles_dialog.h"
#include "app/gui/watermarks/watermarks_dialog.h"
#include "app/install_folder.h"
#include "app/job/job_file.h"
#include "app/job/job_from_settings.h"
#include "app/job/output_formats.h"
#include "app/job/render_job.h"
#include "app/job_settings.h"
#include "app/message_box.h"
#include "app/render_pipeline.h"
#include "app/source_crop.h"
#include "app/size_text.h"
#include "app/source_resize.h"
#include "app/state_files.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "imaging/styles/style_render.h"
#include "imaging/styles/style_settings.h"
#include "app/gui/controls/commit_edit.h"
#include "app/gui/controls/label_control.h"
#include "app/gui/controls/lock_control.h"
#include "app/gui/controls/spin_control.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/own_control.h"
#include "app/gui/framework/screen_fit.h"
#include "app/gui/previews/main_preview.h"
#include "app/gui/skin/skin_control.h"

namespace velmora::gui {
namespace {

// The window is 405 x 377 dialog units.
constexpr int kClientWidth = framework::DialogUnitsToPixelsX(405);
constexpr int kClientHeight = framework::DialogUnitsToPixelsY(377);

// Where the program's own children go, in client pixels (left, top, right, bottom).
const QRect kPreviewRect(QPoint(30, 111), QPoint(400, 384));
// The strip's bottom edge, 415, also divides the layout: children whose top lies at or below it
// move down when the window grows.
const QRect kStripRect(QPoint(29, 396), QPoint(402, 415));

// The right-hand column of settings, and the least height that holds it.
constexpr int kColumn = 420;
constexpr int kColumnWidth = 168;
// kColumnBottom is the least height FitMinimumToScreen allows, and kColumn + kColumnWidth + 10,
// that is 598, is the least width.
constexpr int kColumnBottom = 492;

// What a child follows when the window grows.
enum Anchor : int { kAnchorNone = 0, kAnchorRight = 1, kAnchorBottom = 2, kStretch = 4 };

// The small buttons' pictures, drawn for the screen's pixel ratio so they stay sharp.
enum class Glyph { kCompare, kFullSize };
QIcon GlyphIcon(Glyph glyph) {
  QIcon icon;
  // One pixmap per pixel ratio, each 18 x 18 logical pixels: at 1.5 it holds 27 x 27 real ones,
  // and the icon picks the pixmap that suits the screen.
  for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
    QPixmap pixmap(QSize(18, 18) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(30, 50, 80), 1.5));
    if (glyph == Glyph::kCompare) {
      // A square, half filled: before and after.
      const QRectF square(2.5, 3.5, 13, 11);
      painter.drawRect(square);
      QPainterPath half;
      // The filled half is the left 6.5 of the square's 13 units.
      half.addRect(QRectF(square.left(), square.top(), square.width() / 2, square.height()));
      painter.fillPath(half, QColor(30, 50, 80));
    } else {
      // Four corners pointing outwards.
      const qreal a = 2.5, b = 15.5, l = 5;
      painter.drawPolyline(QPolygonF({{a, a + l}, {a, a}, {a + l, a}}));
      painter.drawPolyline(QPolygonF({{b - l, a}, {b, a}, {b, a + l}}));
      painter.drawPolyline(QPolygonF({{a, b - l}, {a, b}, {a + l, b}}));
      painter.drawPolyline(QPolygonF({{b - l, b}, {b, b}, {b, b - l}}));
    }
    // The painter is ended before the pixmap goes into the icon, so the icon gets the finished
    // drawing.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

// The six buttons the skin draws itself, and where it puts them.
struct SkinnedButton {
  // The control's id; ApplySkin finds the button through the object name IdName gives it.
  int32_t id;
  // The skin element that draws the button; a skin without it leaves the button as BuildControls
  // made it.
  const char* element;
  QRect place;  // empty: stays where it is
};
// The turn buttons keep the places BuildControls gave them; the others move to the places listed
// here.
const SkinnedButton kSkinnedButtons[] = {
    {kIdOpen, "load_image_button", QRect(92, 428, 43, 43)},
    {kIdSave, "save_image_button", QRect(258, 428, 43, 43)},
    {kIdHelp, "Help Button", QRect(555, 27, 19, 18)},
    {kIdVisitSite, "visit_site_button", QRect(309, 53, 246, 40)},
    {kIdTurnLeft, "rotate_left_button", QRect()},
    {kIdTurnRight, "rotate_right_button", QRect()},
};

// Shows the wait cursor for as long as the object lives, so every way out of a busy scope restores
// it; copying is deleted so each set is undone exactly once.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Controls are named by their decimal id, which is how ApplySkin finds them with findChild.
QString IdName(int32_t id) { return QString::number(id); }

// Leading decimal digits; anything else reads as 0.
int32_t LeadingNumber(const QString& text) {
  // Example: "640px" reads 640, while "x640" and "" read 0; the value stops growing at
  // 1,000,000,000, so a long run of digits still fits an int32_t.
  int64_t value = 0;
  for (const QChar c : text) {
    if (!c.isDigit()) break;
    value = std::min<int64_t>(value * 10 + c.digitValue(), 1000000000);
  }
  return static_cast<int32_t>(value);
}

// Why a picture could not be written to `path`, in words a user can act on; `error` is
// the errno the failed write left.
QString WriteFailureReason(const QString& path, int error) {
  const QFileInfo file(path);
  // A suffix that no loaded module handles is reported by name before the errno is looked at.
  if (host::FindModuleForFile(path.toStdString()) == nullptr) {
    return QString("No writer saves files of the type \"%1\".").arg(file.suffix());
  }
  QString reason = QString::fromStdString(app::DescribeFailedWrite(path.toStdString(), error));
  // The description gets a capital letter and a full stop so it stands as a sentence under the
  // "Can't save" line.
  if (!reason.isEmpty()) reason[0] = reason[0].toUpper();
  return reason + ".";
}

// The same file under two names: a relative path, a symbolic or a hard link. A target
// that does not exist yet is compared by its resolved path.
bool IsSameFile(const QString& one, const QString& other) {
  struct stat a {
  }, b{};
  const std::string first = one.toStdString(), second = other.toStdString();
  // stat follows symbolic links, so equal device and inode numbers catch symbolic links, hard
  // links and relative paths alike.
  if (stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }
  // When either path cannot be stat'ed, for example a save target not yet written, both are
  // resolved with weakly_canonical and compared; any error there counts as different files.
  std::error_code error;
  const std::filesystem::path x = std::filesystem::weakly_canonical(first, error);
  if (error) return false;
  const std::filesystem::path y = std::filesystem::weakly_canonical(second, error);
  return !error && x == y;
}

// A name beside `path` for the thumbnail that names no existing file: "photo-thumb.jpg",
// then "photo-thumb-2.jpg" and on.
QString SuggestedName(const QString& path) {
  const QFileInfo file(path);
  // Example: "/pics/photo.jpg" suggests "photo-thumb.jpg", then "photo-thumb-2.jpg" if that
  // exists; "README", with no suffix, gives "README-thumb", and "a.tar.gz" gives "a.tar-thumb.gz".
  const QString extension = file.suffix().isEmpty() ? QString() : "." + file.suffix();
  const QString stem = file.suffix().isEmpty() ? file.fileName() : file.completeBaseName();
  QString name = stem + "-thumb" + extension;
  // The search stops at 999, so a name comes back even when every candidate is taken.
  for (int n = 2; QFileInfo::exists(file.dir().filePath(name)) && n < 1000; ++n) {
    name = QString("%1-thumb-%2%3").arg(stem).arg(n).arg(extension);
  }
  return name;
}

// Two wordings: a target with the same file name as the open picture says only that, while another
// name that reaches it, such as a link, names both.
QString RefusalText(const QString& path, const QString& original) {
  const QString name = QFileInfo(path).fileName();
  const QString originalName = QFileInfo(original).fileName();
  const QString what =
      name == originalName
          ? QString("%1 is the picture open in Velmora").arg(name)
          : QString("%1 is %2, the picture open in Velmora").arg(name, originalName);
  return QString("%1: saving there would replace the original.\nChoose another name, such as %2.")
      .arg(what, SuggestedName(path));
}

// The save dialog: it refuses the open picture under any name, keeping itself open
// with a new name suggested, and asks before it replaces any other file.
class SaveDialog : public QFileDialog {
 public:
  // The dialog stays Qt's own widget dialog and confirms overwriting itself in accept, where it
  // can also refuse the original.
  SaveDialog(QWidget* parent, int32_t formatIndex, QString original)
      : QFileDialog(parent, "Save Image"),
        formatIndex_(formatIndex),
        original_(std::move(original)) {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog |
               QFileDialog::HideNameFilterDetails);
    // The name filters come from the save filter of the chosen window format.
    setNameFilters(QtNameFilters(ParseFilter(SaveFilter(formatIndex))));
    ShowFileColumnsWhole(this);
  }

  QString Chosen() const {
    const QStringList files = selectedFiles();
    // The first selected file passes through WithDefaultExtension for the format index; with
    // nothing selected the result is empty.
    return files.isEmpty() ? QString() : WithDefaultExtension(files.first(), formatIndex_);
  }

  void accept() override {
    const QString path = Chosen();
    // A folder is for the dialog to enter; an empty name for it to ignore.
    if (path.isEmpty() || QFileInfo(path).isDir()) {
      QFileDialog::accept();
      return;
    }
    // After the warning and the new name, accept returns without closing, so the dialog stays
    // open.
    if (IsSameFile(path, original_)) {
      QMessageBox::warning(this, windowTitle(), RefusalText(path, original_));
      // The new name goes beside the original, whatever folder the dialog shows.
      const QString suggested = SuggestedName(path);
      selectFile(QFileInfo(path).dir().filePath(suggested));
      // The file-name line edit is looked up by the object name Qt gives it; when it is not found,
      // only selectFile carries the suggestion.
      if (auto* field = findChild<QLineEdit*>("fileNameEdit")) field->setText(suggested);
      return;
    }
    // Any answer but Yes, with No as the default, leaves the dialog open for another name.
    if (QFileInfo::exists(path) &&
        QMessageBox::question(this, windowTitle(),
                              QString("%1 already exists.\nDo you want to replace it?")
                                  .arg(QFileInfo(path).fileName()),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes) {
      return;
    }
    QFileDialog::accept();
  }

 private:
  int32_t formatIndex_;
  QString original_;
};

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QDialog(parent) {
  // Construction: the reference size, the lock, the view options and the writers'
  // defaults, before the window exists.
  const app::TargetSize* target = app::GetTargetSize();
  // The reference proportions come from the stored target size, taken before the target is set to
  // the view's default size below.
  referenceWidth_ = target->width;
  referenceHeight_ = target->height;
  proportionLock_ = 1;
  viewOptions_ = previews::ViewOptions{};
  // The resize switch starts as the shared flag stands.
  viewOptions_.resizeEnabled = *app::GetResizeEnabled();
  const app::OutputFormatSettings* output = app::GetOutputFormatSettings();
  // The writers get the stored PNG, GIF, JPEG, WebP and AVIF settings before anything can be
  // saved.
  host::SetPngSettings(output->pngColourMode, output->pngInterlaced, output->pngFourth);
  host::SetGifColours(output->gifColours);
  host::SetJpegQuality(output->jpegQuality);
  host::SetWebpSettings(output->webpQuality, output->webpLossless);
  host::SetAvifSettings(output->avifQuality, output->avifSpeed);

  setObjectName("MainForm");
  setWindowTitle("Velmora Free");
  SetGrowable();
  setFont(framework::DialogFont8());
  setAcceptDrops(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // When the built-in picture loads it becomes the window icon; otherwise the window keeps its
  // default icon.
  const QImage icon = framework::LoadBuiltInQImage(220);
  if (!icon.isNull()) setWindowIcon(QPixmap::fromImage(icon));

  // Initialisation, in order: the target, the fields as commit edits, the preview and
  // the strip, the format list, the controls' states, the skin.
  app::GetTargetSize()->width = viewOptions_.defaultWidth;
  app::GetTargetSize()->height = viewOptions_.defaultHeight;
  // BuildControls must run before ConnectHandlers, because it attaches the commit edits that
  // ConnectHandlers looks up with CommitEdit::Of.
  BuildControls();
  ConnectHandlers();
  BuildStatusAndKeys();
  // The first addItem already made index 0 current, so this call signals no change; the shared
  // index is therefore set by hand on the next line.
  formats_->setCurrentIndex(0);
  app::GetOutputFormatSettings()->formatIndex = 0;
  RefreshControls();
  // The skin comes after the controls exist, since it restyles and moves buttons it finds by name.
  ApplySkin();
  // NoteLayout runs last, at the described size, so the places it records include the ones the
  // skin gave.
  NoteLayout();
}

MainWindow::~MainWindow() {
  // Closing moves the focus out of a size field, which commits it: by then the window
  // is half destroyed, so nothing may reach its handlers any more.
  for (QLineEdit* field : {width_, height_}) {
    if (controls::CommitEdit* commit = controls::CommitEdit::Of(field)) commit->disconnect(this);
  }
}

void MainWindow::BuildControls() {
  // Buttons are neither default nor auto-default, so Enter presses none of them; keyPressEvent
  // swallows Enter as well.
  const auto button = [this](int32_t id, const char* text, QRect place) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(IdName(id));
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setGeometry(place);
    return b;
  };
  const auto check = [this](int32_t id, const char* text, QRect place) {
    auto* c = new QCheckBox(text, this);
    c->setObjectName(IdName(id));
    c->setGeometry(place);
    return c;
  };
  const auto label = [this](const char* text, QRect place, bool bold = false) {
    auto* l = new controls::LabelControl(text, this);
    l->SetBold(bold);
    l->setGeometry(place);
    return l;
  };

  skin_ = new skin::SkinControl(this);

  // Header: the help and the maker's site.
  help_ = button(kIdHelp, "Help", QRect(520, 20, 60, 24));
  visitSite_ = button(kIdVisitSite, "Visit Site", QRect(440, 60, 140, 26));

  // Preview and strip.
  preview_ = new previews::MainPreview(&viewOptions_, this);
  preview_->setGeometry(kPreviewRect);
  strip_ = new InformationStrip(this);
  strip_->setGeometry(kStripRect);
  new QWidget(this);  // keeps the placeholders' places in the tab order
  auto* previewPlace = new QWidget(this);
  previewPlace->setObjectName("1271");
  previewPlace->hide();
  auto* stripPlace = new QWidget(this);
  stripPlace->setObjectName("1357");
  stripPlace->hide();

  // Target size.
  label("Target size", QRect(kColumn, 108, kColumnWidth, 18), true);
  resize_ = check(kIdResize, "  ", QRect(kColumn, 132, 20, 20));
  resize_->setToolTip("Resize the picture to the target size");
  label("Resize to", QRect(kColumn + 18, 132, 100, 20));
  label("Width:", QRect(kColumn, 160, 48, 22));
  width_ = new QLineEdit(this);
  width_->setObjectName(IdName(kIdWidth));
  width_->setGeometry(kColumn + 50, 160, 56, 22);
  widthSpin_ = new controls::SpinControl(this);
  widthSpin_->setObjectName(IdName(kIdWidthSpin));
  widthSpin_->setGeometry(kColumn + 108, 160, 15, 22);
  widthBinds_ = check(kIdWidthBinds, "", QRect(kColumn + 128, 162, 20, 20));
  widthBinds_->setToolTip("The width limits the result");
  label("Height:", QRect(kColumn, 190, 48, 22));
  height_ = new QLineEdit(this);
  height_->setObjectName(IdName(kIdHeight));
  height_->setGeometry(kColumn + 50, 190, 56, 22);
  heightSpin_ = new controls::SpinControl(this);
  heightSpin_->setObjectName(IdName(kIdHeightSpin));
  heightSpin_->setGeometry(kColumn + 108, 190, 15, 22);
  heightBinds_ = check(kIdHeightBinds, "", QRect(kColumn + 128, 192, 20, 20));
  heightBinds_->setToolTip("The height limits the result");
  lock_ = new controls::LockControl(this);
  lock_->setObjectName(IdName(kIdLock));
  lock_->setGeometry(kColumn + 146, 174, 23, 23);
  lock_->setToolTip("Keep the proportions");

  // The picture.
  label("Picture", QRect(kColumn, 224, kColumnWidth, 18), true);
  crop_ = button(kIdCrop, "Crop", QRect(kColumn, 246, 56, 24));
  smartCropping_ = check(kIdSmartCropping, "Smart-Cropping", QRect(kColumn + 62, 248, 106, 20));
  turnLeft_ = button(kIdTurnLeft, "RL", QRect(kColumn, 278, 40, 24));
  turnLeft_->setToolTip("Turn left");
  turnRight_ = button(kIdTurnRight, "RR", QRect(kColumn + 46, 278, 40, 24));
  turnRight_->setToolTip("Turn right");
  sharpen_ = check(kIdSharpen, "Sharpen Image", QRect(kColumn, 310, kColumnWidth, 20));
  changeStyle_ = button(kIdChangeStyle, "Change Style...", QRect(kColumn, 336, kColumnWidth, 26));
  addWatermarks_ =
      button(kIdAddWatermarks, "Add Watermarks...", QRect(kColumn, 368, kColumnWidth, 26));

  // Output.
  label("Output format", QRect(kColumn, 404, kColumnWidth, 18), true);
  formats_ = new QComboBox(this);
  formats_->setObjectName(IdName(kIdFormatList));
  formats_->setGeometry(kColumn, 426, kColumnWidth, 24);
  // One list entry per format the window can save, in WindowFormat's order, so a list index is a
  // window format index.
  for (int32_t i = 0; i < job::WindowFormatCount(); ++i) {
    formats_->addItem(job::WindowFormat(i)->windowEntry);
  }
  formatSettings_ = button(kIdFormatSettings, "Settings...", QRect(kColumn, 456, kColumnWidth, 26));

  // Open and save.
  open_ = button(kIdOpen, "Open Image...", QRect(30, 428, 110, 30));
  save_ = button(kIdSave, "Save Image...", QRect(150, 428, 110, 30));
  open_->setToolTip("Open a picture (Ctrl+O)");
  save_->setToolTip("Save the result (Ctrl+S)");

  // The view buttons connect to the preview, so they are built after it.
  BuildViewButtons();
  MarkBareBoxes();

  // Width and height commit through CommitEdit, whose Committed signal ConnectHandlers ties to
  // OnSizeField.
  controls::CommitEdit::Attach(width_, kIdWidth);
  controls::CommitEdit::Attach(height_, kIdHeight);
}

void MainWindow::ConnectHandlers() {
  connect(open_, &QPushButton::clicked, this, [this] { Open(); });
  connect(save_, &QPushButton::clicked, this, [this] { Save(); });
  connect(resize_, &QCheckBox::clicked, this, [this] { OnResizeSwitch(); });
  connect(widthBinds_, &QCheckBox::clicked, this, [this] { OnSideBox(kIdWidthBinds); });
  connect(heightBinds_, &QCheckBox::clicked, this, [this] { OnSideBox(kIdHeightBinds); });
  for (QLineEdit* field : {width_, height_}) {
    connect(controls::CommitEdit::Of(field), &controls::CommitEdit::Committed, this,
            [this](int id, int) { OnSizeField(id); });
  }
  connect(widthSpin_, &controls::SpinControl::Notify, this,
          [this](int code, int step) { OnSpin(kIdWidthSpin, code, step); });
  connect(heightSpin_, &controls::SpinControl::Notify, this,
          [this](int code, int step) { OnSpin(kIdHeightSpin, code, step); });
  connect(lock_, &controls::LockControl::Notify, this, [this] { OnProportionLock(); });
  connect(smartCropping_, &QCheckBox::clicked, this, [this] { OnSmartCropping(); });
  connect(turnLeft_, &QPushButton::clicked, this, [this] { OnTurn(false); });
  connect(turnRight_, &QPushButton::clicked, this, [this] { OnTurn(true); });
  connect(crop_, &QPushButton::clicked, this, [this] { OnCrop(); });
  connect(sharpen_, &QCheckBox::clicked, this, [this] { OnSharpen(); });
  connect(changeStyle_, &QPushButton::clicked, this, [this] { OnChangeStyle(); });
  connect(addWatermarks_, &QPushButton::clicked, this, [this] { OnAddWatermarks(); });
  connect(formats_, &QComboBox::currentIndexChanged, this,
          [this](int index) { OnFormatSelected(index); });
  connect(formatSettings_, &QPushButton::clicked, this, [this] { OnFormatSettings(); });
  connect(help_, &QPushButton::clicked, this, [this] { OnAbout(); });
  connect(visitSite_, &QPushButton::clicked, this, [this] { OnVisitSite(); });
  // The preview's Command follows edits made in the preview, so the size controls are refreshed
  // from the shared target.
  connect(preview_, &previews::MainPreview::Command, this, [this](int) { RefreshSizeControls(); });
  connect(preview_, &previews::MainPreview::ContextCommand, this,
          [this](int id) { OnContextCommand(id); });

  auto* openKey = new QShortcut(QKeySequence::Open, this);
  connect(openKey, &QShortcut::activated, this, [this] { Open(); });
  auto* batchKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), this);
  connect(batchKey, &QShortcut::activated, this, [this] { OnBatch(); });
  auto* saveKey = new QShortcut(QKeySequence::Save, this);
  // A shortcut fires even while the Save button is disabled, so the key checks the button first.
  connect(saveKey, &QShortcut::activated, this, [this] {
    if (save_->isEnabled()) Save();
  });
}

void MainWindow::ApplySkin() {
  // The skin is loaded from the installation folder; the loop below copes with a skin that lacks
  // any element.
  skin_->LoadSkin(QString::fromStdString(app::GetInstallFolder() + "/video_ex.dll"));
  skin_->SkinWindow(this);
  for (const SkinnedButton& skinned : kSkinnedButtons) {
    auto* control = findChild<QPushButton*>(IdName(skinned.id));
    // A missing button, or an element the skin lacks, leaves that button with its text and place.
    if (control == nullptr || !skin_->HasElement(skinned.element)) continue;
    // The skin's picture says what the button does; the text stays as its tooltip.
    if (control->toolTip().isEmpty()) control->setToolTip(control->text().remove("..."));
    control->setText(QString());
    if (!skinned.place.isEmpty()) control->setGeometry(skinned.place);
    skin_->SkinControlAs(control, skinned.element);
  }
}

bool MainWindow::IsFileOpen() const { return FileExists(sourcePath_); }

// ---- Layout: the window grows from the described size ----

void MainWindow::SetGrowable() {
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  // The described size is the first minimum; once the window is shown, FitMinimumToScreen may
  // lower it on a small screen.
  setMinimumSize(kClientWidth, kClientHeight);
  resize(kClientWidth, kClientHeight);
  setSizeGripEnabled(true);
}

void MainWindow::BuildViewButtons() {
  const auto small = [this](const char* name, const QIcon& icon, const QString& tip, QRect place) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setIcon(icon);
    b->setIconSize(QSize(18, 18));
    b->setToolTip(tip);
    b->setGeometry(place);
    return b;
  };
  // Beside the preview, under its bottom-right corner: never on the picture.
  fullSize_ = small("fullSize", GlyphIcon(Glyph::kFullSize), "Show the result at full size",
                    QRect(kPreviewRect.right() - 61, 428, 28, 28));
  // With the preview's right edge at 400, the full-size button starts at x 339 and the compare
  // button at 371, both at y 428, below the preview's bottom of 384.
  compare_ = small("compare", GlyphIcon(Glyph::kCompare),
                   "Show the original while pressed (or hold Space over the preview)",
                   QRect(kPreviewRect.right() - 29, 428, 28, 28));
  // Full size shows only after a render that came out reduced, and comparing needs an open
  // picture; OnPreviewRendered sets both after each render.
  fullSize_->hide();
  compare_->setEnabled(false);
  connect(compare_, &QPushButton::pressed, this, [this] { preview_->SetComparing(true); });
  connect(compare_, &QPushButton::released, this, [this] { preview_->SetComparing(false); });
  connect(fullSize_, &QPushButton::clicked, this, [this] {
    // A click while the preview is not reduced does nothing.
    if (preview_->IsReduced()) RunFullSizeView(this, sourcePath_);
  });
  connect(preview_, &previews::MainPreview::RenderFinished, this, [this] { OnPreviewRendered(); });
}

// The check boxes without a text of their own show no focus of their own.
void MainWindow::MarkBareBoxes() {
  for (QWidget* box : std::initializer_list<QWidget*>{resize_, widthBinds_, heightBinds_}) {
    framework::MarkFocus(box);
  }
}

void MainWindow::OnPreviewRendered() {
  fullSize_->setVisible(preview_->IsReduced());
  compare_->setEnabled(IsFileOpen());
}

// Every child's place at the described size and what it follows: the header's right
// end and the column move with the right edge, what lies under the strip with the
// bottom edge; the preview grows both ways, the strip in width.
void MainWindow::NoteLayout() {
  // Called at the described size: each place recorded here is what LayOut adds growth to, so
  // calling it on a grown window would count the growth twice.
  placed_.clear();
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // The dialog keeps its size grip in the corner itself.
    if (child->isWindow() || qobject_cast<QSizeGrip*>(child) != nullptr) continue;
    const QRect place = child->geometry();
    int anchor = kAnchorNone;
    if (child == preview_) {
      anchor = kAnchorRight | kAnchorBottom | kStretch;
    } else if (child == strip_) {
      anchor = kAnchorBottom | kStretch;
    } else if (child == compare_ || child == fullSize_) {
      anchor = kAnchorRight | kAnchorBottom;
    } else if (place.left() >= kColumn - 4 || (place.top() < 100 && place.right() > kColumn)) {
      anchor = kAnchorRight;
    } else if (place.top() >= kStripRect.bottom()) {
      anchor = kAnchorBottom;
    }
    placed_.push_back({child, place, anchor});
  }
  LayOut();
}

void MainWindow::LayOut() {
  // Example: a window 100 pixels wider and 50 taller than described moves the column 100 right and
  // Open and Save 50 down. It also makes the preview 100 wider and 50 taller, and the strip 100
  // wider and 50 lower.
  growth_ = QSize(width() - kClientWidth, height() - kClientHeight);
  for (const Placed& p : placed_) {
    QRect place = p.place;
    if (p.anchor & kStretch) {
      // The preview's width and height, the strip's width: never below a usable size.
      const int grownWidth = std::max(120, place.width() + growth_.width());
      place.setWidth(grownWidth);
      if (p.anchor & kAnchorRight) place.setHeight(std::max(80, place.height() + growth_.height()));
      if (!(p.anchor & kAnchorRight)) place.translate(0, growth_.height());
    } else {
      if (p.anchor & kAnchorRight) place.translate(growth_.width(), 0);
      if (p.anchor & kAnchorBottom) place.translate(0, growth_.height());
    }
    p.widget->setGeometry(place);
  }
  // The repaint moves the hint text, which paintEvent draws at 490 plus the height growth.
  update();
}

void MainWindow::FitMinimumToScreen() {
  // The described size is the least the window takes, unless the screen is smaller:
  // then the preview gives up the difference, and the column still fits.
  const QScreen* where = screen();
  if (where == nullptr) return;
  const QRect free = where->availableGeometry();
  // The frame is the outer geometry minus the client geometry; the room left for the client is the
  // screen's free area minus that frame.
  const QSize frame = frameGeometry().size() - geometry().size();
  const int roomWidth = free.width() - frame.width();
  const int roomHeight = free.height() - frame.height();
  // Example: with 500 pixels of room across, the least width is still 598, since the column must
  // fit; with 900, it is kClientWidth or 900, whichever is less, but never below 598.
  const int leastWidth = std::max(kColumn + kColumnWidth + 10, std::min(kClientWidth, roomWidth));
  const int leastHeight = std::max(kColumnBottom, std::min(kClientHeight, roomHeight));
  setMinimumSize(leastWidth, leastHeight);
  // A window already bigger than the room shrinks to fit it, never below the least size, and moves
  // to the free area's top-left corner.
  if (width() > roomWidth || height() > roomHeight) {
    resize(std::max(leastWidth, std::min(width(), roomWidth)),
           std::max(leastHeight, std::min(height(), roomHeight)));
    move(free.topLeft());
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // placed_ is empty until NoteLayout runs, so resizes during construction leave the children
  // where BuildControls put them.
  if (!placed_.empty()) LayOut();
}

void MainWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The screen and the frame are known only once the window is shown, so the minimum is fitted
  // here.
  FitMinimumToScreen();
}

void MainWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The whole client area is filled, as WA_OpaquePaintEvent requires.
  painter.fillRect(rect(), framework::kPanelColour);
  // The header band: the logo and the program's name.
  const QImage logo = framework::LoadBuiltInQImageFor(220, false, devicePixelRatio());
  painter.fillRect(QRect(0, 0, width(), 100), framework::kPanelColour.darker(115));
  if (!logo.isNull()) painter.drawImage(30, 26, logo);
  QFont title = framework::DialogFont(18, true);
  painter.setFont(title);
  painter.setPen(QColor(20, 40, 70));
  // The name is drawn twice, dark and then white one pixel up and to the left, which gives it a
  // shadow.
  painter.drawText(QRect(91, 25, 300, 36), Qt::AlignLeft | Qt::AlignVCenter, "Velmora");
  painter.setPen(Qt::white);
  painter.drawText(QRect(90, 24, 300, 36), Qt::AlignLeft | Qt::AlignVCenter, "Velmora");
  painter.setFont(framework::DialogFont(8));
  painter.drawText(QRect(91, 60, 300, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   "Picture resizer and thumbnail maker");
  painter.setPen(QColor(230, 236, 244));
  // The hint follows the bottom edge by the same height growth LayOut uses.
  painter.drawText(QRect(30, 490 + growth_.height(), 360, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   "Open a picture, or drop one on the window. Drag the guide lines in the "
                   "preview to change the target size.");
}

// Enter does nothing (the window stays open); Escape closes it and ends the program.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void MainWindow::done(int result) {
  // Escape, the title bar's close button and the window manager all end here.
  if (keepsJob_) SaveKeptJob();
  QDialog::done(result);
}

void MainWindow::KeepJobBetweenRuns(bool reopenPicture) {
  // keepsJob_ also lets RememberRecent write the recent list, so only a window given this call
  // touches the user's stored files.
  keepsJob_ = true;
  recent_.clear();
  // The recent list is read before the job, so when the kept picture reopens, RememberRecent adds
  // to the stored list instead of starting a new one.
  for (const std::string& path : app::ReadRecentFiles(app::RecentFilesPath())) {
    recent_ << QString::fromStdString(path);
  }
  RestoreKeptJob(reopenPicture);
}

void MainWindow::RestoreKeptJob(bool reopenPicture) {
  const std::string path = job::KeptJobPath();
  // With no kept job there is nothing to restore: nothing is reset or reported.
  if (!QFileInfo::exists(QString::fromStdString(path))) return;
  // A kept job that cannot be used is reported on stderr and moved aside by SetAsideFile; an empty
  // name back means it could not be moved and stays where it is, and the error is told.
  const auto setAside = [&path](const std::string& why) {
    std::string error;
    const std::string aside = job::SetAsideFile(path, error);
    std::fprintf(stderr, "velmora: the kept job %s cannot be used (%s); %s\n", path.c_str(),
                 why.c_str(),
                 aside.empty() ? ("it stays where it is: " + error).c_str()
                               : ("set aside as " + aside + ", starting afresh").c_str());
  };
  job::JobDocument document;
  std::string why;
  WindowPart part;
  // The window part is checked before anything changes, so a bad one sets the file aside and
  // leaves the job untouched.
  if (!job::ReadJobFile(path, document, why) || !ReadWindowPart(document.window, part, why)) {
    setAside(why);
    return;
  }
  // The picture opens before the job loads, so LoadJob reopens it and gives it the job's crop
  // state; with reopenPicture false the kept picture stays closed.
  if (reopenPicture && !part.picture.empty() &&
      QFileInfo(QString::fromStdString(part.picture)).isFile()) {
    OpenFile(QString::fromStdString(part.picture));
  }
  LoadedJob loaded;
  QString error;
  if (!LoadJob(QString::fromStdString(path), loaded, error)) {
    setAside(error.toStdString());
    return;
  }
  TakeLoadedChoices(loaded, SessionBatchChoices());
  if (part.x && part.y) move(*part.x, *part.y);
  // A grown window comes back grown; never below the least size.
  if (part.width && part.height) resize(*part.width, *part.height);
  // The window part is applied after LoadJob, whose reset returns the watermark settings to their
  // defaults, so the kept live-update value is the one that stays.
  openFolder_ = QString::fromStdString(part.openFolder);
  saveFolder_ = QString::fromStdString(part.saveFolder);
  watermarks::LogoFolder() = QString::fromStdString(part.logoFolder);
  proportionLock_ = part.proportionLock ? 1 : 0;
  lock_->SetLocked(part.proportionLock);
  preview_->SetProportionFlag(part.proportionLock);
  imaging::MaskSettings* mask = imaging::GetMaskSettings();
  mask->byHeight = part.maskByHeight ? 1 : 0;
  mask->byWidth = part.maskByWidth ? 1 : 0;
  mask->cutByMask = part.maskCut ? 1 : 0;
  imaging::watermark::GetWatermarkSettings()->liveUpdate = part.liveUpdate ? 1 : 0;
  // The hand-drawn crop reaches the picture only when one is open; without one it is dropped.
  if (app::ImageSource* source = app::GetSourceList()->Current();
      source != nullptr && part.handCrop) {
    source->manualRect = *part.handCrop;
  }
  // One render at the end shows the restored job.
  ReRender();
}

bool MainWindow::SaveKeptJob() {
  const std::string path = job::KeptJobPath();
  // With no picture open, the job is built from the settings alone.
  job::JobDocument document =
      job::JobFromSettings(IsFileOpen() ? app::GetSourceList()->Current() : nullptr);
  AddBatchChoices(SessionBatchChoices(), document);
  WindowPart part;
  part.x = x();
  part.y = y();
  part.width = width();
  part.height = height();
  // The picture is kept by its absolute path, so the next run can reopen it from any working
  // folder.
  if (IsFileOpen())
    part.picture = QFileInfo(QString::fromStdString(sourcePath_)).absoluteFilePath().toStdString();
  part.openFolder = openFolder_.toStdString();
  part.saveFolder = saveFolder_.toStdString();
  part.logoFolder = watermarks::LogoFolder().toStdString();
  part.proportionLock = proportionLock_ != 0;
  const imaging::MaskSettings& mask = *imaging::GetMaskSettings();
  part.maskByHeight = mask.byHeight != 0;
  part.maskByWidth = mask.byWidth != 0;
  part.maskCut = mask.cutByMask != 0;
  part.liveUpdate = imaging::watermark::GetWatermarkSettings()->liveUpdate != 0;
  // The window's keys are appended after any window settings JobFromSettings already put in the
  // document.
  for (job::JobSetting& setting : WindowPartSettings(part)) document.window.push_back(setting);
  std::string error;
  // The kept job's folder is made first, since it may not exist yet; a failed write is told on
  // stderr and returns false, and closing goes on.
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
  if (job::WriteJobFile(path, document, error)) return true;
  std::fprintf(stderr, "velmora: the job is not kept: %s\n", error.c_str());
  return false;
}

void MainWindow::ResetSettings() {
  // The shared job goes back to its defaults first, then the window's own state: target size,
  // resizing, lock, format 0, the batch choices other than the pictures, the folders and the
  // turns.
  job::ResetJobToDefaults();
  app::GetTargetSize()->width = viewOptions_.defaultWidth;
  app::GetTargetSize()->height = viewOptions_.defaultHeight;
  viewOptions_.resizeEnabled = 1;
  proportionLock_ = 1;
  lock_->SetLocked(true);
  preview_->SetProportionFlag(true);
  {
    // The blocker keeps OnFormatSelected from running halfway through the reset; the shared index
    // is set by hand below.
    const QSignalBlocker quiet(formats_);
    formats_->setCurrentIndex(0);
  }
  app::GetOutputFormatSettings()->formatIndex = 0;
  BatchChoices& choices = SessionBatchChoices();
  // The batch pictures survive the reset; every other batch choice takes its default.
  std::vector<batch::InputItem> pictures = std::move(choices.pictures);
  choices = BatchChoices{};
  choices.pictures = std::move(pictures);
  openFolder_.clear();
  saveFolder_.clear();
  watermarks::LogoFolder().clear();
  // The picture starts over: no crop, no turns, the smart rectangle worked out afresh.
  turnsByPicture_.clear();
  // Reopening without carried choices, and with the turns already forgotten, leaves the picture
  // unturned and with a fresh smart rectangle.
  if (IsFileOpen()) OpenPicture(QString::fromStdString(sourcePath_), false);
  RefreshControls();
  WriteSizeFields();
  ReRender();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the first URL counts, and only if it is a local file; any other drag is not accepted.
  if (!urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  OpenFile(urls.first().toLocalFile());
}

void MainWindow::Open() {
  QString path;
  // askOpenPath, when set, answers in place of the open dialog; either way an empty answer means
  // cancel.
  if (askOpenPath) {
    path = askOpenPath();
  } else {
    path = RunOpenDialog(this, openFolder_);
  }
  if (path.isEmpty()) return;
  OpenFile(path);
}

void MainWindow::OpenFile(const QString& path) { OpenPicture(path, true); }

void MainWindow::OpenPicture(const QString& path, bool carryChoices) {
  if (path.isEmpty()) return;
  app::SourceList* sources = app::GetSourceList();
  // With carryChoices, the smart-crop choice passes to the new picture and the old picture's turns
  // are remembered under its path; without it, the new picture starts plain.
  bool smart = false;
  if (const app::ImageSource* previous = sources->Current();
      previous != nullptr && carryChoices) {
    smart = previous->cropSelector == app::kCropSmart;
    // The turns are stored under the old path before sourcePath_ changes below.
    if (!sourcePath_.empty()) turnsByPicture_[sourcePath_] = previous->quarterTurns;
  }
  sourcePath_ = path.toStdString();
  // The open dialog starts next time in this picture's folder.
  openFolder_ = QFileInfo(path).absolutePath();
  // The source list holds one picture at a time: it is cleared, then the picture is added, made
  // current and selected.
  sources->Clear();
  app::ImageSource* source = sources->Add(sourcePath_);
  sources->SetCurrentIndex(0);
  source->selected = 1;
  app::RefreshPictureSize(*source);
  if (carryChoices) {
    if (smart) sources->SetCropSelector(app::kCropSmart);
    const auto turns = turnsByPicture_.find(sourcePath_);
    // Turns kept for this path are replayed as right turns modulo four, so 5 kept turns give one
    // turn.
    for (int32_t k = 0; turns != turnsByPicture_.end() && k < (turns->second & 3); ++k) {
      sources->TurnSelectedRight();
    }
  }
  // The smart rectangle is worked out after the turns and the crop selector have been set.
  app::ComputeSmartCrop(*source);
  strip_->SetFile(sourcePath_, true);
  preview_->SetSource(sourcePath_);
  // The preview renders what saving would write: nothing there means nothing to save.
  if (IsFileOpen()) strip_->SetDecoded(!preview_->Rendered().isNull());
  // RefreshControls comes after the strip's decoded flag, since the picture controls enable only
  // for a readable picture.
  RefreshControls();
  UpdateTitle();
  // Only a file that exists goes into the recent list.
  if (IsFileOpen()) RememberRecent(path);
}

void MainWindow::Save() {
  const QString path = AskSavePath();
  if (path.isEmpty()) return;
  SaveTo(path);
}

QString MainWindow::AskSavePath() {
  const int32_t index = formats_->currentIndex();
  // askSavePath, when set, answers in place of the dialog and is given the format index.
  if (askSavePath) return askSavePath(index);
  // The dialog is told the open picture so it can refuse it; when the save folder is known, the
  // dialog starts there.
  SaveDialog dialog(this, index, QString::fromStdString(sourcePath_));
  if (!saveFolder_.isEmpty()) dialog.setDirectory(saveFolder_);
  return ExecWindowModal(dialog) == QDialog::Accepted ? dialog.Chosen() : QString();
}

bool MainWindow::RefusesOriginal(const QString& path) {
  // The original is never replaced, whatever name leads to it.
  if (!IsSameFile(path, QString::fromStdString(sourcePath_))) return false;
  app::ShowMessageBox(app::kRenderCaption,
                      RefusalText(path, QString::fromStdString(sourcePath_)).toStdString(),
                      app::MessageIcon::kWarning);
  return true;
}

void MainWindow::TellWriteFailed(const QString& path, int error) {
  // Telling the user beats losing the result without a word.
  app::ShowMessageBox(app::kRenderCaption,
                      QString("Can't save the image to %1.\n%2")
                          .arg(path, WriteFailureReason(path, error))
                          .toStdString(),
                      app::MessageIcon::kError);
}

bool MainWindow::SaveTo(const QString& path) {
  app::SourceList* sources = app::GetSourceList();
  if (sources == nullptr || sources->Current() == nullptr || sourcePath_.empty()) return false;
  if (RefusesOriginal(path)) return false;
  // errno is cleared before the write and read right after it, so the message gives this write's
  // cause rather than an older one.
  errno = 0;
  const app::RenderStatus status = app::RenderAndWrite(sourcePath_, path.toStdString());
  const int writeError = errno;
  // Only a failed write is told here; any other status but kDone returns false without a message
  // from SaveTo.
  if (status == app::RenderStatus::kWriteFailed) TellWriteFailed(path, writeError);
  if (status == app::RenderStatus::kDone) {
    // The save dialog next starts in the folder this file went to.
    saveFolder_ = QFileInfo(path).absolutePath();
    ReportSaved(path);
  }
  return status == app::RenderStatus::kDone;
}

void MainWindow::CaptureReference() {
  // The reference is the size at the start of an edit: every spin step during one press follows
  // the same proportions, so truncation does not pile up from step to step.
  referenceWidth_ = app::GetTargetSize()->width;
  referenceHeight_ = app::GetTargetSize()->height;
}

void MainWindow::ReRender() { preview_->Render(); }

void MainWindow::WriteSizeFields() {
  width_->setText(QString::number(app::GetTargetSize()->width));
  height_->setText(QString::number(app::GetTargetSize()->height));
}

// One side changes; with the lock on the other follows the reference proportions.
static void ChangeSide(int32_t& side, int32_t& other, int32_t value, int32_t referenceSide,
                       int32_t referenceOther, bool locked) {
  // At the least side, 2, a value below it changes nothing, not even the other side.
  if (side == 2 && value < 2) return;
  // A negative value counts by its size: -50 sets 50.
  side = std::max(2, std::abs(value));
  if (locked && referenceSide != 0) {
    // Example: with reference 640 x 480 and the lock on, width 320 gives height 480 / 640 x 320 =
    // 240, and width 3 gives 2.25, truncated to 2. A reference side of 0 leaves the other side as
    // it is.
    const long double follow =
        static_cast<long double>(referenceOther) / referenceSide * static_cast<long double>(side);
    other = std::max(2, std::abs(static_cast<int32_t>(std::trunc(follow))));
  }
}

void MainWindow::SetTargetWidth(int32_t value, bool updateFields) {
  app::TargetSize* target = app::GetTargetSize();
  ChangeSide(target->width, target->height, value, referenceWidth_, referenceHeight_,
             proportionLock_ != 0);
  // With updateFields false, the caller writes the fields and renders itself, as OnSizeField does.
  if (updateFields) {
    WriteSizeFields();
    if (IsFileOpen()) ReRender();
  }
}

void MainWindow::SetTargetHeight(int32_t value, bool updateFields) {
  app::TargetSize* target = app::GetTargetSize();
  ChangeSide(target->height, target->width, value, referenceHeight_, referenceWidth_,
             proportionLock_ != 0);
  if (updateFields) {
    WriteSizeFields();
    if (IsFileOpen()) ReRender();
  }
}

// Steps repaint only; the caller renders once the steps are over.
void MainWindow::StepTargetWidth(int32_t step, bool updateFields) {
  app::TargetSize* target = app::GetTargetSize();
  // A step is counted from the current side, but the other side still follows the reference
  // proportions.
  ChangeSide(target->width, target->height, target->width + step, referenceWidth_, referenceHeight_,
             proportionLock_ != 0);
  if (updateFields) WriteSizeFields();
  preview_->update();
}

void MainWindow::StepTargetHeight(int32_t step, bool updateFields) {
  app::TargetSize* target = app::GetTargetSize();
  ChangeSide(target->height, target->width, target->height + step, referenceHeight_,
             referenceWidth_, proportionLock_ != 0);
  if (updateFields) WriteSizeFields();
  preview_->update();
}

void MainWindow::OnSizeField(int32_t id) {
  // The reference is taken from the sizes before this edit, so the locked side follows their
  // proportions.
  CaptureReference();
  QLineEdit* field = id == kIdWidth ? width_ : height_;
  const int32_t value = LeadingNumber(field->text());
  // Example: "2", "abc" (which reads 0) and "6000" are refused and the field shows the kept side
  // again, while "640px" sets 640.
  if (value < 3 || value > 5999) {
    const app::TargetSize* target = app::GetTargetSize();
    const int32_t kept = id == kIdWidth ? target->width : target->height;
    ShowStatus(QString("The %1 takes 3 to 5999 pixels; it stays %2.")
                   .arg(id == kIdWidth ? "width" : "height")
                   .arg(kept));
    field->setText(QString::number(kept));
    return;
  }
  // The fields change first; the preview renders once, after the crop has followed.
  if (id == kIdWidth) {
    SetTargetWidth(value, false);
  } else {
    SetTargetHeight(value, false);
  }
  WriteSizeFields();
  app::ImageSource* source = app::GetSourceList()->Current();
  // The smart rectangle follows the new size before the single render, so the render shows the
  // crop for that size.
  if (smartCropping_->isChecked() && source != nullptr) app::ComputeSmartCrop(*source);
  if (IsFileOpen()) ReRender();
}

void MainWindow::OnSpin(int32_t id, int code, int step) {
  const bool width = id == kIdWidthSpin;
  switch (code) {
    // A press fixes the reference and steps only repaint; the release steps once more, recomputes
    // every smart crop and renders once.
    case controls::SpinControl::kPressCode:
      CaptureReference();
      break;
    case controls::SpinControl::kStepCode:
      width ? StepTargetWidth(step, true) : StepTargetHeight(step, true);
      break;
    case controls::SpinControl::kReleaseCode:
      width ? StepTargetWidth(step, true) : StepTargetHeight(step, true);
      RecomputeAllSmartCrops();
      preview_->update();
      ReRender();
      break;
    default:
      break;
  }
}

void MainWindow::RecomputeAllSmartCrops() {
  app::SourceList* sources = app::GetSourceList();
  // Every source in the list is recomputed, not just the current one; null entries are skipped.
  for (int32_t i = 0; i < sources->Count(); ++i) {
    if (app::ImageSource* source = sources->At(i)) app::ComputeSmartCrop(*source);
  }
}

void MainWindow::OnSideBox(int32_t id) {
  // The boxes' states are read after the click has already toggled them.
  const int32_t mode = *app::GetSizeLockMode();
  const bool widthChecked = widthBinds_->isChecked();
  const bool heightChecked = heightBinds_->isChecked();
  // Example: in kBindWidth mode, unticking width makes height bind alone, and ticking height then
  // binds both; unticking the only binding side hands binding to the other, so neither side is
  // ever left unbound.
  int32_t next = mode;
  if (mode == app::kBindBoth) {
    if (id == kIdWidthBinds && !widthChecked && heightChecked) next = app::kBindHeight;
    if (id == kIdHeightBinds && !heightChecked && widthChecked) next = app::kBindWidth;
  } else if (mode == app::kBindWidth) {
    if (id == kIdWidthBinds && !widthChecked) next = app::kBindHeight;
    if (id == kIdHeightBinds && heightChecked) next = app::kBindBoth;
  } else if (mode == app::kBindHeight) {
    if (id == kIdWidthBinds && widthChecked) next = app::kBindBoth;
    if (id == kIdHeightBinds && !heightChecked) next = app::kBindWidth;
  }
  app::SetSizeLockMode(next);
  RefreshSizeControls();
  ReRender();
}

void MainWindow::OnResizeSwitch() {
  // Both the view options and the shared flag take the switch's state.
  viewOptions_.resizeEnabled = resize_->isChecked() ? 1 : 0;
  *app::GetResizeEnabled() = viewOptions_.resizeEnabled;
  RefreshSizeControls();
  ReRender();
}

void MainWindow::OnProportionLock() {
  // The lock only changes how later edits follow, so nothing is rendered.
  proportionLock_ = lock_->IsLocked() ? 1 : 0;
  preview_->SetProportionFlag(proportionLock_ != 0);
}

void MainWindow::OnSmartCropping() {
  BusyCursor busy;
  app::SourceList* sources = app::GetSourceList();
  if (smartCropping_->isChecked()) {
    // Smart cropping is set for the whole list, but only the current picture's rectangle is worked
    // out now; turning it off goes back to the hand-drawn rectangle.
    sources->SetCropSelector(app::kCropSmart);
    if (app::ImageSource* source = sources->Current()) app::ComputeSmartCrop(*source);
  } else {
    sources->SetCropSelector(app::kCropManual);
  }
  ReRender();
}

void MainWindow::OnTurn(bool right) {
  app::SourceList* sources = app::GetSourceList();
  // Turns apply to the selected sources; OpenPicture records them under the path when another
  // picture opens.
  right ? sources->TurnSelectedRight() : sources->TurnSelectedLeft();
  ReRender();
}

void MainWindow::OnCrop() {
  app::ImageSource* source = app::GetSourceList()->Current();
  // A cancelled crop dialog leads to no render.
  if (source == nullptr || !RunCropDialog(this, *source)) return;
  BusyCursor busy;
  ReRender();
}

// The Styles and Masks, and Watermarks dialogs come with their own windows; the buttons
// enable with an open picture and wait for them.
void MainWindow::OnChangeStyle() {
  app::ImageSource* source = app::GetSourceList()->Current();
  const app::TargetSize* target = app::GetTargetSize();
  RasterServices* raster = host::Raster();
  if (source == nullptr || sourcePath_.empty() || target == nullptr || raster == nullptr) return;
  // The sample is the picture at thumbnail size, in the box the render pipeline uses.
  int32_t boxWidth = target->width, boxHeight = target->height;
  // For styles the box shrinks by the style's frame, so the sample is the size of the picture
  // inside the frame.
  if (*imaging::GetStyleKind() == imaging::kStyleKindStyles) {
    boxWidth -= imaging::StyleFrameWidth();
    boxHeight -= imaging::StyleFrameHeight();
  }
  DibImage* sample = nullptr;
  {
    BusyCursor busy;
    sample = app::ResizeSource(*source, boxWidth, boxHeight);
  }
  // The sample is freed whatever the dialog answers, and a null sample still opens the dialog.
  const bool accepted = RunStylesDialog(this, sample);
  if (sample != nullptr) raster->FreeImage32(sample);
  if (!accepted) return;
  BusyCursor busy;
  // The smart rectangle follows the area inside the new style's margins.
  if (smartCropping_->isChecked()) RecomputeAllSmartCrops();
  ReRender();
}
void MainWindow::OnAddWatermarks() {
  if (app::GetSourceList()->Current() == nullptr || sourcePath_.empty()) return;
  watermarks::RunWatermarksDialog(this, sourcePath_);
  // The dialog's "Live Update" and Insert Date's source are kept even on Cancel.
  BusyCursor busy;
  // The preview renders after the dialog, whichever button closed it.
  ReRender();
}

void MainWindow::OnSharpen() {
  app::GetSharpenSettings()->enabled = sharpen_->isChecked() ? 1 : 0;
  ReRender();
}

void MainWindow::OnFormatSelected(int index) {
  app::GetOutputFormatSettings()->formatIndex = index;
  // RefreshControls enables Settings... only for formats that have a settings dialog.
  RefreshControls();
  // Whether transparency shows depends on the format.
  if (IsFileOpen()) ReRender();
}

void MainWindow::OnFormatSettings() {
  // The format dialogs store their own settings; the preview renders afterwards in case closing
  // changed them.
  RunFormatSettings(this, formats_->currentIndex(), sourcePath_);
  if (IsFileOpen()) ReRender();
}

void MainWindow::OnOptions() {
  if (RunOptionsDialog(this)) ReRender();
}

void MainWindow::OnAbout() { RunAboutBox(this); }

void MainWindow::OnVisitSite() { OpenOrShow(HomeAddress()); }

void MainWindow::OnContextCommand(int id) {
  // The ids come from the preview's context menu; saving runs only while the Save button is
  // enabled.
  if (id == kCommandLoadImage) Open();
  if (id == kCommandSaveImage && save_->isEnabled()) Save();
  if (id == kCommandOptions) OnOptions();
  if (id == kCommandBatch) OnBatch();
  if (id == kCommandResetSettings) ResetSettings();
  if (id == kCommandContactSheet) OnContactSheet();
}

void MainWindow::OnBatch() {
  RunBatchWindows(this, [this](BatchWindow& batch) {
    // With the questions answered by a caller, so are the batch window's: its pictures
    // come from the open question, its output folder and job file go beside the save.
    if (askOpenPath) {
      batch.askFiles = [this] {
        const QString path = askOpenPath();
        return path.isEmpty() ? QStringList() : QStringList{path};
      };
      batch.askFolder = [this] {
        const QString path = askOpenPath();
        return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
      };
    }
    if (askSavePath) {
      batch.askOutputFolder = [this] {
        const QString path = askSavePath(formats_->currentIndex());
        // The batch output folder is a "batch" folder beside the answered save path, and the job
        // file is "batch-job.json" beside it.
        return path.isEmpty() ? QString() : QFileInfo(path).absolutePath() + "/batch";
      };
      batch.askJobPath = [this] {
        const QString path = askSavePath(formats_->currentIndex());
        return path.isEmpty() ? QString() : QFileInfo(path).absolutePath() + "/batch-job.json";
      };
    }
    if (askOpenPath) batch.askJobToLoad = [this] { return askOpenPath(); };
    // Jobs loaded from the batch window go through this window's LoadJob, so they become the
    // window's job as well.
    batch.loadJob = [this](const QString& path, LoadedJob& loaded, QString& error) {
      return LoadJob(path, loaded, error);
    };
  });
}

bool MainWindow::LoadJob(const QString& path, LoadedJob& loaded, QString& error) {
  if (!LoadJobFile(path, loaded, error)) return false;
  // LoadJobFile changed the shared settings; from here the window's own copies follow them.
  viewOptions_.resizeEnabled = *app::GetResizeEnabled();
  {
    // The list moves without signalling, since OnFormatSelected would render halfway through;
    // LoadJobFile has already set the shared index.
    const QSignalBlocker quiet(formats_);
    formats_->setCurrentIndex(loaded.formatIndex);
  }
  if (IsFileOpen()) {
    // The picture starts over and takes the job's crop state, as a batch's pictures do.
    turnsByPicture_.erase(sourcePath_);
    OpenPicture(QString::fromStdString(sourcePath_), false);
    if (app::ImageSource* source = app::GetSourceList()->Current()) {
      std::string reason;  // a frame the video lacks: its thumbnail frame stays
      batch::PrepareSource(*source, loaded.setup, reason);
    }
  }
  RefreshControls();
  WriteSizeFields();
  ReRender();
  return true;
}

void MainWindow::RefreshControls() {
  resize_->setChecked(viewOptions_.resizeEnabled != 0);
  RefreshSizeControls();
  // A file that gives no picture opens to show why; nothing that needs its picture works.
  const bool open = IsFileOpen() && strip_->Readable();
  for (QWidget* control : std::initializer_list<QWidget*>{crop_, smartCropping_, changeStyle_,
                                                          addWatermarks_, turnLeft_, turnRight_}) {
    control->setEnabled(open);
  }
  sharpen_->setChecked(app::GetSharpenSettings()->enabled != 0);
  save_->setEnabled(open);
  const int32_t index = formats_->currentIndex();
  const job::OutputFormat* format = job::WindowFormat(index);
  // Example: a format whose dialog is kNone leaves Settings... disabled even with a picture open.
  formatSettings_->setEnabled(open && format != nullptr &&
                              format->dialog != job::SettingsDialog::kNone);
}

void MainWindow::RefreshSizeControls() {
  const bool on = viewOptions_.resizeEnabled != 0;
  for (QWidget* control : std::initializer_list<QWidget*>{
           width_, height_, widthBinds_, heightBinds_, smartCropping_, widthSpin_, heightSpin_}) {
    control->setEnabled(on);
  }
  const int32_t mode = *app::GetSizeLockMode();
  // The boxes are rewritten from the mode, so they always show which sides bind.
  widthBinds_->setChecked(mode == app::kBindBoth || mode == app::kBindWidth);
  heightBinds_->setChecked(mode == app::kBindBoth || mode == app::kBindHeight);
  // With resizing on, only a binding side's field and spin are enabled: in kBindHeight mode the
  // width field and its spin are disabled.
  if (on) {
    const bool widthOn = mode == app::kBindBoth || mode == app::kBindWidth;
    const bool heightOn = mode == app::kBindBoth || mode == app::kBindHeight;
    width_->setEnabled(widthOn);
    widthSpin_->setEnabled(widthOn);
    height_->setEnabled(heightOn);
    heightSpin_->setEnabled(heightOn);
  }
  widthSpin_->update();
  heightSpin_->update();
  WriteSizeFields();
  const app::ImageSource* source = app::GetSourceList()->Current();
  // The Smart-Cropping box shows the current source's selector, and is unticked when there is no
  // source.
  smartCropping_->setChecked(source != nullptr && source->cropSelector == app::kCropSmart);
}

void MainWindow::BuildStatusAndKeys() {
  status_ = new QLabel(this);
  status_->setObjectName("status");
  status_->setGeometry(30, 532, 372, 16);  // under the hint, in the bottom band
  status_->setFont(framework::DialogFont(8));
  status_->setStyleSheet("color: rgb(230, 236, 244);");
  statusTimer_ = new QTimer(this);
  // Each message restarts the single-shot timer, so the status clears 5 seconds after the latest
  // one.
  statusTimer_->setSingleShot(true);
  statusTimer_->setInterval(5000);
  connect(statusTimer_, &QTimer::timeout, status_, &QLabel::clear);

  // The preview asks for the recent list whenever it needs it, so it always gets the filtered
  // list.
  preview_->recentFiles = [this] { return RecentFiles(); };
  connect(preview_, &previews::MainPreview::RecentChosen, this,
          [this](const QString& path) { OpenRecent(path); });
  auto* nextKey = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
  // PageDown and PageUp open the next and the previous picture in the folder.
  connect(nextKey, &QShortcut::activated, this, [this] { OpenNeighbour(1); });
  auto* previousKey = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
  connect(previousKey, &QShortcut::activated, this, [this] { OpenNeighbour(-1); });
  UpdateTitle();
}

void MainWindow::UpdateTitle() {
  const QString edition = "Velmora Free";
  // The title names the open path's file even when that file has gone.
  setWindowTitle(sourcePath_.empty()
                     ? edition
                     : QFileInfo(QString::fromStdString(sourcePath_)).fileName() + " - " + edition);
}

QString MainWindow::StatusText() const { return status_->text(); }

void MainWindow::ShowStatus(const QString& text) {
  status_->setText(text);
  statusTimer_->start();
}

void MainWindow::ReportSaved(const QString& path) {
  const QFileInfo file(path);
  ImageInfo info{};
  QString size;
  // The dimensions appear only when GetImageInfo returns 0 for the written file, as in "Saved
  // a.jpg, 640 x 480, " followed by the file size text.
  if (host::GetImageInfo(path.toStdString(), &info) == 0) {
    size = QString(", %1 x %2").arg(info.width).arg(info.height);
  }
  ShowStatus(QString("Saved %1%2, %3")
                 .arg(file.fileName(), size,
                      QString::fromStdString(app::FormatSizeText(file.size()))));
}

QStringList MainWindow::RecentFiles() const {
  QStringList present;
  for (const QString& path : recent_) {
    // Missing files are filtered out at each call; recent_ itself keeps them until RememberRecent
    // or OpenRecent drops them.
    if (QFileInfo(path).isFile()) present << path;
  }
  return present;
}

void MainWindow::RememberRecent(const QString& path) {
  std::vector<std::string> list;
  // Missing files drop out before WithRecentFile adds the absolute path, and the result replaces
  // recent_.
  for (const QString& known : RecentFiles()) list.push_back(known.toStdString());
  list = app::WithRecentFile(std::move(list), QFileInfo(path).absoluteFilePath().toStdString());
  recent_.clear();
  for (const std::string& known : list) recent_ << QString::fromStdString(known);
  // Only the program that keeps its job keeps the list; a window made for a test
  // leaves the user's alone.
  if (keepsJob_ && !app::WriteRecentFiles(app::RecentFilesPath(), list)) {
    std::fprintf(stderr, "velmora: the recent pictures are not kept: cannot write %s\n",
                 app::RecentFilesPath().c_str());
  }
}

void MainWindow::OpenRecent(const QString& path) {
  if (!QFileInfo(path).isFile()) {
    // A recent entry that has gone is dropped in memory only; the stored list changes at the next
    // RememberRecent while the job is kept.
    recent_.removeAll(path);
    ShowStatus(QString("%1 is no longer there.").arg(QFileInfo(path).fileName()));
    return;
  }
  OpenFile(path);
}

bool MainWindow::OpenNeighbour(int step) {
  if (sourcePath_.empty() || step == 0) return false;
  const QFileInfo current(QString::fromStdString(sourcePath_));
  const QDir folder = current.absoluteDir();
  std::vector<std::string> names;
  // Only readable files that a loaded module claims count as pictures.
  for (const QString& name : folder.entryList(QDir::Files | QDir::Readable)) {
    if (host::FindModuleForFile(folder.filePath(name).toStdString()) != nullptr) {
      names.push_back(name.toStdString());
    }
  }
  // The names sort naturally, so a2 comes before a10.
  std::sort(names.begin(), names.end(), batch::NaturalLess);
  // Where the open picture sorts, even when it has gone from the folder meanwhile.
  const std::string me = current.fileName().toStdString();
  // lower_bound finds where the open name sorts, and listed tells whether it is still in the
  // folder.
  auto at = std::lower_bound(names.begin(), names.end(), me, batch::NaturalLess);
  const bool listed = at != names.end() && *at == me;
  // Example: with a1, a2 and a10 and a2 open, +1 opens a10 and -1 opens a1. If a2 has been
  // deleted, at already points at a10, so +1 opens a10 without a step and -1 still opens a1.
  if (step > 0) {
    if (listed) ++at;
    if (at == names.end()) {
      ShowStatus("This is the folder's last picture.");
      return false;
    }
  } else {
    if (at == names.begin()) {
      ShowStatus("This is the folder's first picture.");
      return false;
    }
    --at;
  }
  OpenFile(folder.filePath(QString::fromStdString(*at)));
  return true;
}

}  // namespace velmora::gui
