// The Watermarks dialog's "Text String" page: the text with its font, colour and date
// tokens, the box behind it (colour, opacity, corners, margins), and the shared
// position and opacity.
#pragma once

#include <QFont>
#include <functional>
#include <optional>
#include <string>

#include "app/gui/watermarks/watermark_page.h"
#include "imaging/text/font_settings.h"

namespace velmora::gui::controls {
class ColourPanel;
}  // namespace velmora::gui::controls
namespace velmora::gui::previews {
class TextPosControl;
}  // namespace velmora::gui::previews

namespace velmora::gui::watermarks {

class TextPage : public WatermarkPage {
  Q_OBJECT

 public:
  TextPage(QWidget* parent, const std::string& sourcePath,
           const imaging::watermark::WatermarkSettings& values);

  previews::MarkPosControl* Preview() const override;
  previews::TextPosControl* TextPreview() const { return preview_; }
  void TakeOtherHalf(const imaging::watermark::WatermarkSettings& other) override;
  void WriteTo(imaging::watermark::WatermarkSettings& settings) const override;

  // Replaces the font dialog (an empty function restores it).
  static void SetFontChooserForTesting(
      std::function<std::optional<imaging::text::FontSpec>(const imaging::text::FontSpec&)> chooser);

 protected:
  int32_t& Anchor() override { return values_.textAnchor; }
  int32_t& OffsetX() override { return values_.textOffsetX; }
  int32_t& OffsetY() override { return values_.textOffsetY; }
  int32_t& Opacity() override { return values_.textOpacity; }
  void PushToPreview() override;
  void RefreshEnabling() override;

 private:
  struct Margin {
    int32_t* value;
    int32_t limit;
    QLineEdit* edit;
  };
  void WriteText();
  void WriteBackground();
  void OnAppend(const char* sign);
  void OnInsertDate();
  void OnFont();
  void OnColour(bool background);
  void OnMarginEdit(Margin& margin);
  void OnMarginSpin(Margin& margin, int code, int step);
  void OnBackgroundOpacityEdit();
  void OnBackgroundOpacitySpin(int code, int step);

  previews::TextPosControl* preview_ = nullptr;
  QLineEdit* text_ = nullptr;
  controls::ColourPanel* textColour_ = nullptr;
  QCheckBox* background_ = nullptr;
  controls::ColourPanel* backgroundColour_ = nullptr;
  QPushButton* backgroundButton_ = nullptr;
  QLineEdit* backgroundOpacity_ = nullptr;
  controls::SpinControl* backgroundOpacitySpin_ = nullptr;
  QCheckBox* roundCorners_ = nullptr;
  QCheckBox* fitWidth_ = nullptr;
  Margin margins_[4] = {};
  controls::SpinControl* marginSpins_[4] = {};
};

// Text to FontSpec and back for the font dialog.
imaging::text::FontSpec FontSpecFromQFont(const QFont& font);
QFont QFontFromFontSpec(const imaging::text::FontSpec& spec);

}  // namespace velmora::gui::watermarks
