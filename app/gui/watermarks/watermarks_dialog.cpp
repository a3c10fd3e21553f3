/*
 * Hosts the two Watermarks pages under a tab strip in a fixed-size modal dialog. Both pages start
 * from the global watermark settings, and the text page is shown first. Switching tabs hands the
 * hidden page's values to the shown page, so its preview draws both marks. Accepting writes each
 * page's half back into the global settings.
 */
#include "app/gui/watermarks/watermarks_dialog.h"

#include "app/gui/controls/tab_strip.h"
#include "app/gui/dialog_look.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/skin/skin_control.h"

namespace velmora::gui::watermarks {
namespace {

// The page area and the strip above it, in dialog units.
constexpr int kDialogWidth = 508, kDialogHeight = 321;
const QRect kStripRect = framework::DialogRect(7, 4, 494, 14);
const QRect kPageRect = framework::DialogRect(7, 20, 494, 296);

}  // namespace

WatermarksDialog::WatermarksDialog(QWidget* parent, const std::string& sourcePath)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Watermarks"));
  setObjectName("262");
  setModal(true);
  ApplyDialogLook(this);
  setFixedSize(framework::DialogUnitsToPixelsX(kDialogWidth), framework::DialogUnitsToPixelsY(kDialogHeight));

  tabs_ = new controls::TabStrip({QStringLiteral("Text String"), QStringLiteral("Logo Image")}, this);
  tabs_->setObjectName(QString::number(kIdTabStrip));
  tabs_->setGeometry(kStripRect);

  const imaging::watermark::WatermarkSettings& settings = *imaging::watermark::GetWatermarkSettings();
  // The logo page is built first so its values can be handed to the text page's preview below.
  logo_ = new LogoPage(this, sourcePath, settings);
  logo_->setGeometry(kPageRect);
  logo_->hide();
  imaging::watermark::WatermarkSettings textValues = settings;
  text_ = new TextPage(this, sourcePath, textValues);
  text_->setGeometry(kPageRect);
  text_->TakeOtherHalf(logo_->Values());
  text_->show();
  text_->MakeOkDefault();

  for (WatermarkPage* page : std::initializer_list<WatermarkPage*>{logo_, text_}) {
    connect(page, &WatermarkPage::Accepted, this, &WatermarksDialog::accept);
    connect(page, &WatermarkPage::Rejected, this, &WatermarksDialog::reject);
  }
  connect(tabs_, &controls::TabStrip::Selected, this, [this](int index) { ShowPage(index); });
  skin::SkinControl::SkinDialog(this);
}

void WatermarksDialog::ShowPage(int index) {
  tabs_->SetCurrent(index);
  // Any index other than `kLogoTab` shows the text page.
  WatermarkPage* shown = index == kLogoTab ? static_cast<WatermarkPage*>(logo_) : text_;
  WatermarkPage* other = index == kLogoTab ? static_cast<WatermarkPage*>(text_) : logo_;
  // The shared Live Update flag may have been changed on the other page.
  shown->SyncLiveUpdate();
  shown->MakeOkDefault();
  // The shown page's preview takes the other page's latest edits before it appears.
  shown->TakeOtherHalf(other->Values());
  other->hide();
  shown->show();
}

void WatermarksDialog::accept() {
  imaging::watermark::WatermarkSettings* settings = imaging::watermark::GetWatermarkSettings();
  // The settings are written before `QDialog::accept`, so they are stored by the time `exec`
  // returns Accepted.
  text_->WriteTo(*settings);
  logo_->WriteTo(*settings);
  QDialog::accept();
}

// Returns true only when the dialog ends through OK.
bool RunWatermarksDialog(QWidget* parent, const std::string& sourcePath) {
  WatermarksDialog dialog(parent, sourcePath);
  return ExecWindowModal(dialog) == QDialog::Accepted;
}

}  // namespace velmora::gui::watermarks
