// "WebP Format Settings": the quality as in the JPEG dialog, and "Lossless", which
// keeps every pixel and makes the quality meaningless.
#pragma once

#include <cstdint>
#include <string>

#include "app/gui/format_settings_dialog.h"

class QCheckBox;

namespace velmora::gui {

class QualityBox;

class WebpSettingsDialog : public FormatSettingsDialog {
  Q_OBJECT

 public:
  static constexpr int kQualityFieldId = 1102;

  WebpSettingsDialog(QWidget* parent, int32_t quality, int32_t lossless,
                     const std::string& sourcePath);

  int32_t Quality() const;
  int32_t Lossless() const;
  QualityBox* QualityPart() const { return quality_; }
  QCheckBox* LosslessBox() const { return lossless_; }

 private:
  void HandToPreview();

  QualityBox* quality_;
  QCheckBox* lossless_;
};

}  // namespace velmora::gui
