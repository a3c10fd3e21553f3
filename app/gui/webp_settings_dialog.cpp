/*
 * Builds the WebP settings dialog from a quality box and a "Lossless" check box, and keeps the
 * format preview in step with both. Each change to either control first hands the current quality
 * and lossless flag to the preview, then asks it to refresh. While "Lossless" is checked, the
 * quality box is disabled.
 */
#include "app/gui/webp_settings_dialog.h"

#include <QCheckBox>

#include "app/gui/framework/dialog_units.h"
#include "app/gui/previews/format_preview.h"
#include "app/gui/quality_box.h"

namespace velmora::gui {

WebpSettingsDialog::WebpSettingsDialog(QWidget* parent, int32_t quality, int32_t lossless,
                                       const std::string& sourcePath)
    : FormatSettingsDialog(parent, QStringLiteral("WebP Format Settings"), 268, 60,
                           previews::FormatPreview::kWebp, sourcePath) {
  quality_ = new QualityBox(this, 7, 4, quality, kQualityFieldId);
  lossless_ = new QCheckBox(QStringLiteral("Lossless: every pixel kept, larger files"), this);
  lossless_->setObjectName("lossless");
  lossless_->setGeometry(framework::DialogRect(9, 43, 196, 12));
  lossless_->setChecked(lossless != 0);
  // setChecked runs before the toggled connection below exists, so the quality box's enabled state
  // is set here by hand from the starting flag.
  quality_->SetEnabled(lossless == 0);

  // The starting values reach the preview before StartPreview runs. Each handler below repeats the
  // same hand-over before RefreshPreview, so the preview never refreshes with stale values.
  HandToPreview();
  StartPreview();
  connect(quality_, &QualityBox::Changed, this, [this] {
    HandToPreview();
    RefreshPreview();
  });
  connect(lossless_, &QCheckBox::toggled, this, [this](bool on) {
    quality_->SetEnabled(!on);
    HandToPreview();
    RefreshPreview();
  });
}

int32_t WebpSettingsDialog::Quality() const { return quality_->Quality(); }

// Reported as 1 or 0, the same integer form the constructor takes.
int32_t WebpSettingsDialog::Lossless() const { return lossless_->isChecked() ? 1 : 0; }

void WebpSettingsDialog::HandToPreview() { Preview()->SetWebpValues(Quality(), Lossless()); }

}  // namespace velmora::gui
