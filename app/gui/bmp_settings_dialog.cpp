/*
 * Shows a "Color Depth" group of three radio buttons for 8, 24 and 32 bits and keeps the chosen
 * depth in bits_, handing each change to the format preview so it redraws. The constructor checks
 * the button matching the given bits and sets the preview's depth before starting it. accept reads
 * the checked button back before the base class closes the dialog.
 */
#include "app/gui/bmp_settings_dialog.h"

#include <QGroupBox>
#include <QRadioButton>

#include "app/gui/framework/dialog_units.h"
#include "app/gui/previews/format_preview.h"

namespace velmora::gui {
namespace {

// One row per button: its object name (the control id), its label and its depth. The constructor
// and accept index kDepths and buttons_ with the same i.
struct Depth {
  int id;
  const char* text;
  int32_t bits;
};
constexpr Depth kDepths[3] = {{BmpSettingsDialog::kEightBitId, "8-bit", 8},
                              {BmpSettingsDialog::kTwentyFourBitId, "24-bit", 24},
                              {BmpSettingsDialog::kThirtyTwoBitId, "32-bit", 32}};

}  // namespace

BmpSettingsDialog::BmpSettingsDialog(QWidget* parent, int32_t bits, const std::string& sourcePath)
    : FormatSettingsDialog(parent, QStringLiteral("BMP Format Settings"), 132, 62,
                           previews::FormatPreview::kBmp, sourcePath),
      bits_(bits) {
  auto* group = new QGroupBox(QStringLiteral("Color Depth"), this);
  group->setGeometry(framework::DialogRect(7, 4, 62, 52));
  for (int i = 0; i < 3; ++i) {
    // Children of the dialog, not of the group: the group only frames them.
    buttons_[i] = new QRadioButton(QString::fromLatin1(kDepths[i].text), this);
    buttons_[i]->setObjectName(QString::number(kDepths[i].id));
    buttons_[i]->setGeometry(framework::DialogRect(14, 16 + 12 * i, 50, 10));
    // A bits value other than 8, 24 or 32 leaves all three unchecked, and bits_ keeps that value
    // until a click.
    buttons_[i]->setChecked(kDepths[i].bits == bits);
    const int32_t depth = kDepths[i].bits;
    connect(buttons_[i], &QRadioButton::clicked, this, [this, depth] { Choose(depth); });
  }

  // Set before StartPreview so the first preview already uses the passed depth.
  Preview()->SetBmpBits(bits_);
  StartPreview();
}

void BmpSettingsDialog::Choose(int32_t bits) {
  bits_ = bits;
  Preview()->SetBmpBits(bits_);
  RefreshPreview();
}

void BmpSettingsDialog::accept() {
  // With no button checked, bits_ keeps the value it had.
  for (int i = 0; i < 3; ++i) {
    if (buttons_[i]->isChecked()) {
      bits_ = kDepths[i].bits;
      break;
    }
  }
  FormatSettingsDialog::accept();
}

}  // namespace velmora::gui
