/*
 * The JPEG settings dialog: a slider over 0 to 1 and a text field both set one quality from 1 to
 * 100, and every change goes to the base dialog's preview. quality_ is the quality held.
 * lastValue_ is the slider position it last came from or went to, so slider notifications that
 * leave the thumb where it was keep quality_ as it is.
 */
#include "app/gui/jpeg_settings_dialog.h"

#include <QGroupBox>
#include <QLineEdit>
#include <algorithm>

#include "app/gui/controls/float_slider.h"
#include "app/gui/controls/label_control.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/previews/format_preview.h"

namespace velmora::gui {

JpegSettingsDialog::JpegSettingsDialog(QWidget* parent, int32_t quality,
                                       const std::string& sourcePath)
    : FormatSettingsDialog(parent, QStringLiteral("JPEG Format Settings"), 268, 46,
                           previews::FormatPreview::kJpeg, sourcePath),
      quality_(quality) {
  auto* group = new QGroupBox(QStringLiteral("Quality"), this);
  group->setGeometry(framework::DialogRect(7, 4, 198, 35));

  auto* low = new controls::LabelControl(QString::number(kLowest), this);
  low->setGeometry(framework::DialogRect(11, 19, 8, 10));
  low->SetAlignment(controls::LabelControl::kRight);

  slider_ = new controls::FloatSlider(this);
  slider_->setObjectName("quality");
  slider_->setGeometry(framework::DialogRect(20, 17, 140, 14));  // a track of 200 pixels
  slider_->SetRange(0.0f, 1.0f);
  // Quality 57 goes to the slider as 0.57, but QualityAt would read that back as 56, which is why
  // quality_ keeps the opening value instead of reading the slider.
  slider_->SetValue(static_cast<float>(quality * 0.01L));
  lastValue_ = slider_->Value();

  auto* high = new controls::LabelControl(QString::number(kHighest), this);
  high->setGeometry(framework::DialogRect(161, 19, 16, 10));

  // The box edits the quality as the slider does, and follows it; what is no quality
  // goes back to the one held when the editing ends.
  field_ = new QLineEdit(QString::number(quality), this);
  field_->setObjectName(QString::number(kQualityFieldId));
  field_->setGeometry(framework::DialogRect(178, 17, 22, 14));
  connect(field_, &QLineEdit::editingFinished, this, &JpegSettingsDialog::OnFieldEdited);

  // The preview gets the quality before it starts, so its first render already uses it.
  Preview()->SetJpegQuality(quality_);
  StartPreview();
  connect(slider_, &controls::FloatSlider::Notify, this, &JpegSettingsDialog::OnSliderNotify);
}

int32_t JpegSettingsDialog::QualityAt(float sliderValue) {
  // The float is widened before multiplying, and the product is truncated: 0.57f is a little under
  // 0.57, so it gives 56, while 0.0 gives 0 and clamps to 1.
  const auto quality = static_cast<int32_t>(static_cast<long double>(sliderValue) * 100);
  return std::clamp(quality, kLowest, kHighest);
}

void JpegSettingsDialog::OnFieldEdited() {
  bool ok = false;
  const int32_t typed = field_->text().toInt(&ok);
  // Text that is not a number, lies outside 1 to 100 or equals the held quality is replaced by the
  // held number, so "abc" or "0" shows the old quality again.
  if (!ok || typed < kLowest || typed > kHighest || typed == quality_) {
    field_->setText(QString::number(quality_));
    return;
  }
  quality_ = typed;
  slider_->SetValue(static_cast<float>(quality_ * 0.01L));
  // lastValue_ follows the slider, so a later notification without a moved thumb keeps the typed
  // quality instead of one recomputed from the float.
  lastValue_ = slider_->Value();
  Preview()->SetJpegQuality(quality_);
  RefreshPreview();
}

void JpegSettingsDialog::OnSliderNotify(int) {
  // Only a moved thumb changes the quality: the opening value need not survive the
  // trip through the slider's float.
  if (slider_->Value() == lastValue_) return;
  lastValue_ = slider_->Value();
  quality_ = QualityAt(lastValue_);
  field_->setText(QString::number(quality_));
  Preview()->SetJpegQuality(quality_);
  RefreshPreview();
}

}  // namespace velmora::gui
