// What the Watermarks dialog's two pages share: the mark's anchor, offsets and opacity,
// the preview with its "Erase" and "Live Update", OK and Cancel, and the controls' ids.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

#include "imaging/watermark/watermark_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::gui::controls {
class FloatSlider;
class SpinControl;
}  // namespace velmora::gui::controls
namespace velmora::gui::previews {
class MarkPosControl;
}  // namespace velmora::gui::previews

namespace velmora::gui::watermarks {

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

// The pages' controls, each placed at `rect` and named by its id.
QLineEdit* NumberBox(QWidget* parent, int id, QRect rect);
controls::SpinControl* Spin(QWidget* parent, int id, QRect rect);
QLabel* Caption(QWidget* parent, const QString& text, QRect rect);
QCheckBox* Check(QWidget* parent, int id, const QString& text, QRect rect);
QPushButton* Button(QWidget* parent, int id, const QString& text, QRect rect);

// `value` kept within [low, high].
int32_t ClampedInt(int64_t value, int32_t low, int32_t high);

// Copies the logo's half of the watermark settings; the text page edits all the rest.
void CopyLogoHalf(const imaging::watermark::WatermarkSettings& from, imaging::watermark::WatermarkSettings& to);

// What the page does with the mark's anchor, offsets and opacity: the same on both pages.
class WatermarkPage : public QWidget {
  Q_OBJECT

 public:
  WatermarkPage(QWidget* parent, const std::string& sourcePath);

  // The working copy; the page edits its own half.
  const imaging::watermark::WatermarkSettings& Values() const { return values_; }
  virtual previews::MarkPosControl* Preview() const = 0;
  // Gives the preview the other page's values of its half.
  virtual void TakeOtherHalf(const imaging::watermark::WatermarkSettings& other) = 0;
  // Writes the page's half into `settings`.
  virtual void WriteTo(imaging::watermark::WatermarkSettings& settings) const = 0;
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
  // Writes `text` into `edit` without the page reacting to it as typing.
  void WriteGuarded(QLineEdit* edit, const QString& text);
  void WriteOffsets();
  void WriteOpacity();
  void Redraw();
  // Redraws for a spin or slider notification under the live update rule.
  void LiveRedraw(int code);
  void OnAnchor(int index);
  void OnSpin(bool horizontal, int code, int step);
  void OnDragged();

  imaging::watermark::WatermarkSettings values_;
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

}  // namespace velmora::gui::watermarks
