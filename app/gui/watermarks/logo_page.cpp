/*
 * A watermark page for a logo: values_ holds this page's copy of the settings, and the preview
 * holds a full settings record whose logo half PushToPreview refreshes from values_. Browse gets a
 * path from the test chooser or a file dialog and passes it to ChooseLogo, which asks for an entry
 * when the file is an icon file. ChooseLogo then resets the offsets and calls ReloadLogo, which
 * loads the logo in the preview and explains any failure in the note. WriteTo copies only the logo
 * half into the caller's settings.
 */
#include "app/gui/watermarks/logo_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <optional>

#include "app/gui/controls/float_slider.h"
#include "app/gui/controls/spin_control.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/icon_entry_dialog.h"
#include "app/gui/previews/logo_pos_control.h"
#include "imaging/watermark/icon_file.h"
#include "imaging/watermark/logo_watermark.h"

namespace velmora::gui::watermarks {

// Shared by every logo page for the rest of the run; it starts empty and changes only when a logo
// is accepted.
QString& LogoFolder() {
  static QString folder;
  return folder;
}

namespace {

using framework::DialogRect;

constexpr const char* kLogoFilter =
    "All Image Formats (*.bmp *.jpeg *.jpg *.psd *.gif *.tiff *.tif *.png *.pcx *.ico *.tga);;"
    "Windows Bitmaps (*.bmp);;JPEG (*.jpg *.jpeg);;Photoshop Files (*.psd);;TGA (*.tga);;"
    "Windows Icons (*.ico);;PNG (*.png);;PCX (*.pcx);;TIFF (*.tiff *.tif);;GIF (*.gif)";

// When it is empty, OnBrowse opens the file dialog instead.
std::function<QString()>& FileChooser() {
  static std::function<QString()> chooser;
  return chooser;
}

}  // namespace

// The preview must have the source and base image before ReloadLogo draws, and RefreshEnabling
// comes last, once values_ holds its final logo path.
LogoPage::LogoPage(QWidget* parent, const std::string& sourcePath,
                   const imaging::watermark::WatermarkSettings& values)
    : WatermarkPage(parent, sourcePath) {
  setObjectName("263");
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
    // Blocked so the starting index does not reach the anchor handler; an anchor outside the valid
    // range selects nothing (-1).
    QSignalBlocker block(anchor_);
    anchor_->setCurrentIndex(values_.logoAnchor >= 0 && values_.logoAnchor < imaging::watermark::kAnchorCount
                                 ? values_.logoAnchor
                                 : -1);
  }
  slider_->SetValue(static_cast<float>(values_.logoOpacity));
  WriteOffsets();
  WriteOpacity();
  emboss_->setChecked(values_.logoEmboss != 0);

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

previews::MarkPosControl* LogoPage::Preview() const { return preview_; }

void LogoPage::SetFileChooserForTesting(std::function<QString()> chooser) {
  FileChooser() = std::move(chooser);
}

void LogoPage::PushToPreview() { CopyLogoHalf(values_, preview_->Marks()); }

// The preview takes the other page's whole record, and then this page's logo half is written over
// it.
void LogoPage::TakeOtherHalf(const imaging::watermark::WatermarkSettings& other) {
  preview_->Marks() = other;
  PushToPreview();
  preview_->Redraw(true);
}

void LogoPage::WriteTo(imaging::watermark::WatermarkSettings& settings) const {
  CopyLogoHalf(values_, settings);
}

QString LogoPage::Note() const { return note_->text(); }

void LogoPage::ReloadLogo(bool redraw) {
  PushToPreview();
  QString note;
  // The note names the likely cause, checked in this order: missing file, icon file, any other
  // read failure. When the logo loads, the note is left empty.
  if (!preview_->LoadLogo()) {
    const QString path = QString::fromStdString(values_.logoPath);
    if (!QFileInfo::exists(path)) {
      note = QStringLiteral("The logo file is missing.");
    } else if (imaging::watermark::LowerExtension(values_.logoPath) == ".ico") {
      note = QStringLiteral("No usable picture in this icon file.");
    } else {
      note = QStringLiteral("The logo file cannot be read.");
    }
  }
  note_->setText(note);
  if (redraw) preview_->Redraw(true);
}

void LogoPage::OpacityChanged() {
  // Typed values beyond the slider's range would wrap the alpha; keep them on it.
  values_.logoOpacity = std::clamp(values_.logoOpacity, 0, 100);
  ReloadLogo(false);
}

void LogoPage::RefreshEnabling() {
  const bool on = !values_.logoPath.empty();
  for (QWidget* widget :
       std::initializer_list<QWidget*>{name_, anchor_, offsetX_, offsetY_, spinX_, spinY_, slider_,
                                       opacity_, emboss_, erase_}) {
    widget->setEnabled(on);
  }
  // completeBaseName drops only the last suffix, so "brand.v2.png" shows as "brand.v2".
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
  if (!path.isEmpty()) ChooseLogo(path);
}

void LogoPage::ChooseLogo(const QString& path) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string file = path.toStdString();
  if (imaging::watermark::LowerExtension(file) == ".ico") {
    const int32_t preselected = imaging::watermark::PickIconEntry(file);
    // The normal cursor comes back during the entry dialog, and cancelling it returns here with
    // values_ and the folder unchanged.
    QApplication::restoreOverrideCursor();
    const std::optional<int> chosen = RunIconEntryDialog(this, file, preselected);
    if (!chosen) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    values_.logoIconIndex = *chosen;
  }
  values_.logoPath = file;
  // Every new logo starts 10 units from its anchor; WriteOffsets then shows these values.
  values_.logoOffsetX = values_.logoOffsetY = 10;
  ReloadLogo();
  LogoFolder() = QFileInfo(path).absolutePath();
  WriteOffsets();
  RefreshEnabling();
  QApplication::restoreOverrideCursor();
}

void LogoPage::OnErase() {
  values_.logoPath.clear();
  // With the path cleared, RefreshEnabling disables every logo control and empties the name.
  ReloadLogo();
  RefreshEnabling();
}

}  // namespace velmora::gui::watermarks
