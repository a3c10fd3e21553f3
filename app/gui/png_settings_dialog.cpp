/*
 * Builds the PNG settings dialog on the shared format settings base with a PNG preview. A
 * three-entry colour list maps to modes 1 to 3, and there is an interlaced check box. Each change
 * passes the colour mode, interlacing and the untouched fourth value to the preview and refreshes
 * it. accept() reads both controls back before the base accepts.
 */
#include "app/gui/png_settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include "app/gui/controls/label_control.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/previews/format_preview.h"

namespace velmora::gui {
namespace {

// List position used whenever the stored mode is not one of 1 to 3.
constexpr int32_t kColourEntry = 1;  // "24-bit", shown for unknown modes

}  // namespace

PngSettingsDialog::PngSettingsDialog(QWidget* parent, int32_t colourMode, int32_t interlaced,
                                     int32_t fourth, const std::string& sourcePath)
    : FormatSettingsDialog(parent, QStringLiteral("PNG Format Settings"), 234, 44,
                           previews::FormatPreview::kPng, sourcePath),
      colourMode_(colourMode),
      interlaced_(interlaced),
      fourth_(fourth) {
  auto* label = new controls::LabelControl(QStringLiteral("Colors:"), this);
  label->setGeometry(framework::DialogRect(7, 10, 28, 10));

  list_ = new QComboBox(this);
  list_->setObjectName("colors");
  list_->addItems({QStringLiteral("8-bit"), QStringLiteral("24-bit"),
                   QStringLiteral("24-bit with alpha-channel")});
  list_->setGeometry(framework::DialogRect(36, 8, 134, 14));
  list_->setCurrentIndex(kColourEntry);
  const int32_t stored = PositionOfMode(colourMode);
  // For example, mode 3 gives position 2, "24-bit with alpha-channel". Mode 0 or 7 gives -1, so
  // the list stays on "24-bit". colourMode_, however, keeps that unknown value for the preview.
  if (stored >= 0) list_->setCurrentIndex(stored);

  interlacedBox_ = new QCheckBox(QStringLiteral("Interlaced"), this);
  interlacedBox_->setObjectName("interlaced");
  interlacedBox_->setGeometry(framework::DialogRect(36, 26, 70, 12));
  interlacedBox_->setChecked(interlaced != 0);

  // The preview is set up and the handlers are connected only after the list index is set. This
  // way the setup above does not call OnSelectionChanged.
  Preview()->SetPngValues(colourMode_, interlaced_, fourth_);
  StartPreview();
  connect(list_, &QComboBox::currentIndexChanged, this, &PngSettingsDialog::OnSelectionChanged);
  connect(interlacedBox_, &QCheckBox::clicked, this, &PngSettingsDialog::OnInterlacedClicked);
}

int32_t PngSettingsDialog::PositionOfMode(int32_t colourMode) {
  // Modes 1 to 3 map to list positions 0 to 2, and anything else maps to -1.
  return colourMode >= 1 && colourMode <= 3 ? colourMode - 1 : -1;
}

int32_t PngSettingsDialog::ModeAtPosition(int32_t position) {
  // This is the inverse of PositionOfMode: positions 0 to 2 map to modes 1 to 3, and anything else
  // maps to -1.
  return position >= 0 && position <= 2 ? position + 1 : -1;
}

void PngSettingsDialog::OnSelectionChanged(int position) {
  const int32_t mode = ModeAtPosition(position);
  // A position of -1, as reported for an emptied list, leaves the mode and the preview alone.
  if (mode < 0) return;
  // A new colour mode remakes the preview, which may take a moment.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  colourMode_ = mode;
  Preview()->SetPngValues(colourMode_, interlaced_, fourth_);
  RefreshPreview();
  QApplication::restoreOverrideCursor();
}

void PngSettingsDialog::OnInterlacedClicked(bool checked) {
  interlaced_ = checked ? 1 : 0;
  Preview()->SetPngValues(colourMode_, interlaced_, fourth_);
  RefreshPreview();
}

void PngSettingsDialog::accept() {
  const int32_t mode = ModeAtPosition(list_->currentIndex());
  // Reading the list here means an unknown starting mode is saved as the entry shown, which is
  // mode 2 for "24-bit". fourth_ passes through unchanged.
  if (mode >= 0) colourMode_ = mode;
  interlaced_ = interlacedBox_->isChecked() ? 1 : 0;
  FormatSettingsDialog::accept();
}

}  // namespace velmora::gui
