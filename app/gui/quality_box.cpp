/*
 * Keeps one quality value from 1 to 100 in step between a slider and a text field. The slider
 * works on 0 to 1, so each side converts by hundredths. quality_ and lastValue_ hold the last
 * accepted values, and Changed is emitted only when quality_ actually changes.
 */
#include "app/gui/quality_box.h"

#include <QGroupBox>
#include <QLineEdit>
#include <algorithm>

#include "app/gui/controls/float_slider.h"
#include "app/gui/controls/label_control.h"
#include "app/gui/framework/dialog_units.h"

namespace velmora::gui {

QualityBox::QualityBox(QWidget* dialog, int x, int y, int32_t quality, int fieldId)
    : QObject(dialog), quality_(std::clamp(quality, kLowest, kHighest)) {
  group_ = new QGroupBox(QStringLiteral("Quality"), dialog);
  group_->setGeometry(framework::DialogRect(x, y, 198, 35));

  auto* low = new controls::LabelControl(QString::number(kLowest), dialog);
  low->setGeometry(framework::DialogRect(x + 4, y + 15, 8, 10));
  low->SetAlignment(controls::LabelControl::kRight);
  slider_ = new controls::FloatSlider(dialog);
  slider_->setObjectName("quality");
  slider_->setGeometry(framework::DialogRect(x + 13, y + 13, 140, 14));
  slider_->SetRange(0.0f, 1.0f);
  slider_->SetValue(static_cast<float>(quality_ * 0.01L));
  // Read back from the slider rather than computed, so later notifications compare against what
  // the slider really holds.
  lastValue_ = slider_->Value();
  auto* high = new controls::LabelControl(QString::number(kHighest), dialog);
  high->setGeometry(framework::DialogRect(x + 154, y + 15, 16, 10));

  field_ = new QLineEdit(QString::number(quality_), dialog);
  field_->setObjectName(QString::number(fieldId));
  field_->setGeometry(framework::DialogRect(x + 171, y + 13, 22, 14));
  connect(field_, &QLineEdit::editingFinished, this, &QualityBox::OnFieldEdited);
  connect(slider_, &controls::FloatSlider::Notify, this, &QualityBox::OnSliderNotify);
}

void QualityBox::SetEnabled(bool on) {
  for (QWidget* part : std::initializer_list<QWidget*>{group_, slider_, field_}) {
    part->setEnabled(on);
  }
}

void QualityBox::OnFieldEdited() {
  bool ok = false;
  const int32_t typed = field_->text().toInt(&ok);
  // Text that is not a number, is out of range or is unchanged is replaced by the current quality,
  // and nothing is emitted.
  if (!ok || typed < kLowest || typed > kHighest || typed == quality_) {
    field_->setText(QString::number(quality_));
    return;
  }
  quality_ = typed;
  slider_->SetValue(static_cast<float>(quality_ * 0.01L));
  lastValue_ = slider_->Value();
  emit Changed(quality_);
}

void QualityBox::OnSliderNotify() {
  // A notification without a value change does nothing.
  if (slider_->Value() == lastValue_) return;
  lastValue_ = slider_->Value();
  // Hundredths are truncated toward zero and then clamped, so the slider at 0 gives 1.
  quality_ = std::clamp(static_cast<int32_t>(static_cast<long double>(lastValue_) * 100), kLowest,
                        kHighest);
  field_->setText(QString::number(quality_));
  emit Changed(quality_);
}

}  // namespace velmora::gui
