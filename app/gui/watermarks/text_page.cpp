/*
 * Builds the Watermarks dialog's text page and keeps its working copy `values_` in step with the
 * controls and the preview. Each control handler writes one field of `values_` and then calls
 * `Redraw` or `LiveRedraw`. These first copy the text fields into the preview's settings through
 * `PushToPreview`, keeping the logo fields the preview already holds. Box text written by the code
 * goes through `WriteGuarded`, so the `guard_` checks in the handlers skip that echo.
 * `RefreshEnabling` runs after any change to the text or the background flag. It enables the
 * position and opacity controls only while there is text, and the box controls only while the
 * background is on.
 */
#include "app/gui/watermarks/text_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/gui/controls/colour_panel.h"
#include "app/gui/controls/float_slider.h"
#include "app/gui/controls/spin_control.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/insert_date_dialog.h"
#include "app/gui/previews/text_pos_control.h"

namespace velmora::gui::watermarks {
namespace {

using framework::DialogRect;

// One chooser is shared by every TextPage through this function-local static. It starts empty, and
// `OnFont` falls back to the Qt font dialog while it stays empty.
std::function<std::optional<imaging::text::FontSpec>(const imaging::text::FontSpec&)>& FontChooser() {
  static std::function<std::optional<imaging::text::FontSpec>(const imaging::text::FontSpec&)> chooser;
  return chooser;
}

}  // namespace

// A size given in points goes through `HeightForPoints`. When the font was sized in pixels,
// `pointSizeF()` is not positive, so the negated pixel size is used instead, at least 1 in
// magnitude. Only two weights come out: DemiBold and heavier become `kWeightBold`, lighter ones
// `kWeightNormal`.
imaging::text::FontSpec FontSpecFromQFont(const QFont& font) {
  imaging::text::FontSpec spec;
  spec.faceName = font.family().toStdString();
  spec.height = font.pointSizeF() > 0 ? imaging::text::HeightForPoints(font.pointSizeF())
                                      : -std::max(1, font.pixelSize());
  spec.weight = font.weight() >= QFont::DemiBold ? imaging::text::kWeightBold : imaging::text::kWeightNormal;
  spec.italic = font.italic();
  spec.underline = font.underline();
  spec.strikeOut = font.strikeOut();
  return spec;
}

// A negative height is turned into points as `-height * 72 / kScreenDpi`. For example, -16 gives
// `16 * 72 / kScreenDpi` points. A positive height becomes a pixel size. Zero leaves QFont's
// default size. Weights of 600 and up map to Bold, and all others to Normal.
QFont QFontFromFontSpec(const imaging::text::FontSpec& spec) {
  QFont font(QString::fromStdString(spec.faceName));
  if (spec.height < 0) {
    font.setPointSizeF(static_cast<qreal>(-spec.height) * 72.0 / imaging::text::kScreenDpi);
  } else if (spec.height > 0) {
    font.setPixelSize(spec.height);
  }
  font.setWeight(spec.weight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(spec.italic);
  font.setUnderline(spec.underline);
  font.setStrikeOut(spec.strikeOut);
  return font;
}

TextPage::TextPage(QWidget* parent, const std::string& sourcePath,
                   const imaging::watermark::WatermarkSettings& values)
    : WatermarkPage(parent, sourcePath) {
  setObjectName("265");
  // The page edits its own copy, and the caller's settings stay untouched until `WriteTo`.
  values_ = values;
  preview_ = new previews::TextPosControl(this);
  preview_->Marks() = values_;
  // This call and `BuildPositionControls`/`BuildOpacityControls` below create `erase_`, `anchor_`,
  // the offset boxes, the spins, the slider and the opacity box. All of them must exist before the
  // writes and `RefreshEnabling` further down dereference them.
  BuildPreviewAndButtons(preview_, QStringLiteral("Erase Text"));

  auto* settings = new QGroupBox(QStringLiteral("Text Settings"), this);
  settings->setGeometry(DialogRect(306, 0, 186, 50));
  text_ = NumberBox(this, kIdText, DialogRect(312, 10, 174, 13));
  auto* font = Button(this, kIdFont, QStringLiteral("Font..."), DialogRect(312, 27, 30, 13));
  auto* copyright =
      Button(this, kIdCopyright, QString::fromUtf8("\u00A9"), DialogRect(344, 27, 14, 13));
  auto* registered =
      Button(this, kIdRegistered, QString::fromUtf8("\u00AE"), DialogRect(360, 27, 14, 13));
  auto* insertDate =
      Button(this, kIdInsertDate, QStringLiteral("Insert Date"), DialogRect(376, 27, 48, 13));
  textColour_ = new controls::ColourPanel(this);
  textColour_->setObjectName(QString::number(kIdTextColourPanel));
  textColour_->setGeometry(DialogRect(426, 24, 39, 16));
  auto* colourButton =
      Button(this, kIdTextColour, QStringLiteral("..."), DialogRect(468, 27, 16, 13));
  Caption(this, QStringLiteral("Text color:"), DialogRect(426, 40, 50, 8));

  BuildPositionControls(52);
  BuildOpacityControls(100, QStringLiteral("Text Opacity"));

  // Captions and boxes here are a little wider than the first layout, which clipped
  // "Background Opacity:", "Bottom:" and the colour button's text in today's fonts.
  auto* background = new QGroupBox(QStringLiteral("Background"), this);
  background->setGeometry(DialogRect(306, 130, 186, 74));
  background_ = Check(this, kIdBackground, QStringLiteral("Enable Text Background"),
                      DialogRect(312, 140, 120, 10));
  backgroundColour_ = new controls::ColourPanel(this);
  backgroundColour_->setObjectName(QString::number(kIdBackgroundColourPanel));
  backgroundColour_->setGeometry(DialogRect(312, 152, 39, 16));
  backgroundButton_ = Button(this, kIdBackgroundColour, QStringLiteral("Set Background Color..."),
                             DialogRect(356, 154, 128, 13));
  Caption(this, QStringLiteral("Background Opacity:"), DialogRect(312, 174, 86, 9));
  backgroundOpacity_ = NumberBox(this, kIdBackgroundOpacity, DialogRect(400, 172, 28, 12));
  backgroundOpacitySpin_ = Spin(this, kIdBackgroundOpacitySpin, DialogRect(429, 172, 9, 12));
  roundCorners_ =
      Check(this, kIdRoundCorners, QStringLiteral("Round Corners"), DialogRect(312, 189, 78, 10));
  fitWidth_ =
      Check(this, kIdFitWidth, QStringLiteral("Fit by image width"), DialogRect(392, 189, 90, 10));

  auto* marginsGroup = new QGroupBox(QStringLiteral("Margins"), this);
  marginsGroup->setGeometry(DialogRect(306, 206, 186, 44));
  // Each row gives a margin's caption, the `values_` field it edits, its upper limit, its two
  // control ids and its top-left corner. Left and right go up to 100, top and bottom up to 30.
  const struct {
    const char* caption;
    int32_t* value;
    int32_t limit;
    int edit, spin, x, y;
  } layout[4] = {
      {"Left:", &values_.marginLeft, 100, kIdMarginLeft, kIdMarginLeftSpin, 312, 217},
      {"Right:", &values_.marginRight, 100, kIdMarginRight, kIdMarginRightSpin, 400, 217},
      {"Top:", &values_.marginTop, 30, kIdMarginTop, kIdMarginTopSpin, 312, 233},
      {"Bottom:", &values_.marginBottom, 30, kIdMarginBottom, kIdMarginBottomSpin, 400, 233},
  };
  // Within a row, the caption sits 2 units lower than the boxes, the edit box starts 35 units
  // right of the caption and the spin 64 units right. `margins_[i]` keeps a pointer into
  // `values_`, which lives as long as the page does.
  for (int i = 0; i < 4; ++i) {
    Caption(this, QString::fromUtf8(layout[i].caption),
            DialogRect(layout[i].x, layout[i].y + 2, 34, 9));
    QLineEdit* edit =
        NumberBox(this, layout[i].edit, DialogRect(layout[i].x + 35, layout[i].y, 28, 12));
    margins_[i] = {layout[i].value, layout[i].limit, edit};
    marginSpins_[i] = Spin(this, layout[i].spin, DialogRect(layout[i].x + 64, layout[i].y, 9, 12));
  }

  // The page's own values into its boxes, quietly.
  {
    // Without the blocker, setting the index would reach `OnAnchor`, which resets both offsets to
    // 10 and would lose the stored ones. An anchor outside `[0, kAnchorCount)` leaves the combo
    // with no selection, and `OnAnchor` ignores index -1.
    QSignalBlocker block(anchor_);
    anchor_->setCurrentIndex(values_.textAnchor >= 0 && values_.textAnchor < imaging::watermark::kAnchorCount
                                 ? values_.textAnchor
                                 : -1);
  }
  slider_->SetValue(static_cast<float>(values_.textOpacity));
  WriteOffsets();
  WriteOpacity();
  WriteText();
  textColour_->SetColour(values_.textColor);
  WriteBackground();

  // Sends the page's values to the preview before it builds its base image, loads the logo and
  // draws for the first time.
  PushToPreview();
  preview_->SetSourcePath(sourcePath_);
  preview_->BuildBaseImage();
  preview_->LoadLogo();
  preview_->Redraw(false);
  preview_->ScrollToAnchor();
  RefreshEnabling();

  // `guard_` skips this handler when the code itself writes the box through `WriteText`. Only
  // typing updates the text, redraws and re-checks which controls are enabled.
  connect(text_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (guard_) return;
    values_.watermarkText = t.toStdString();
    Redraw();
    RefreshEnabling();
  });
  connect(copyright, &QPushButton::clicked, this, [this] { OnAppend("\u00A9"); });
  connect(registered, &QPushButton::clicked, this, [this] { OnAppend("\u00AE"); });
  connect(insertDate, &QPushButton::clicked, this, [this] { OnInsertDate(); });
  connect(font, &QPushButton::clicked, this, [this] { OnFont(); });
  connect(colourButton, &QPushButton::clicked, this, [this] { OnColour(false); });
  connect(textColour_, &controls::ColourPanel::Clicked, this, [this] { OnColour(false); });
  connect(backgroundButton_, &QPushButton::clicked, this, [this] { OnColour(true); });
  connect(backgroundColour_, &controls::ColourPanel::Clicked, this, [this] { OnColour(true); });
  // `WriteText` is guarded, so the handler above does not run. Clearing the text therefore needs
  // its own `RefreshEnabling`, which disables the offsets, opacity and Erase.
  connect(erase_, &QPushButton::clicked, this, [this] {
    values_.watermarkText.clear();
    WriteText();
    RefreshEnabling();
    Redraw();
  });
  // The lambdas capture the index `i` rather than a reference to `margins_[i]`, and the handlers
  // then change `*margin.value` inside `values_`.
  for (int i = 0; i < 4; ++i) {
    connect(margins_[i].edit, &QLineEdit::textChanged, this,
            [this, i] { OnMarginEdit(margins_[i]); });
    connect(marginSpins_[i], &controls::SpinControl::Notify, this,
            [this, i](int code, int step) { OnMarginSpin(margins_[i], code, step); });
  }
  connect(backgroundOpacity_, &QLineEdit::textChanged, this, [this] { OnBackgroundOpacityEdit(); });
  connect(backgroundOpacitySpin_, &controls::SpinControl::Notify, this,
          [this](int code, int step) { OnBackgroundOpacitySpin(code, step); });
  connect(background_, &QCheckBox::clicked, this, [this](bool on) {
    values_.backgroundEnabled = on ? 1 : 0;
    RefreshEnabling();
    Redraw();
  });
  connect(roundCorners_, &QCheckBox::clicked, this, [this](bool on) {
    values_.roundCorners = on ? 1 : 0;
    Redraw();
  });
  connect(fitWidth_, &QCheckBox::clicked, this, [this](bool on) {
    values_.fitToWidth = on ? 1 : 0;
    Redraw();
  });
}

previews::MarkPosControl* TextPage::Preview() const { return preview_; }

void TextPage::SetFontChooserForTesting(
    std::function<std::optional<imaging::text::FontSpec>(const imaging::text::FontSpec&)> chooser) {
  FontChooser() = std::move(chooser);
}

// `text` starts as the whole working copy. Its logo fields are then overwritten with the preview's
// current ones, so the assignment replaces only the text fields. The logo page's half, already in
// the preview, survives each redraw.
void TextPage::PushToPreview() {
  imaging::watermark::WatermarkSettings& marks = preview_->Marks();
  imaging::watermark::WatermarkSettings text = values_;
  // Everything but the logo half, which comes from the logo page.
  CopyLogoHalf(marks, text);
  marks = text;
}

// The other page's logo fields go into the preview first. `PushToPreview` then keeps them while it
// refreshes the text fields, so the redraw shows both halves.
void TextPage::TakeOtherHalf(const imaging::watermark::WatermarkSettings& other) {
  CopyLogoHalf(other, preview_->Marks());
  preview_->LoadLogo();
  PushToPreview();
  preview_->Redraw(true);
}

// Copies only the text half, including `dateSource`. The logo fields of `settings` are left as
// they are.
void TextPage::WriteTo(imaging::watermark::WatermarkSettings& settings) const {
  settings.watermarkText = values_.watermarkText;
  settings.textFont = values_.textFont;
  settings.textColor = values_.textColor;
  settings.textOpacity = values_.textOpacity;
  settings.textAnchor = values_.textAnchor;
  settings.textOffsetX = values_.textOffsetX;
  settings.textOffsetY = values_.textOffsetY;
  settings.backgroundEnabled = values_.backgroundEnabled;
  settings.backgroundColor = values_.backgroundColor;
  settings.marginLeft = values_.marginLeft;
  settings.marginRight = values_.marginRight;
  settings.marginTop = values_.marginTop;
  settings.marginBottom = values_.marginBottom;
  settings.roundCorners = values_.roundCorners;
  settings.backgroundOpacity = values_.backgroundOpacity;
  settings.dateSource = values_.dateSource;
  settings.fitToWidth = values_.fitToWidth;
}

void TextPage::WriteText() { WriteGuarded(text_, QString::fromStdString(values_.watermarkText)); }

void TextPage::WriteBackground() {
  background_->setChecked(values_.backgroundEnabled != 0);
  backgroundColour_->SetColour(values_.backgroundColor);
  roundCorners_->setChecked(values_.roundCorners != 0);
  fitWidth_->setChecked(values_.fitToWidth != 0);
  // The fraction is shown as a whole percent, truncated toward zero: 0.5 is shown as 50.
  WriteGuarded(backgroundOpacity_,
               QString::number(static_cast<int32_t>(values_.backgroundOpacity * 100.0f)));
  for (Margin& margin : margins_) WriteGuarded(margin.edit, QString::number(*margin.value));
}

void TextPage::RefreshEnabling() {
  // The background checkbox itself stays enabled, so the box can always be switched back on.
  const bool text = !values_.watermarkText.empty();
  for (QWidget* widget : std::initializer_list<QWidget*>{offsetX_, offsetY_, spinX_, spinY_,
                                                         slider_, opacity_, erase_}) {
    widget->setEnabled(text);
  }
  const bool box = values_.backgroundEnabled != 0;
  for (QWidget* widget :
       std::initializer_list<QWidget*>{backgroundColour_, backgroundButton_, backgroundOpacity_,
                                       backgroundOpacitySpin_, roundCorners_, fitWidth_}) {
    widget->setEnabled(box);
  }
  for (int i = 0; i < 4; ++i) {
    margins_[i].edit->setEnabled(box);
    marginSpins_[i]->setEnabled(box);
  }
}

// The sign's UTF-8 bytes are appended to the stored text. `WriteText` is guarded, which is why
// enabling and redrawing are done here.
void TextPage::OnAppend(const char* sign) {
  values_.watermarkText += sign;
  WriteText();
  RefreshEnabling();
  Redraw();
}

void TextPage::OnInsertDate() {
  InsertedDate inserted;
  // A cancelled dialog changes nothing.
  if (!RunInsertDateDialog(this, sourcePath_, values_.dateSource, &inserted)) return;
  values_.dateSource = inserted.dateSource;
  // The previews read the date source from the settings, so it is kept at once.
  imaging::watermark::GetWatermarkSettings()->dateSource = inserted.dateSource;
  // A space and the template are appended even when the text was empty, so "" becomes " " followed
  // by the template.
  values_.watermarkText += " " + inserted.templateText;
  WriteText();
  RefreshEnabling();
  Redraw();
}

void TextPage::OnFont() {
  std::optional<imaging::text::FontSpec> chosen;
  // When a chooser has been installed with `SetFontChooserForTesting`, it replaces the dialog. It
  // gets the current font, and returning no value leaves the font unchanged.
  if (FontChooser()) {
    chosen = FontChooser()(values_.textFont);
  } else {
    bool ok = false;
    const QFont font =
        QFontDialog::getFont(&ok, QFontFromFontSpec(values_.textFont), this, QStringLiteral("Font"),
                             QFontDialog::DontUseNativeDialog);
    if (ok) chosen = FontSpecFromQFont(font);
  }
  // A cancelled choice keeps the old font. No box shows the font, so only the preview changes.
  if (!chosen) return;
  values_.textFont = *chosen;
  Redraw();
}

void TextPage::OnColour(bool background) {
  // A reference to the chosen field lets one path handle both colours. The current colour is
  // passed as the dialog's starting value.
  uint32_t& colour = background ? values_.backgroundColor : values_.textColor;
  const std::optional<uint32_t> chosen = controls::ChooseColour(this, colour);
  if (!chosen) return;
  colour = *chosen;
  (background ? backgroundColour_ : textColour_)->SetColour(colour);
  Redraw();
}

void TextPage::OnMarginEdit(Margin& margin) {
  // The value is clamped to `[0, limit]`, while the box keeps whatever was typed. For example,
  // "250" in Top stores 30 but still shows 250.
  if (guard_) return;
  *margin.value = ClampedInt(NumberBoxValue(margin.edit->text()), 0, margin.limit);
  Redraw();
}

void TextPage::OnMarginSpin(Margin& margin, int code, int step) {
  // Other spin notifications are ignored. The sum is taken in 64 bits before clamping, so a top
  // margin at 30 stepped by +1 stays 30.
  if (code != controls::SpinControl::kStepCode && code != controls::SpinControl::kReleaseCode) return;
  *margin.value = ClampedInt(int64_t{*margin.value} + step, 0, margin.limit);
  WriteGuarded(margin.edit, QString::number(*margin.value));
  LiveRedraw(code);
}

void TextPage::OnBackgroundOpacityEdit() {
  if (guard_) return;
  // The box holds a percent. "150" clamps to 1.0 and "-5" clamps to 0.
  const float value = static_cast<float>(NumberBoxValue(backgroundOpacity_->text())) * 0.01f;
  values_.backgroundOpacity = std::clamp(value, 0.0f, 1.0f);
  Redraw();
}

void TextPage::OnBackgroundOpacitySpin(int code, int step) {
  if (code != controls::SpinControl::kStepCode && code != controls::SpinControl::kReleaseCode) return;
  // The step is added to the truncated current percent and the result is kept within 0..100. For
  // example, 0.5 with step -1 gives 49, stored as 0.49.
  const int32_t percent =
      ClampedInt(int64_t{step} + static_cast<int32_t>(values_.backgroundOpacity * 100.0f), 0, 100);
  values_.backgroundOpacity = static_cast<float>(percent) * 0.01f;
  WriteGuarded(backgroundOpacity_, QString::number(percent));
  LiveRedraw(code);
}

}  // namespace velmora::gui::watermarks
