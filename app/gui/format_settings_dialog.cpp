/*
 * Builds the common frame of the format settings dialogs: a fixed size converted from dialog
 * units, a default OK and a Cancel button wired to accept and reject, and a hidden format preview
 * that subclasses feed through StartPreview and RefreshPreview.
 */
#include "app/gui/format_settings_dialog.h"

#include <QPushButton>

#include "app/gui/dialog_look.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/previews/format_preview.h"
#include "app/gui/skin/skin_control.h"

namespace velmora::gui {
namespace {

constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kMargin = 7;

}  // namespace

FormatSettingsDialog::FormatSettingsDialog(QWidget* parent, const QString& caption, int width,
                                           int height, int32_t format,
                                           const std::string& sourcePath)
    : QDialog(parent), sourcePath_(sourcePath) {
  setWindowTitle(caption);
  setModal(true);
  ApplyDialogLook(this);
  setFixedSize(framework::DialogUnitsToPixelsX(width), framework::DialogUnitsToPixelsY(height));

  // Both buttons share one column 7 units in from the right edge. For a width of 200 units that is
  // x = 143 units, or 214 pixels. Cancel sits 4 units below OK, at y = 25 units.
  const int buttonX = width - kMargin - kButtonWidth;
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName("1");
  ok_->setGeometry(framework::DialogRect(buttonX, kMargin, kButtonWidth, kButtonHeight));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName("2");
  cancel_->setGeometry(
      framework::DialogRect(buttonX, kMargin + kButtonHeight + 4, kButtonWidth, kButtonHeight));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // Too small to show a picture: only what it hands to the writers matters.
  preview_ = new previews::FormatPreview(this);
  preview_->setObjectName("format preview");
  // A 6 by 6 unit square at the left margin, whose bottom edge is 7 units above the dialog's
  // bottom.
  preview_->setGeometry(framework::DialogRect(kMargin, height - kMargin - 6, 6, 6));
  preview_->hide();
  preview_->SetFormat(format);

  skin::SkinControl::SkinDialog(this);
}

void FormatSettingsDialog::StartPreview() {
  preview_->SetSource(sourcePath_);
  // The source is set before the first update, so subclasses call this only after their values are
  // on the preview.
  preview_->Update(false);
}

void FormatSettingsDialog::RefreshPreview() { preview_->Update(true); }

}  // namespace velmora::gui
