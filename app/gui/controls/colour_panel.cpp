/*
 * Converts colour values (red in the low byte) to and from six-digit hexadecimal text and runs
 * Qt's colour dialog with a process-wide set of 16 custom colours. ColourPanel paints a swatch
 * over its frame picture and reports left clicks. ColourBar joins the panel, a "..." button and a
 * "Web:" field. A click on the panel or the button goes through ChooseColour, or the test
 * override, while typing parses the text straight into the panel. Layout places the parts left to
 * right, vertically centred, at every resize.
 */
#include "app/gui/controls/colour_panel.h"

#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cstdio>

#include "app/gui/framework/dialog_units.h"

namespace velmora::gui::controls {
namespace {

// Any other character counts as 0, so "G1" reads as 0x01 instead of failing.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// The low byte is red, so 0x0000FF is pure red and 0xFF0000 pure blue.
QColor ToQColor(uint32_t value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

uint32_t FromQColor(const QColor& colour) {
  return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
         static_cast<uint32_t>(colour.blue()) << 16;
}

// An empty function means ChooseColour opens the real dialog.
std::function<std::optional<uint32_t>(uint32_t)>& ChooserOverride() {
  static std::function<std::optional<uint32_t>(uint32_t)> chooser;
  return chooser;
}

}  // namespace

uint32_t ParseWebColour(std::string_view text) {
  // Positions past the end read as '0'. "F" parses as red 0xF0 with green and blue 0, and "FF8000"
  // gives 0x0080FF.
  const auto at = [&](size_t i) { return i < text.size() ? text[i] : '0'; };
  uint32_t value = 0;
  for (size_t channel = 0; channel < 3; ++channel) {
    const int byte = HexDigit(at(2 * channel)) * 16 + HexDigit(at(2 * channel + 1));
    value |= static_cast<uint32_t>(byte) << (8 * channel);
  }
  return value;
}

std::string WebColourText(uint32_t colourValue) {
  // Six digits and the terminator fit in eight bytes.
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", colourValue & 0xFF, (colourValue >> 8) & 0xFF,
                (colourValue >> 16) & 0xFF);
  return text;
}

std::array<uint32_t, 16>& CustomColours() {
  static std::array<uint32_t, 16> colours = {
      13828050u, 65535u,    16711935u, 12513430u, 13793535u, 15733990u, 16777160u, 16773139u,
      90u,       12454410u, 13801160u, 7929600u,  15794010u, 720895u,   16714290u, 65380u};
  return colours;
}

void SetColourChooserForTesting(std::function<std::optional<uint32_t>(uint32_t)> chooser) {
  ChooserOverride() = std::move(chooser);
}

std::optional<uint32_t> ChooseColour(QWidget* parent, uint32_t colourValue) {
  if (ChooserOverride()) return ChooserOverride()(colourValue);
  auto& custom = CustomColours();
  // Limited both by the dialog's own count and by the 16 stored colours.
  const int count = std::min<int>(QColorDialog::customCount(), static_cast<int>(custom.size()));
  for (int i = 0; i < count; ++i) QColorDialog::setCustomColor(i, ToQColor(custom[i]));
  // Qt's own dialog always shows the custom colours: it is "fully opened".
  QColorDialog dialog(ToQColor(colourValue), parent);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // The custom colours are read back whether the dialog was accepted or cancelled, so the user's
  // edits to them are kept either way.
  for (int i = 0; i < count; ++i) custom[i] = FromQColor(QColorDialog::customColor(i));
  if (!accepted) return std::nullopt;
  return FromQColor(dialog.selectedColor());
}

ColourPanel::ColourPanel(QWidget* parent) : framework::OwnControl({kFramePicture}, parent) {}

void ColourPanel::SetColour(uint32_t colourValue) {
  // Only the low 24 bits are kept, so Colour() never returns a high byte.
  colour_ = colourValue & 0xFFFFFFu;
  update();
}

void ColourPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FillPanel(painter);
  DrawPicture(painter, -1, -1, kFramePicture);
  painter.fillRect(SwatchRect(), ToQColor(colour_));
}

void ColourPanel::mousePressEvent(QMouseEvent* event) {
  // Other buttons are ignored so the parent can handle them.
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  emit Clicked();
}

ColourBar::ColourBar(const QString& caption, QWidget* parent) : QWidget(parent) {
  if (!caption.isEmpty()) {
    caption_ = new QLabel(caption, this);
    caption_->setObjectName(QStringLiteral("colourCaption"));
  }
  panel_ = new ColourPanel(this);
  panel_->setObjectName(QStringLiteral("colourPanel"));
  choose_ = new QPushButton(QStringLiteral("..."), this);
  choose_->setObjectName(QStringLiteral("colourChoose"));
  webLabel_ = new QLabel(QStringLiteral("Web:"), this);
  webLabel_->setObjectName(QStringLiteral("colourWebLabel"));
  web_ = new QLineEdit(this);
  web_->setObjectName(QStringLiteral("colourWeb"));
  web_->setMaxLength(6);
  web_->setFont(framework::DialogFont8());
  // Fills the "Web:" field with the panel's start colour, "FFFFFF".
  SetColour(panel_->Colour());
  connect(panel_, &ColourPanel::Clicked, this, &ColourBar::Choose);
  connect(choose_, &QPushButton::clicked, this, &ColourBar::Choose);
  // textEdited fires for the user's typing only, so setting the field never loops.
  connect(web_, &QLineEdit::textEdited, this, &ColourBar::WebEdited);
  Layout();
}

uint32_t ColourBar::Colour() const { return panel_->Colour(); }

void ColourBar::SetColour(uint32_t colourValue) {
  panel_->SetColour(colourValue);
  web_->setText(QString::fromStdString(WebColourText(panel_->Colour())));
}

void ColourBar::Choose() {
  // The dialog is parented to the bar's top-level window.
  const auto chosen = ChooseColour(window(), Colour());
  if (!chosen) return;
  SetColour(*chosen);
  emit ColourChanged(Colour());
}

void ColourBar::WebEdited(const QString& text) {
  // The field is not rewritten, so typed "f" stays as it is while the panel shows F00000.
  panel_->SetColour(ParseWebColour(text.toStdString()));
  emit ColourChanged(Colour());
}

void ColourBar::resizeEvent(QResizeEvent*) { Layout(); }

void ColourBar::Layout() {
  const int h = height();
  int x = 0;
  // Each part is centred vertically and followed by a 6-pixel gap.
  const auto place = [&](QWidget* w, int width, int controlHeight) {
    w->setGeometry(x, (h - controlHeight) / 2, width, controlHeight);
    x += width + 6;
  };
  if (caption_) place(caption_, caption_->sizeHint().width(), caption_->sizeHint().height());
  place(panel_, 58, 26);
  place(choose_, 26, 22);
  place(webLabel_, webLabel_->sizeHint().width(), webLabel_->sizeHint().height());
  // At least 56 pixels, or six zeros plus half of six W's, whichever is wider.
  place(web_,
        std::max(56, web_->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWW")) / 2 +
                         web_->fontMetrics().horizontalAdvance(QStringLiteral("000000"))),
        22);
}

}  // namespace velmora::gui::controls
