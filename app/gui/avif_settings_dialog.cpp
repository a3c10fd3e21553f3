/*
 * Builds the AVIF settings dialog on the shared format-settings base: a quality box plus a speed
 * slider with a label showing its whole-number value, both feeding the AVIF format preview. The
 * constructor clamps the speed, lays the controls out in dialog units, hands the starting values
 * to the preview and only then starts it. Later changes from either control take the same path:
 * HandToPreview sends the current quality and speed, then RefreshPreview. The slider holds a
 * float, while speed_ keeps the whole step that the label shows and Speed() returns.
 */
#include "app/gui/avif_settings_dialog.h"

#include <QGroupBox>
#include <algorithm>
#include <cmath>

#include "app/gui/controls/float_slider.h"
#include "app/gui/controls/label_control.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/previews/format_preview.h"
#include "app/gui/quality_box.h"

namespace velmora::gui {

// The speed is clamped into kSlowest..kFastest before any control shows it, so a stored 12 starts
// as 9 and a -1 as 0.
AvifSettingsDialog::AvifSettingsDialog(QWidget* parent, int32_t quality, int32_t speed,
                                       const std::string& sourcePath)
    : FormatSettingsDialog(parent, QStringLiteral("AVIF Format Settings"), 268, 84,
                           previews::FormatPreview::kAvif, sourcePath),
      speed_(std::clamp(speed, kSlowest, kFastest)) {
  quality_ = new QualityBox(this, 7, 4, quality, kQualityFieldId);

  auto* group = new QGroupBox(QStringLiteral("Speed"), this);
  group->setGeometry(framework::DialogRect(7, 43, 198, 35));
  auto* slow = new controls::LabelControl(QStringLiteral("Smaller"), this);
  slow->setGeometry(framework::DialogRect(11, 58, 30, 10));
  speedSlider_ = new controls::FloatSlider(this);
  speedSlider_->setObjectName("speed");
  speedSlider_->setGeometry(framework::DialogRect(42, 56, 100, 14));
  speedSlider_->SetRange(static_cast<float>(kSlowest), static_cast<float>(kFastest));
  speedSlider_->SetValue(static_cast<float>(speed_));
  auto* fast = new controls::LabelControl(QStringLiteral("Faster"), this);
  fast->setGeometry(framework::DialogRect(144, 58, 26, 10));
  speedValue_ = new controls::LabelControl(QString::number(speed_), this);
  speedValue_->setObjectName("speedValue");
  speedValue_->setGeometry(framework::DialogRect(178, 58, 20, 10));

  // The preview gets this dialog's quality and speed before it is started, so it never starts
  // without them.
  HandToPreview();
  StartPreview();
  connect(quality_, &QualityBox::Changed, this, [this] {
    HandToPreview();
    RefreshPreview();
  });
  connect(speedSlider_, &controls::FloatSlider::Notify, this, [this] { OnSpeedNotify(); });
}

int32_t AvifSettingsDialog::Quality() const { return quality_->Quality(); }

void AvifSettingsDialog::OnSpeedNotify() {
  // The thumb settles on whole steps.
  const auto speed = static_cast<int32_t>(std::lround(speedSlider_->Value()));
  // While the thumb is dragged it follows the pointer freely; once released, it is set onto the
  // rounded step.
  if (!speedSlider_->IsDragging()) speedSlider_->SetValue(static_cast<float>(speed));
  // A move that stays within the same whole step neither changes the label nor refreshes the
  // preview.
  if (speed == speed_) return;
  speed_ = std::clamp(speed, kSlowest, kFastest);
  speedValue_->SetText(QString::number(speed_));
  HandToPreview();
  RefreshPreview();
}

void AvifSettingsDialog::HandToPreview() { Preview()->SetAvifValues(Quality(), speed_); }

}  // namespace velmora::gui
