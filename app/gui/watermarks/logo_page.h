// The Watermarks dialog's "Logo Image" page: the logo file (an icon file's entry chosen
// in the icon entry chooser), "Emboss", and the shared position and opacity.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "app/gui/watermarks/watermark_page.h"

namespace velmora::gui::previews {
class LogoPosControl;
}  // namespace velmora::gui::previews

namespace velmora::gui::watermarks {

class LogoPage : public WatermarkPage {
  Q_OBJECT

 public:
  LogoPage(QWidget* parent, const std::string& sourcePath,
           const imaging::watermark::WatermarkSettings& values);

  previews::MarkPosControl* Preview() const override;
  previews::LogoPosControl* LogoPreview() const { return preview_; }
  void TakeOtherHalf(const imaging::watermark::WatermarkSettings& other) override;
  void WriteTo(imaging::watermark::WatermarkSettings& settings) const override;

  // The short note under the logo's name; empty while the logo reads.
  QString Note() const;
  // Takes `path` as the logo, as "Browse" does after its file dialog.
  void ChooseLogo(const QString& path);

  // Replaces the file dialog of "Browse" (an empty function restores it).
  static void SetFileChooserForTesting(std::function<QString()> chooser);

 protected:
  int32_t& Anchor() override { return values_.logoAnchor; }
  int32_t& OffsetX() override { return values_.logoOffsetX; }
  int32_t& OffsetY() override { return values_.logoOffsetY; }
  int32_t& Opacity() override { return values_.logoOpacity; }
  void PushToPreview() override;
  void RefreshEnabling() override;
  void OpacityChanged() override;

 private:
  void ReloadLogo(bool redraw = true);
  void OnBrowse();
  void OnErase();

  previews::LogoPosControl* preview_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* browse_ = nullptr;
  QCheckBox* emboss_ = nullptr;
};

// The folder the logo's file dialog starts in: where the last logo came from.
QString& LogoFolder();

}  // namespace velmora::gui::watermarks
