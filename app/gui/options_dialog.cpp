/*
 * Builds the fixed-size Options dialog: a float slider for sharpen opacity between two text
 * labels, with OK and Cancel. The dialog keeps its own copy of the opacity, which the slider
 * updates. RunOptionsDialog reads the job's sharpen settings, shows the dialog and writes the copy
 * back only after OK.
 */
#include "app/gui/options_dialog.h"

#include <QGroupBox>
#include <QPushButton>

#include "app/gui/dialog_look.h"
#include "app/job_settings.h"
#include "app/gui/controls/float_slider.h"
#include "app/gui/controls/label_control.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/skin/skin_control.h"

namespace velmora::gui {

// opacity_ starts as the given value, so Opacity() still returns it if the slider is never moved.
OptionsDialog::OptionsDialog(QWidget* parent, float opacity) : QDialog(parent), opacity_(opacity) {
  setWindowTitle(QStringLiteral("Options"));
  setObjectName("323");
  setModal(true);
  ApplyDialogLook(this);
  setFixedSize(framework::DialogUnitsToPixelsX(196), framework::DialogUnitsToPixelsY(64));

  auto* group = new QGroupBox(QStringLiteral("Sharpen Opacity"), this);
  group->setGeometry(framework::DialogRect(7, 4, 182, 35));

  auto* low = new controls::LabelControl(QStringLiteral("1"), this);
  low->setGeometry(framework::DialogRect(11, 19, 8, 10));
  low->SetAlignment(controls::LabelControl::kRight);

  slider_ = new controls::FloatSlider(this);
  slider_->setObjectName(QString::number(kOpacitySliderId));
  slider_->setGeometry(framework::DialogRect(20, 17, 140, 14));
  // The slider holds 0 to 1. The "1" and "100" labels beside it are text only and are not linked
  // to it.
  slider_->SetRange(0.0f, 1.0f);
  slider_->SetValue(opacity);

  auto* high = new controls::LabelControl(QStringLiteral("100"), this);
  high->setGeometry(framework::DialogRect(161, 19, 16, 10));

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName("1");
  ok_->setGeometry(framework::DialogRect(85, 44, 50, 14));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName("2");
  cancel_->setGeometry(framework::DialogRect(139, 44, 50, 14));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The int that Notify passes is ignored. The value is read back from the slider, so opacity_
  // stays within the slider's 0 to 1 range.
  connect(slider_, &controls::FloatSlider::Notify, this, [this](int) { opacity_ = slider_->Value(); });

  skin::SkinControl::SkinDialog(this);
}

bool RunOptionsDialog(QWidget* parent) {
  imaging::SharpenSettings* sharpen = app::GetSharpenSettings();
  // Without job sharpen settings, no dialog is shown and the caller is told nothing changed.
  if (sharpen == nullptr) return false;
  OptionsDialog dialog(parent, sharpen->opacity);
  if (ExecWindowModal(dialog) != QDialog::Accepted) return false;
  // Reached only after OK, so Cancel leaves the stored opacity as it was.
  sharpen->opacity = dialog.Opacity();
  return true;
}

}  // namespace velmora::gui
