// Picking a colour: the colour panel control, the "Web:" text of a colour, the colour
// dialog with the program's custom colours, and the bar that joins them.
//
// Colours are platform colour values (red in the low byte, then green, then blue).
//
// Use the whole bar where a dialog offers a background colour:
//   auto* bar = new controls::ColourBar(QStringLiteral("Background Color:"), dialog);
//   bar->setGeometry(...);                 // lays its five parts out left to right
//   bar->SetColour(settings.background);   // shows it without notifying
//   connect(bar, &controls::ColourBar::ColourChanged, dialog, &Dialog::OnColour);
// ColourChanged fires after "..." closes with OK and on every edit of the "Web:" field;
// the field keeps the typed text until the colour is next set from elsewhere.
// Use ColourPanel alone when only the swatch is wanted (Clicked() asks for a dialog).
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/gui/framework/own_control.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::gui::controls {

// Characters 1-2, 3-4 and 5-6 as red, green and blue hexadecimal pairs, either case;
// a missing character counts as "0" and any other character as 0.
uint32_t ParseWebColour(std::string_view text);
// Six upper-case hexadecimal digits, red first.
std::string WebColourText(uint32_t colourValue);

// The colour dialog's 16 custom colours, shared by every colour dialog of the process;
// they start as the program's own set and keep what the user changes.
std::array<uint32_t, 16>& CustomColours();

// Opens the colour dialog, fully opened and preset to `colourValue`; the chosen colour,
// or nothing on Cancel.
std::optional<uint32_t> ChooseColour(QWidget* parent, uint32_t colourValue);
// Replaces the dialog for tests (an empty function restores it).
void SetColourChooserForTesting(std::function<std::optional<uint32_t>(uint32_t)> chooser);

class ColourPanel : public framework::OwnControl {
  Q_OBJECT

 public:
  static constexpr int kFramePicture = 246;
  static constexpr uint32_t kStartColour = 0xFFFFFFu;

  explicit ColourPanel(QWidget* parent = nullptr);

  uint32_t Colour() const { return colour_; }
  void SetColour(uint32_t colourValue);
  // Where the colour is shown.
  static QRect SwatchRect() { return QRect(6, 5, 46, 18); }

  QSize sizeHint() const override { return QSize(58, 26); }

 signals:
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  uint32_t colour_ = kStartColour;
};

class ColourBar : public QWidget {
  Q_OBJECT

 public:
  // An empty caption leaves the caption out.
  explicit ColourBar(const QString& caption, QWidget* parent = nullptr);

  uint32_t Colour() const;
  // Shows the colour in the panel and the "Web:" field without notifying.
  void SetColour(uint32_t colourValue);

  ColourPanel* Panel() const { return panel_; }
  QPushButton* ChooseButton() const { return choose_; }
  QLineEdit* WebField() const { return web_; }

 signals:
  void ColourChanged(uint32_t colourValue);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Choose();
  void WebEdited(const QString& text);
  void Layout();

  QLabel* caption_ = nullptr;
  ColourPanel* panel_ = nullptr;
  QPushButton* choose_ = nullptr;
  QLabel* webLabel_ = nullptr;
  QLineEdit* web_ = nullptr;
};

}  // namespace velmora::gui::controls
