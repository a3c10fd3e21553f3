/*
 * Builds the two pages of the Watermarks dialog and the dialog that switches between them and
 * commits them. WatermarkPage holds what both pages share: the preview group, the OK, Cancel,
 * erase and Live Update controls, and the anchor, offset and opacity controls. These controls
 * write through the page's Anchor, OffsetX, OffsetY and Opacity references. Each page edits its
 * own values_ copy and pushes its half into its preview's Marks. When a tab is shown, the page is
 * given the other page's values through TakeOtherHalf. The guard_ flag stops code-driven setText
 * calls from being handled as typing. On accept, the text half and then the logo half are written
 * into the global settings.
 */
#include "app/gui/watermarks_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/gui/dialog_look.h"
#include "app/gui/icon_entry_dialog.h"
#include "app/gui/insert_date_dialog.h"
#include "app/gui/open_dialog.h"
#include "imaging/watermark/icon_file.h"
#include "imaging/watermark/logo_watermark.h"
#include "app/gui/controls/colour_panel.h"
#include "app/gui/controls/float_slider.h"
#include "app/gui/controls/spin_control.h"
#include "app/gui/controls/tab_strip.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/previews/logo_pos_control.h"
#include "app/gui/previews/text_pos_control.h"
#include "app/gui/skin/skin_control.h"

namespace velmora::gui {

// Remembered start folder for the logo file dialog. It is a function-local static, so it survives
// between dialog openings. It is empty until ChooseLogo stores the folder of a chosen file.
QString& LogoFolder() {
  static QString folder;
  return folder;
}

namespace {

using framework::DialogRect;

// The page area and the strip above it, in dialog units.
constexpr int kDialogWidth = 508, kDialogHeight = 321;
// The page sits 2 units below the strip, which ends at 4 + 14 = 18. Both span 7..501, inside the
// 508-unit dialog width.
const QRect kStripRect = DialogRect(7, 4, 494, 14);
const QRect kPageRect = DialogRect(7, 20, 494, 296);

// Qt filter list for the logo file dialog. ";;" separates the filters, and the first entry is the
// one selected when the dialog opens.
constexpr const char* kLogoFilter =
    "All Image Formats (*.bmp *.jpeg *.jpg *.psd *.gif *.tiff *.tif *.png *.pcx *.ico *.tga);;"
    "Windows Bitmaps (*.bmp);;JPEG (*.jpg *.jpeg);;Photoshop Files (*.psd);;TGA (*.tga);;"
    "Windows Icons (*.ico);;PNG (*.png);;PCX (*.pcx);;TIFF (*.tiff *.tif);;GIF (*.gif)";

// Replacement for the logo file dialog, set by SetFileChooserForTesting. While it is empty, the
// std::function tests false and OnBrowse shows the real dialog.
std::function<QString()>& FileChooser() {
  static std::function<QString()> chooser;
  return chooser;
}

// Replacement for the font dialog, set by SetFontChooserForTesting. OnFont uses it instead of
// QFontDialog whenever it holds a callable.
std::function<std::optional<text::FontSpec>(const text::FontSpec&)>& FontChooser() {
  static std::function<std::optional<text::FontSpec>(const text::FontSpec&)> chooser;
  return chooser;
}

// Also used for non-numeric text boxes such as the logo name and the watermark text. Each helper
// below stores the control id as decimal text in the object name, the same form OnDragged compares
// the preview's name against.
QLineEdit* NumberBox(QWidget* parent, int id, QRect rect) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::number(id));
  edit->setGeometry(rect);
  return edit;
}

controls::SpinControl* Spin(QWidget* parent, int id, QRect rect) {
  auto* spin = new controls::SpinControl(parent);
  spin->setObjectName(QString::number(id));
  spin->setGeometry(rect);
  return spin;
}

QLabel* Caption(QWidget* parent, const QString& text, QRect rect) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(rect);
  return label;
}

QCheckBox* Check(QWidget* parent, int id, const QString& text, QRect rect) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::number(id));
  box->setGeometry(rect);
  return box;
}

QPushButton* Button(QWidget* parent, int id, const QString& text, QRect rect) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::number(id));
  button->setGeometry(rect);
  return button;
}

// Writes `text` into `edit` without the page reacting to it as typing.
void WriteGuarded(bool& guard, QLineEdit* edit, const QString& text) {
  // setText emits textChanged synchronously. Every textChanged handler on these pages returns
  // early while the guard is set, so writing a stored value back into its box neither reparses it
  // nor triggers a redraw.
  guard = true;
  edit->setText(text);
  guard = false;
}

// Clamps in 64 bits before narrowing, so an int32 offset plus a step cannot overflow first. For
// example, INT32_MAX + 1 becomes INT32_MAX.
int32_t Clamp(int64_t value, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, low, high));
}

}  // namespace

// Reads an optional sign and then leading ASCII digits, ignoring anything after them. So "12px"
// gives 12, "+5" gives 5, and "", "-" and "abc" each give 0.
int32_t NumberBoxValue(const QString& text) {
  const QString trimmed = text.trimmed();
  int i = 0;
  bool negative = false;
  if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+'))
    negative = trimmed[i++] == '-';
  int64_t value = 0;
  for (; i < trimmed.size() && trimmed[i] >= '0' && trimmed[i] <= '9'; ++i) {
    // Capping the magnitude at 2^32 after each digit keeps the int64 from overflowing however many
    // digits are typed.
    value = std::min<int64_t>(value * 10 + (trimmed[i].unicode() - '0'), int64_t{1} << 32);
  }
  // Out-of-range results saturate: "99999999999" gives INT32_MAX and "-99999999999" gives
  // INT32_MIN.
  return Clamp(negative ? -value : value, std::numeric_limits<int32_t>::min(),
               std::numeric_limits<int32_t>::max());
}

text::FontSpec FontSpecFromQFont(const QFont& font) {
  text::FontSpec spec;
  spec.faceName = font.family().toStdString();
  // A font given in points is converted with text::HeightForPoints. Otherwise the pixel size
  // becomes a negative height of at least 1 in magnitude.
  spec.height = font.pointSizeF() > 0 ? text::HeightForPoints(font.pointSizeF())
                                      : -std::max(1, font.pixelSize());
  // Only two weights are kept: DemiBold and heavier become bold, and everything lighter becomes
  // normal.
  spec.weight = font.weight() >= QFont::DemiBold ? text::kWeightBold : text::kWeightNormal;
  spec.italic = font.italic();
  spec.underline = font.underline();
  spec.strikeOut = font.strikeOut();
  return spec;
}

QFont QFontFromFontSpec(const text::FontSpec& spec) {
  QFont font(QString::fromStdString(spec.faceName));
  // A negative height is converted to points as -height × 72 / kScreenDpi. A positive height is
  // used as a pixel size. Zero leaves QFont's default size.
  if (spec.height < 0) {
    font.setPointSizeF(static_cast<qreal>(-spec.height) * 72.0 / text::kScreenDpi);
  } else if (spec.height > 0) {
    font.setPixelSize(spec.height);
  }
  // Weights from 600 up map to Bold, matching the two-weight reduction above.
  font.setWeight(spec.weight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(spec.italic);
  font.setUnderline(spec.underline);
  font.setStrikeOut(spec.strikeOut);
  return font;
}

// ---- What both pages share ----

WatermarkPage::WatermarkPage(QWidget* parent, const std::string& sourcePath)
    : QWidget(parent), sourcePath_(sourcePath) {
  // The page does not paint its own background, so the dialog's background shows through.
  setAutoFillBackground(false);
}

// Lays out the parts every page has. The preview was created before its group box, so raise()
// lifts it above the frame that would otherwise cover it.
void WatermarkPage::BuildPreviewAndButtons(previews::MarkPosControl* preview, const QString& eraseText) {
  auto* group = new QGroupBox(QStringLiteral("Preview"), this);
  group->setGeometry(DialogRect(0, 0, 300, 274));
  preview->setParent(this);
  preview->setGeometry(DialogRect(6, 10, 288, 258));
  preview->raise();
  erase_ = Button(this, kIdErase, eraseText, DialogRect(0, 279, 84, 14));
  // Without this, pressing Enter while the erase button has focus could erase the mark instead of
  // pressing the default OK.
  erase_->setAutoDefault(false);
  liveUpdate_ =
      Check(this, kIdLiveUpdate, QStringLiteral("Live Update"), DialogRect(306, 281, 60, 10));
  // OK and Cancel only emit the page's Accepted and Rejected signals. The dialog connects those
  // signals to accept and reject.
  ok_ = Button(this, 1, QStringLiteral("OK"), DialogRect(384, 279, 52, 14));
  auto* cancel = Button(this, 2, QStringLiteral("Cancel"), DialogRect(440, 279, 52, 14));
  connect(ok_, &QPushButton::clicked, this, &WatermarkPage::Accepted);
  connect(cancel, &QPushButton::clicked, this, &WatermarkPage::Rejected);
  // Live Update is written straight into the global settings, not the working copy. It therefore
  // takes effect at once and stays even if the dialog is cancelled.
  connect(liveUpdate_, &QCheckBox::clicked, this,
          [this](bool on) { watermark::GetWatermarkSettings()->liveUpdate = on ? 1 : 0; });
  // Dragging the mark in the preview copies the new offsets back into the boxes through OnDragged.
  connect(preview, &previews::MarkPosControl::Dragged, this, [this] { OnDragged(); });
  SyncLiveUpdate();
}

// Lays out the Position group; all rows are placed relative to `top`, in dialog units. The anchor
// list gets one entry per anchor code 0..kAnchorCount-1, so a combo index equals its anchor code.
void WatermarkPage::BuildPositionControls(int top) {
  auto* group = new QGroupBox(QStringLiteral("Position"), this);
  group->setGeometry(DialogRect(306, top, 186, 46));
  Caption(this, QStringLiteral("Anchor:"), DialogRect(312, top + 12, 40, 9));
  anchor_ = new QComboBox(this);
  anchor_->setObjectName(QString::number(kIdAnchor));
  anchor_->setGeometry(DialogRect(356, top + 10, 90, 13));
  for (int32_t code = 0; code < watermark::kAnchorCount; ++code) {
    anchor_->addItem(
        QString::fromUtf8(watermark::AnchorLabel(code).data(),
                          static_cast<qsizetype>(watermark::AnchorLabel(code).size())));
  }
  Caption(this, QStringLiteral("X - Offset:"), DialogRect(312, top + 29, 41, 9));
  offsetX_ = NumberBox(this, kIdOffsetX, DialogRect(353, top + 27, 27, 12));
  spinX_ = Spin(this, kIdSpinX, DialogRect(381, top + 27, 9, 12));
  Caption(this, QStringLiteral("Y - Offset:"), DialogRect(399, top + 29, 41, 9));
  offsetY_ = NumberBox(this, kIdOffsetY, DialogRect(440, top + 27, 27, 12));
  spinY_ = Spin(this, kIdSpinY, DialogRect(469, top + 27, 9, 12));

  connect(anchor_, &QComboBox::currentIndexChanged, this, [this](int i) { OnAnchor(i); });
  connect(offsetX_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (guard_) return;
    // Typed offsets are only limited to the int32 range; they are not clamped to the picture.
    OffsetX() = NumberBoxValue(t);
    Redraw();
  });
  connect(offsetY_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (guard_) return;
    OffsetY() = NumberBoxValue(t);
    Redraw();
  });
  // Both spin controls share OnSpin, with the flag choosing which offset changes.
  connect(spinX_, &controls::SpinControl::Notify, this, [this](int c, int s) { OnSpin(true, c, s); });
  connect(spinY_, &controls::SpinControl::Notify, this, [this](int c, int s) { OnSpin(false, c, s); });
}

// Lays out the opacity group. The slider covers 0..100, and the number box beside it mirrors the
// value.
void WatermarkPage::BuildOpacityControls(int top, const QString& title) {
  auto* group = new QGroupBox(title, this);
  group->setGeometry(DialogRect(306, top, 186, 28));
  slider_ = new controls::FloatSlider(this);
  slider_->setObjectName(QString::number(kIdOpacitySlider));
  slider_->setGeometry(DialogRect(312, top + 10, 130, 14));
  slider_->SetRange(0.0f, 100.0f);
  opacity_ = NumberBox(this, kIdOpacity, DialogRect(448, top + 11, 30, 12));
  connect(slider_, &controls::FloatSlider::Notify, this, [this](int code) {
    // The slider's float value is truncated, so 42.7 is stored as 42. The value is then echoed
    // into the box under the guard.
    Opacity() = static_cast<int32_t>(slider_->Value());
    WriteOpacity();
    OpacityChanged();
    // The notify code is passed on so that, with Live Update off, a drag only repaints on release.
    LiveRedraw(code);
  });
  connect(opacity_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (guard_) return;
    Opacity() = NumberBoxValue(t);
    OpacityChanged();
    Redraw();
  });
}

void WatermarkPage::SyncLiveUpdate() {
  // The null check covers calls made before BuildPreviewAndButtons has created the checkbox.
  if (liveUpdate_ != nullptr)
    liveUpdate_->setChecked(watermark::GetWatermarkSettings()->liveUpdate != 0);
}

// Each page has its own OK button, so the dialog moves the default (the Enter key target) to the
// shown page's OK on every tab switch.
void WatermarkPage::MakeOkDefault() { ok_->setDefault(true); }

void WatermarkPage::WriteOffsets() {
  WriteGuarded(guard_, offsetX_, QString::number(OffsetX()));
  WriteGuarded(guard_, offsetY_, QString::number(OffsetY()));
}

void WatermarkPage::WriteOpacity() { WriteGuarded(guard_, opacity_, QString::number(Opacity())); }

// Pushes the working values into the preview and then forces a repaint.
void WatermarkPage::Redraw() {
  PushToPreview();
  Preview()->Redraw(true);
}

// The preview's values are always updated, but a repaint happens only with Live Update on or on
// the release code. For example, holding a spin arrow with Live Update off changes the box on
// every step and repaints once, when the arrow is released.
void WatermarkPage::LiveRedraw(int code) {
  PushToPreview();
  if (watermark::GetWatermarkSettings()->liveUpdate != 0 || code == controls::SpinControl::kReleaseCode) {
    Preview()->Redraw(true);
  }
}

void WatermarkPage::OnAnchor(int index) {
  // An index of -1, meaning the combo was cleared, changes nothing.
  if (index < 0) return;
  Anchor() = index;
  // Picking an anchor resets both offsets to 10 from that anchor and scrolls the preview to it.
  OffsetX() = OffsetY() = 10;
  WriteOffsets();
  Redraw();
  Preview()->ScrollToAnchor();
}

void WatermarkPage::OnSpin(bool horizontal, int code, int step) {
  // Spin notifications other than a step or a release are ignored.
  if (code != controls::SpinControl::kStepCode && code != controls::SpinControl::kReleaseCode) return;
  int32_t& offset = horizontal ? OffsetX() : OffsetY();
  offset = Clamp(int64_t{offset} + step, std::numeric_limits<int32_t>::min(),
                 std::numeric_limits<int32_t>::max());
  WriteOffsets();
  LiveRedraw(code);
}

// After a drag, the preview already shows the mark in its new place, so only the stored offsets
// and the boxes are updated here, with no redraw.
void WatermarkPage::OnDragged() {
  const watermark::WatermarkSettings& marks = Preview()->Marks();
  // Whether to read the logo or the text offsets is decided by the preview's object name matching
  // kIdLogoPreview.
  const bool logo = Preview()->objectName() == QString::number(kIdLogoPreview);
  OffsetX() = logo ? marks.logoOffsetX : marks.textOffsetX;
  OffsetY() = logo ? marks.logoOffsetY : marks.textOffsetY;
  WriteOffsets();
}

// ---- Logo page ----

LogoPage::LogoPage(QWidget* parent, const std::string& sourcePath,
                   const watermark::WatermarkSettings& values)
    : WatermarkPage(parent, sourcePath) {
  setObjectName("263");
  // The preview starts with the full settings, so the text mark shows beside the logo until a
  // TakeOtherHalf call replaces it.
  values_ = values;
  preview_ = new previews::LogoPosControl(this);
  preview_->Marks() = values_;
  BuildPreviewAndButtons(preview_, QStringLiteral("Erase Logo Image"));

  auto* group = new QGroupBox(QStringLiteral("Logo Image"), this);
  group->setGeometry(DialogRect(306, 0, 186, 56));
  name_ = NumberBox(this, kIdLogoName, DialogRect(312, 11, 120, 13));
  name_->setReadOnly(true);
  browse_ = Button(this, kIdBrowse, QStringLiteral("Browse"), DialogRect(436, 11, 50, 13));
  note_ = Caption(this, QString(), DialogRect(312, 26, 174, 10));
  note_->setObjectName(QString::number(kIdLogoNote));
  emboss_ = Check(this, kIdEmboss, QStringLiteral("Emboss"), DialogRect(312, 40, 60, 10));
  BuildPositionControls(60);
  BuildOpacityControls(110, QStringLiteral("Opacity"));

  {
    // Blocking signals keeps OnAnchor from running here, which would otherwise reset the stored
    // offsets to 10. An anchor outside 0..kAnchorCount-1 leaves the combo with no selection.
    QSignalBlocker block(anchor_);
    anchor_->setCurrentIndex(values_.logoAnchor >= 0 && values_.logoAnchor < watermark::kAnchorCount
                                 ? values_.logoAnchor
                                 : -1);
  }
  slider_->SetValue(static_cast<float>(values_.logoOpacity));
  WriteOffsets();
  WriteOpacity();
  emboss_->setChecked(values_.logoEmboss != 0);

  // The order matters: the values go into the preview before the base picture is built and the
  // logo is loaded from them.
  PushToPreview();
  preview_->SetSourcePath(sourcePath_);
  preview_->BuildBaseImage();
  ReloadLogo();
  preview_->ScrollToAnchor();
  RefreshEnabling();

  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(erase_, &QPushButton::clicked, this, [this] { OnErase(); });
  connect(emboss_, &QCheckBox::clicked, this, [this](bool on) {
    values_.logoEmboss = on ? 1 : 0;
    ReloadLogo();
  });
}

// Hands the base-class helpers the logo preview under its common type.
previews::MarkPosControl* LogoPage::Preview() const { return preview_; }

// Replaces the chooser OnBrowse uses for every logo page. An empty function restores the real file
// dialog.
void LogoPage::SetFileChooserForTesting(std::function<QString()> chooser) {
  FileChooser() = std::move(chooser);
}

// Copies only the logo fields, leaving whatever text half the preview already holds.
void LogoPage::PushToPreview() {
  watermark::WatermarkSettings& marks = preview_->Marks();
  marks.logoPath = values_.logoPath;
  marks.logoAnchor = values_.logoAnchor;
  marks.logoOpacity = values_.logoOpacity;
  marks.logoOffsetX = values_.logoOffsetX;
  marks.logoOffsetY = values_.logoOffsetY;
  marks.logoEmboss = values_.logoEmboss;
  marks.logoIconIndex = values_.logoIconIndex;
}

// Takes the other page's whole settings first and then lays this page's logo fields over them. The
// preview then shows the text page's latest text half with this page's logo.
void LogoPage::TakeOtherHalf(const watermark::WatermarkSettings& other) {
  preview_->Marks() = other;
  PushToPreview();
  preview_->Redraw(true);
}

// Writes only the logo fields. TextPage::WriteTo writes only text fields, so the two halves of the
// settings do not overlap.
void LogoPage::WriteTo(watermark::WatermarkSettings& settings) const {
  settings.logoPath = values_.logoPath;
  settings.logoAnchor = values_.logoAnchor;
  settings.logoOpacity = values_.logoOpacity;
  settings.logoOffsetX = values_.logoOffsetX;
  settings.logoOffsetY = values_.logoOffsetY;
  settings.logoEmboss = values_.logoEmboss;
  settings.logoIconIndex = values_.logoIconIndex;
}

QString LogoPage::Note() const { return note_->text(); }

void LogoPage::ReloadLogo(bool redraw) {
  PushToPreview();
  QString note;
  // The note stays empty when the logo loads. On failure it names the likeliest cause, checked in
  // this order: file missing, then an .ico file with no usable picture, then any other unreadable
  // file.
  if (!preview_->LoadLogo()) {
    const QString path = QString::fromStdString(values_.logoPath);
    if (!QFileInfo::exists(path)) {
      note = QStringLiteral("The logo file is missing.");
    } else if (watermark::LowerExtension(values_.logoPath) == ".ico") {
      note = QStringLiteral("No usable picture in this icon file.");
    } else {
      note = QStringLiteral("The logo file cannot be read.");
    }
  }
  note_->setText(note);
  // Callers that repaint afterwards, such as OpacityChanged, pass false to avoid a second repaint.
  if (redraw) preview_->Redraw(true);
}

void LogoPage::OpacityChanged() {
  // Typed values beyond the slider's range would wrap the alpha; keep them on it.
  values_.logoOpacity = std::clamp(values_.logoOpacity, 0, 100);
  // The logo is reloaded so the new opacity reaches the preview. The slider and box handlers
  // repaint after this call.
  ReloadLogo(false);
}

void LogoPage::RefreshEnabling() {
  // Every logo control except Browse is disabled while no logo path is set.
  const bool on = !values_.logoPath.empty();
  for (QWidget* widget :
       std::initializer_list<QWidget*>{name_, anchor_, offsetX_, offsetY_, spinX_, spinY_, slider_,
                                       opacity_, emboss_, erase_}) {
    widget->setEnabled(on);
  }
  // Only the name is shown, without folder or last extension: "C:/a/brand.logo.png" shows
  // "brand.logo".
  name_->setText(on ? QFileInfo(QString::fromStdString(values_.logoPath)).completeBaseName()
                    : QString());
}

void LogoPage::OnBrowse() {
  QString path;
  if (FileChooser()) {
    path = FileChooser()();
  } else {
    path = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), LogoFolder(),
                                        QString::fromUtf8(kLogoFilter), nullptr,
                                        QFileDialog::DontUseNativeDialog);
  }
  // A cancelled dialog returns an empty path, which leaves the logo unchanged.
  if (!path.isEmpty()) ChooseLogo(path);
}

void LogoPage::ChooseLogo(const QString& path) {
  // setOverrideCursor and restoreOverrideCursor form a stack. Every path through this method pops
  // exactly what it pushed.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string file = path.toStdString();
  if (watermark::LowerExtension(file) == ".ico") {
    // The wait cursor is removed before the modal icon entry dialog, so the user gets a normal
    // cursor there. If that dialog is cancelled, nothing is changed.
    const int32_t preselected = watermark::PickIconEntry(file);
    QApplication::restoreOverrideCursor();
    const std::optional<int> chosen = RunIconEntryDialog(this, file, preselected);
    if (!chosen) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    values_.logoIconIndex = *chosen;
  }
  values_.logoPath = file;
  // A new file keeps the anchor, opacity and emboss settings but restarts at offset 10, 10.
  values_.logoOffsetX = values_.logoOffsetY = 10;
  ReloadLogo();
  // The folder is remembered for the next Browse, in this or a later dialog.
  LogoFolder() = QFileInfo(path).absolutePath();
  WriteOffsets();
  RefreshEnabling();
  QApplication::restoreOverrideCursor();
}

void LogoPage::OnErase() {
  // Only the path is cleared. Anchor, opacity, offsets and emboss are kept for the next file.
  values_.logoPath.clear();
  ReloadLogo();
  RefreshEnabling();
}

// ---- Text page ----

TextPage::TextPage(QWidget* parent, const std::string& sourcePath,
                   const watermark::WatermarkSettings& values)
    : WatermarkPage(parent, sourcePath) {
  setObjectName("265");
  values_ = values;
  preview_ = new previews::TextPosControl(this);
  // As on the logo page, the preview starts with the full settings so both marks appear.
  preview_->Marks() = values_;
  BuildPreviewAndButtons(preview_, QStringLiteral("Erase Text"));

  auto* settings = new QGroupBox(QStringLiteral("Text Settings"), this);
  settings->setGeometry(DialogRect(306, 0, 186, 50));
  // A NumberBox is used here only as a plain line edit for the free watermark text.
  text_ = NumberBox(this, kIdText, DialogRect(312, 10, 174, 13));
  auto* font = Button(this, kIdFont, QStringLiteral("Font..."), DialogRect(312, 27, 30, 13));
  auto* copyright =
      Button(this, kIdCopyright, QString::fromUtf8("\u00A9"), DialogRect(344, 27, 14, 13));
  auto* registered =
      Button(this, kIdRegistered, QString::fromUtf8("\u00AE"), DialogRect(360, 27, 14, 13));
  auto* insertDate =
      Button(this, kIdInsertDate, QStringLiteral("Insert Date"), DialogRect(376, 27, 48, 13));
  textColour_ = new controls::ColourPanel(this);
  textColour_->setObjectName(QString::number(kIdTextColourPanel));
  textColour_->setGeometry(DialogRect(426, 24, 39, 16));
  auto* colourButton =
      Button(this, kIdTextColour, QStringLiteral("..."), DialogRect(468, 27, 16, 13));
  Caption(this, QStringLiteral("Text color:"), DialogRect(426, 40, 50, 8));

  BuildPositionControls(52);
  BuildOpacityControls(100, QStringLiteral("Text Opacity"));

  auto* background = new QGroupBox(QStringLiteral("Background"), this);
  background->setGeometry(DialogRect(306, 130, 186, 74));
  background_ = Check(this, kIdBackground, QStringLiteral("Enable Text Background"),
                      DialogRect(312, 140, 120, 10));
  backgroundColour_ = new controls::ColourPanel(this);
  backgroundColour_->setObjectName(QString::number(kIdBackgroundColourPanel));
  backgroundColour_->setGeometry(DialogRect(312, 152, 39, 16));
  backgroundButton_ = Button(this, kIdBackgroundColour, QStringLiteral("Set Background Color..."),
                             DialogRect(356, 154, 96, 13));
  Caption(this, QStringLiteral("Background Opacity:"), DialogRect(312, 174, 78, 9));
  backgroundOpacity_ = NumberBox(this, kIdBackgroundOpacity, DialogRect(392, 172, 28, 12));
  backgroundOpacitySpin_ = Spin(this, kIdBackgroundOpacitySpin, DialogRect(421, 172, 9, 12));
  roundCorners_ =
      Check(this, kIdRoundCorners, QStringLiteral("Round Corners"), DialogRect(312, 189, 70, 10));
  fitWidth_ =
      Check(this, kIdFitWidth, QStringLiteral("Fit by image width"), DialogRect(380, 189, 90, 10));

  auto* marginsGroup = new QGroupBox(QStringLiteral("Margins"), this);
  marginsGroup->setGeometry(DialogRect(306, 206, 186, 44));
  // One row per margin: its caption, a pointer to its field in values_, its upper limit (100 for
  // left and right, 30 for top and bottom), its control ids and its position.
  const struct {
    const char* caption;
    int32_t* value;
    int32_t limit;
    int edit, spin, x, y;
  } layout[4] = {
      {"Left:", &values_.marginLeft, 100, kIdMarginLeft, kIdMarginLeftSpin, 312, 217},
      {"Right:", &values_.marginRight, 100, kIdMarginRight, kIdMarginRightSpin, 400, 217},
      {"Top:", &values_.marginTop, 30, kIdMarginTop, kIdMarginTopSpin, 312, 233},
      {"Bottom:", &values_.marginBottom, 30, kIdMarginBottom, kIdMarginBottomSpin, 400, 233},
  };
  for (int i = 0; i < 4; ++i) {
    Caption(this, QString::fromUtf8(layout[i].caption),
            DialogRect(layout[i].x, layout[i].y + 2, 30, 9));
    QLineEdit* edit =
        NumberBox(this, layout[i].edit, DialogRect(layout[i].x + 31, layout[i].y, 28, 12));
    // margins_ keeps pointers into this page's own values_, so the handlers edit the working copy
    // directly.
    margins_[i] = {layout[i].value, layout[i].limit, edit};
    marginSpins_[i] = Spin(this, layout[i].spin, DialogRect(layout[i].x + 60, layout[i].y, 9, 12));
  }

  // The page's own values into its boxes, quietly.
  {
    QSignalBlocker block(anchor_);
    anchor_->setCurrentIndex(values_.textAnchor >= 0 && values_.textAnchor < watermark::kAnchorCount
                                 ? values_.textAnchor
                                 : -1);
  }
  slider_->SetValue(static_cast<float>(values_.textOpacity));
  WriteOffsets();
  WriteOpacity();
  WriteText();
  textColour_->SetColour(values_.textColor);
  WriteBackground();

  PushToPreview();
  preview_->SetSourcePath(sourcePath_);
  preview_->BuildBaseImage();
  // The text page's preview also draws the logo, so the logo is loaded here from the settings
  // copy.
  preview_->LoadLogo();
  preview_->Redraw(false);
  preview_->ScrollToAnchor();
  RefreshEnabling();

  connect(text_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (guard_) return;
    values_.watermarkText = t.toStdString();
    Redraw();
    // Enabling depends on whether the text is empty, so it is refreshed on each edit.
    RefreshEnabling();
  });
  connect(copyright, &QPushButton::clicked, this, [this] { OnAppend("\u00A9"); });
  connect(registered, &QPushButton::clicked, this, [this] { OnAppend("\u00AE"); });
  connect(insertDate, &QPushButton::clicked, this, [this] { OnInsertDate(); });
  connect(font, &QPushButton::clicked, this, [this] { OnFont(); });
  connect(colourButton, &QPushButton::clicked, this, [this] { OnColour(false); });
  connect(textColour_, &controls::ColourPanel::Clicked, this, [this] { OnColour(false); });
  connect(backgroundButton_, &QPushButton::clicked, this, [this] { OnColour(true); });
  connect(backgroundColour_, &controls::ColourPanel::Clicked, this, [this] { OnColour(true); });
  connect(erase_, &QPushButton::clicked, this, [this] {
    values_.watermarkText.clear();
    WriteText();
    RefreshEnabling();
    Redraw();
  });
  for (int i = 0; i < 4; ++i) {
    // Each lambda captures the row index and looks up margins_[i] when it runs.
    connect(margins_[i].edit, &QLineEdit::textChanged, this,
            [this, i] { OnMarginEdit(margins_[i]); });
    connect(marginSpins_[i], &controls::SpinControl::Notify, this,
            [this, i](int code, int step) { OnMarginSpin(margins_[i], code, step); });
  }
  connect(backgroundOpacity_, &QLineEdit::textChanged, this, [this] { OnBackgroundOpacityEdit(); });
  connect(backgroundOpacitySpin_, &controls::SpinControl::Notify, this,
          [this](int code, int step) { OnBackgroundOpacitySpin(code, step); });
  connect(background_, &QCheckBox::clicked, this, [this](bool on) {
    values_.backgroundEnabled = on ? 1 : 0;
    RefreshEnabling();
    Redraw();
  });
  connect(roundCorners_, &QCheckBox::clicked, this, [this](bool on) {
    values_.roundCorners = on ? 1 : 0;
    Redraw();
  });
  connect(fitWidth_, &QCheckBox::clicked, this, [this](bool on) {
    values_.fitToWidth = on ? 1 : 0;
    Redraw();
  });
}

previews::MarkPosControl* TextPage::Preview() const { return preview_; }

void TextPage::SetFontChooserForTesting(
    std::function<std::optional<text::FontSpec>(const text::FontSpec&)> chooser) {
  FontChooser() = std::move(chooser);
}

// Copies the whole working copy into the preview but keeps the preview's logo fields. The logo
// half in values_ is only the one from construction and never changes.
void TextPage::PushToPreview() {
  watermark::WatermarkSettings& marks = preview_->Marks();
  watermark::WatermarkSettings text = values_;
  // Everything but the logo half, which comes from the logo page.
  text.logoPath = marks.logoPath;
  text.logoAnchor = marks.logoAnchor;
  text.logoOpacity = marks.logoOpacity;
  text.logoOffsetX = marks.logoOffsetX;
  text.logoOffsetY = marks.logoOffsetY;
  text.logoEmboss = marks.logoEmboss;
  text.logoIconIndex = marks.logoIconIndex;
  marks = text;
}

// Installs the logo page's current half and reloads the logo image, since the path may have
// changed. PushToPreview then keeps that half while refreshing the text fields.
void TextPage::TakeOtherHalf(const watermark::WatermarkSettings& other) {
  watermark::WatermarkSettings& marks = preview_->Marks();
  marks.logoPath = other.logoPath;
  marks.logoAnchor = other.logoAnchor;
  marks.logoOpacity = other.logoOpacity;
  marks.logoOffsetX = other.logoOffsetX;
  marks.logoOffsetY = other.logoOffsetY;
  marks.logoEmboss = other.logoEmboss;
  marks.logoIconIndex = other.logoIconIndex;
  preview_->LoadLogo();
  PushToPreview();
  preview_->Redraw(true);
}

// Live Update is not written here, because its checkbox writes straight into the settings.
void TextPage::WriteTo(watermark::WatermarkSettings& settings) const {
  settings.watermarkText = values_.watermarkText;
  settings.textFont = values_.textFont;
  settings.textColor = values_.textColor;
  settings.textOpacity = values_.textOpacity;
  settings.textAnchor = values_.textAnchor;
  settings.textOffsetX = values_.textOffsetX;
  settings.textOffsetY = values_.textOffsetY;
  settings.backgroundEnabled = values_.backgroundEnabled;
  settings.backgroundColor = values_.backgroundColor;
  settings.marginLeft = values_.marginLeft;
  settings.marginRight = values_.marginRight;
  settings.marginTop = values_.marginTop;
  settings.marginBottom = values_.marginBottom;
  settings.roundCorners = values_.roundCorners;
  settings.backgroundOpacity = values_.backgroundOpacity;
  settings.dateSource = values_.dateSource;
  settings.fitToWidth = values_.fitToWidth;
}

void TextPage::WriteText() {
  WriteGuarded(guard_, text_, QString::fromStdString(values_.watermarkText));
}

// Background opacity is stored as 0..1 and shown as a truncated percent, so 0.5 shows as 50.
void TextPage::WriteBackground() {
  background_->setChecked(values_.backgroundEnabled != 0);
  backgroundColour_->SetColour(values_.backgroundColor);
  roundCorners_->setChecked(values_.roundCorners != 0);
  fitWidth_->setChecked(values_.fitToWidth != 0);
  WriteGuarded(guard_, backgroundOpacity_,
               QString::number(static_cast<int32_t>(values_.backgroundOpacity * 100.0f)));
  for (Margin& margin : margins_) WriteGuarded(guard_, margin.edit, QString::number(*margin.value));
}

// The offset, opacity and erase controls need non-empty text. The anchor, text box, font and
// colour controls and the background checkbox stay enabled. All background controls, margins
// included, follow the background checkbox alone.
void TextPage::RefreshEnabling() {
  const bool text = !values_.watermarkText.empty();
  for (QWidget* widget : std::initializer_list<QWidget*>{offsetX_, offsetY_, spinX_, spinY_,
                                                         slider_, opacity_, erase_}) {
    widget->setEnabled(text);
  }
  const bool box = values_.backgroundEnabled != 0;
  for (QWidget* widget :
       std::initializer_list<QWidget*>{backgroundColour_, backgroundButton_, backgroundOpacity_,
                                       backgroundOpacitySpin_, roundCorners_, fitWidth_}) {
    widget->setEnabled(box);
  }
  for (int i = 0; i < 4; ++i) {
    margins_[i].edit->setEnabled(box);
    marginSpins_[i]->setEnabled(box);
  }
}

void TextPage::OnAppend(const char* sign) {
  // The sign is appended as UTF-8 bytes. WriteText decodes the std::string as UTF-8 when it fills
  // the box.
  values_.watermarkText += sign;
  WriteText();
  RefreshEnabling();
  Redraw();
}

void TextPage::OnInsertDate() {
  InsertedDate inserted;
  // A cancelled date dialog returns false and leaves the text and date source unchanged.
  if (!RunInsertDateDialog(this, sourcePath_, values_.dateSource, &inserted)) return;
  values_.dateSource = inserted.dateSource;
  // The previews read the date source from the settings, so it is kept at once.
  watermark::GetWatermarkSettings()->dateSource = inserted.dateSource;
  // A space always precedes the inserted template, even when the text was empty.
  values_.watermarkText += " " + inserted.templateText;
  WriteText();
  RefreshEnabling();
  Redraw();
}

void TextPage::OnFont() {
  std::optional<text::FontSpec> chosen;
  if (FontChooser()) {
    // The chooser or the font dialog starts from the current font. An empty result, such as a
    // cancel, keeps that font.
    chosen = FontChooser()(values_.textFont);
  } else {
    bool ok = false;
    const QFont font =
        QFontDialog::getFont(&ok, QFontFromFontSpec(values_.textFont), this, QStringLiteral("Font"),
                             QFontDialog::DontUseNativeDialog);
    if (ok) chosen = FontSpecFromQFont(font);
  }
  if (!chosen) return;
  values_.textFont = *chosen;
  Redraw();
}

void TextPage::OnColour(bool background) {
  // The reference selects which colour is edited, so a single path handles both the text and the
  // background colour.
  uint32_t& colour = background ? values_.backgroundColor : values_.textColor;
  const std::optional<uint32_t> chosen = controls::ChooseColour(this, colour);
  if (!chosen) return;
  colour = *chosen;
  (background ? backgroundColour_ : textColour_)->SetColour(colour);
  Redraw();
}

void TextPage::OnMarginEdit(Margin& margin) {
  if (guard_) return;
  *margin.value = Clamp(NumberBoxValue(margin.edit->text()), 0, margin.limit);
  Redraw();
}

void TextPage::OnMarginSpin(Margin& margin, int code, int step) {
  if (code != controls::SpinControl::kStepCode && code != controls::SpinControl::kReleaseCode) return;
  *margin.value = Clamp(int64_t{*margin.value} + step, 0, margin.limit);
  WriteGuarded(guard_, margin.edit, QString::number(*margin.value));
  LiveRedraw(code);
}

void TextPage::OnBackgroundOpacityEdit() {
  if (guard_) return;
  // The typed percent is scaled to a fraction and clamped: "150" stores 1.0, and "-5" stores 0.
  const float value = static_cast<float>(NumberBoxValue(backgroundOpacity_->text())) * 0.01f;
  values_.backgroundOpacity = std::clamp(value, 0.0f, 1.0f);
  Redraw();
}

void TextPage::OnBackgroundOpacitySpin(int code, int step) {
  if (code != controls::SpinControl::kStepCode && code != controls::SpinControl::kReleaseCode) return;
  // The stored fraction is turned into a truncated percent, the step is added, and the result is
  // clamped to 0..100. For example, 0.25 stepped by +1 gives 26, stored as 0.26.
  const int32_t percent =
      Clamp(int64_t{step} + static_cast<int32_t>(values_.backgroundOpacity * 100.0f), 0, 100);
  values_.backgroundOpacity = static_cast<float>(percent) * 0.01f;
  WriteGuarded(guard_, backgroundOpacity_, QString::number(percent));
  LiveRedraw(code);
}

// ---- The dialog ----

WatermarksDialog::WatermarksDialog(QWidget* parent, const std::string& sourcePath)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Watermarks"));
  setObjectName("262");
  setModal(true);
  ApplyDialogLook(this);
  // The fixed pixel size is converted from the dialog-unit width and height, so the page layout in
  // dialog units fits the window.
  setFixedSize(framework::DialogUnitsToPixelsX(kDialogWidth), framework::DialogUnitsToPixelsY(kDialogHeight));

  tabs_ = new controls::TabStrip({QStringLiteral("Text String"), QStringLiteral("Logo Image")}, this);
  tabs_->setObjectName(QString::number(kIdTabStrip));
  tabs_->setGeometry(kStripRect);

  const watermark::WatermarkSettings& settings = *watermark::GetWatermarkSettings();
  // Both pages start from the same global settings, each keeping its own working copy.
  logo_ = new LogoPage(this, sourcePath, settings);
  logo_->setGeometry(kPageRect);
  logo_->hide();
  watermark::WatermarkSettings textValues = settings;
  text_ = new TextPage(this, sourcePath, textValues);
  text_->setGeometry(kPageRect);
  // Gives the text preview the logo page's half, which includes the logo loaded by the logo page,
  // before the text page is shown first.
  text_->TakeOtherHalf(logo_->Values());
  text_->show();
  text_->MakeOkDefault();

  for (WatermarkPage* page : std::initializer_list<WatermarkPage*>{logo_, text_}) {
    // Either page's OK or Cancel closes the dialog, and OK always goes through accept.
    connect(page, &WatermarkPage::Accepted, this, &WatermarksDialog::accept);
    connect(page, &WatermarkPage::Rejected, this, &WatermarksDialog::reject);
  }
  connect(tabs_, &controls::TabStrip::Selected, this, [this](int index) { ShowPage(index); });
  skin::SkinControl::SkinDialog(this);
}

// Any index other than kLogoTab shows the text page.
void WatermarksDialog::ShowPage(int index) {
  tabs_->SetCurrent(index);
  WatermarkPage* shown = index == kLogoTab ? static_cast<WatermarkPage*>(logo_) : text_;
  WatermarkPage* other = index == kLogoTab ? static_cast<WatermarkPage*>(text_) : logo_;
  // Live Update is shared through the settings, and the other page may have changed it, so the
  // checkbox is re-synced before showing.
  shown->SyncLiveUpdate();
  shown->MakeOkDefault();
  // The shown page takes the other page's working values, so its preview shows edits made on
  // either tab and not yet confirmed.
  shown->TakeOtherHalf(other->Values());
  other->hide();
  shown->show();
}

// Both halves are committed on OK from either page. Cancel writes nothing here; only Live Update
// and the date source reach the settings earlier.
void WatermarksDialog::accept() {
  watermark::WatermarkSettings* settings = watermark::GetWatermarkSettings();
  text_->WriteTo(*settings);
  logo_->WriteTo(*settings);
  QDialog::accept();
}

bool RunWatermarksDialog(QWidget* parent, const std::string& sourcePath) {
  // The dialog lives on the stack for the length of the modal exec call.
  WatermarksDialog dialog(parent, sourcePath);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace velmora::gui
