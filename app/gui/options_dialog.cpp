#include "app/gui/options_dialog.h"

#include <QGroupBox>
#include <QPushButton>

#include "app/gui/dialog_look.h"
#include "app/job_settings.h"
#include "ui/controls/float_slider.h"
#include "ui/controls/label_control.h"
#include "ui/framework/dialog_units.h"
#include "ui/skin/skin_control.h"

namespace velmora::gui {

OptionsDialog::OptionsDialog(QWidget* parent, float opacity) : QDialog(parent), opacity_(opacity) {
  setWindowTitle(QStringLiteral("Options"));
  setObjectName("323");
  setModal(true);
  ApplyDialogLook(this);
  setFixedSize(ui::DialogUnitsToPixelsX(196), ui::DialogUnitsToPixelsY(64));

  auto* group = new QGroupBox(QStringLiteral("Sharpen Opacity"), this);
  group->setGeometry(ui::DialogRect(7, 4, 182, 35));

  auto* low = new ui::LabelControl(QStringLiteral("1"), this);
  low->setGeometry(ui::DialogRect(11, 19, 8, 10));
  low->SetAlignment(ui::LabelControl::kRight);

  slider_ = new ui::FloatSlider(this);
  slider_->setObjectName(QString::number(kOpacitySliderId));
  slider_->setGeometry(ui::DialogRect(20, 17, 140, 14));
  slider_->SetRange(0.0f, 1.0f);
  slider_->SetValue(opacity);

  auto* high = new ui::LabelControl(QStringLiteral("100"), this);
  high->setGeometry(ui::DialogRect(161, 19, 16, 10));

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName("1");
  ok_->setGeometry(ui::DialogRect(85, 44, 50, 14));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName("2");
  cancel_->setGeometry(ui::DialogRect(139, 44, 50, 14));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  connect(slider_, &ui::FloatSlider::Notify, this, [this](int) { opacity_ = slider_->Value(); });

  ui::SkinControl::SkinDialog(this);
}

bool RunOptionsDialog(QWidget* parent) {
  imaging::SharpenSettings* sharpen = app::GetSharpenSettings();
  if (sharpen == nullptr) return false;
  OptionsDialog dialog(parent, sharpen->opacity);
  if (dialog.exec() != QDialog::Accepted) return false;
  sharpen->opacity = dialog.Opacity();
  return true;
}

}  // namespace velmora::gui
