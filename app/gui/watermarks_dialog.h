// The Watermarks dialog: a "Text String" page and a "Logo Image" page, each editing a
// working copy of its half of the watermark settings beside a preview of the job's
// picture with both marks on it, where the page's mark can be dragged into place. OK
// copies both working copies into the settings; Cancel drops them.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "imaging/text/font_settings.h"
#include "imaging/watermark/watermark_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::gui::controls {
class ColourPanel;
class FloatSlider;
class SpinControl;
class TabStrip;
}  // namespace velmora::gui::controls
namespace velmora::gui::previews {
class LogoPosControl;
class MarkPosControl;
class TextPosControl;
}  // namespace velmora::gui::previews

namespace velmora::gui {

// Control ids, also the controls' object names.
enum WatermarkControlId : int {
  kIdLogoPreview = 1234,
  kIdLogoName = 1237,
  kIdBrowse = 1238,
  kIdEmboss = 1243,
  kIdAnchor = 1239,
  kIdOffsetX = 1240,
  kIdOffsetY = 1241,
  kIdSpinX = 1049,
  kIdSpinY = 1050,
  kIdOpacitySlider = 1244,
  kIdOpacity = 1242,
  kIdErase = 1236,
  kIdLiveUpdate = 1120,
  kIdTextPreview = 1246,
  kIdText = 1248,
  kIdFont = 1247,
  kIdCopyright = 1251,
  kIdRegistered = 1250,
  kIdInsertDate = 1252,
  kIdTextColourPanel = 1228,
  kIdTextColour = 1245,
  kIdBackground = 1314,
  kIdBackgroundColourPanel = 1229,
  kIdBackgroundColour = 1249,
  kIdBackgroundOpacity = 1022,
  kIdBackgroundOpacitySpin = 1055,
  kIdRoundCorners = 1312,
  kIdFitWidth = 1313,
  kIdMarginLeft = 1315,
  kIdMarginRight = 1021,
  kIdMarginTop = 1316,
  kIdMarginBottom = 1317,
  kIdMarginLeftSpin = 1051,
  kIdMarginRightSpin = 1052,
  kIdMarginTopSpin = 1053,
  kIdMarginBottomSpin = 1054,
  kIdLogoNote = 1300,  // the note under the logo's name when it gives no picture
  kIdTabStrip = 65424,
};

// A number box's value: its leading digits (with a sign), 0 when there are none.
int32_t NumberBoxValue(const QString& text);

// What the page does with the mark's anchor, offsets and opacity: the same on both pages.
class WatermarkPage : public QWidget {
  Q_OBJECT

 public:
  WatermarkPage(QWidget* parent, const std::string& sourcePath);

  // The working copy; the page edits its own half.
  const watermark::WatermarkSettings& Values() const { return values_; }
  virtual previews::MarkPosControl* Preview() const = 0;
  // Gives the preview the other page's values of its half.
  virtual void TakeOtherHalf(const watermark::WatermarkSettings& other) = 0;
  // Writes the page's half into `settings`.
  virtual void WriteTo(watermark::WatermarkSettings& settings) const = 0;
  // Sets the "Live Update" box from the settings.
  void SyncLiveUpdate();
  // Enter presses the shown page's OK (never "Erase ...", which would lose work).
  void MakeOkDefault();

 signals:
  void Accepted();
  void Rejected();

 protected:
  virtual int32_t& Anchor() = 0;
  virtual int32_t& OffsetX() = 0;
  virtual int32_t& OffsetY() = 0;
  virtual int32_t& Opacity() = 0;
  // The page's preview settings follow the working copy.
  virtual void PushToPreview() = 0;
  virtual void RefreshEnabling() = 0;
  // After a new opacity: the logo page remakes its prepared logo.
  virtual void OpacityChanged() {}

  // Builds the controls both pages have, at the given dialog-unit positions.
  void BuildPositionControls(int groupTop);
  void BuildOpacityControls(int groupTop, const QString& title);
  void BuildPreviewAndButtons(previews::MarkPosControl* preview, const QString& eraseText);
  void WriteOffsets();
  void WriteOpacity();
  void Redraw();
  // Redraws for a spin or slider notification under the live update rule.
  void LiveRedraw(int code);
  void OnAnchor(int index);
  void OnSpin(bool horizontal, int code, int step);
  void OnDragged();

  watermark::WatermarkSettings values_;
  std::string sourcePath_;
  bool guard_ = false;
  QComboBox* anchor_ = nullptr;
  QLineEdit* offsetX_ = nullptr;
  QLineEdit* offsetY_ = nullptr;
  controls::SpinControl* spinX_ = nullptr;
  controls::SpinControl* spinY_ = nullptr;
  controls::FloatSlider* slider_ = nullptr;
  QLineEdit* opacity_ = nullptr;
  QPushButton* erase_ = nullptr;
  QPushButton* ok_ = nullptr;
  QCheckBox* liveUpdate_ = nullptr;
};

class LogoPage : public WatermarkPage {
  Q_OBJECT

 public:
  LogoPage(QWidget* parent, const std::string& sourcePath,
           const watermark::WatermarkSettings& values);

  previews::MarkPosControl* Preview() const override;
  previews::LogoPosControl* LogoPreview() const { return preview_; }
  void TakeOtherHalf(const watermark::WatermarkSettings& other) override;
  void WriteTo(watermark::WatermarkSettings& settings) const override;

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

class TextPage : public WatermarkPage {
  Q_OBJECT

 public:
  TextPage(QWidget* parent, const std::string& sourcePath,
           const watermark::WatermarkSettings& values);

  previews::MarkPosControl* Preview() const override;
  previews::TextPosControl* TextPreview() const { return preview_; }
  void TakeOtherHalf(const watermark::WatermarkSettings& other) override;
  void WriteTo(watermark::WatermarkSettings& settings) const override;

  // Replaces the font dialog (an empty function restores it).
  static void SetFontChooserForTesting(
      std::function<std::optional<text::FontSpec>(const text::FontSpec&)> chooser);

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

class WatermarksDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTextTab = 0;
  static constexpr int kLogoTab = 1;

  WatermarksDialog(QWidget* parent, const std::string& sourcePath);

  controls::TabStrip* Tabs() const { return tabs_; }
  TextPage* Text() const { return text_; }
  LogoPage* Logo() const { return logo_; }
  // Shows tab `index`, handing the shown page the other page's current values.
  void ShowPage(int index);

  void accept() override;

 private:
  controls::TabStrip* tabs_ = nullptr;
  LogoPage* logo_ = nullptr;
  TextPage* text_ = nullptr;
};

// Shows the dialog modally for the source at `sourcePath`; true on OK (the settings
// then hold both pages' values).
bool RunWatermarksDialog(QWidget* parent, const std::string& sourcePath);

// The folder the logo's file dialog starts in: where the last logo came from.
QString& LogoFolder();

// Text to FontSpec and back for the font dialog.
text::FontSpec FontSpecFromQFont(const QFont& font);
QFont QFontFromFontSpec(const text::FontSpec& spec);

}  // namespace velmora::gui
