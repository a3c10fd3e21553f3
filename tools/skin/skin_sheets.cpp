/*
 * Builds the Qt style sheet text of the skin from the artwork's colours and picture names.
 * WindowSheet puts together a push button rule for each look, a fixed block of window rules whose
 * "@NAME@" placeholders Filled replaces, and then the check box and radio button indicator rules.
 * ButtonSheet gives one skinned button a border image for each look. Colours from FaceFor reach
 * the sheet as CSS text through Css. Rules are appended in kLooks order, because a later rule of
 * the same weight wins over an earlier one.
 */
#include "tools/skin/skin_sheets.h"

#include <string_view>
#include <utility>
#include <vector>

namespace velmora::tools::skin {
namespace {

// Each channel goes through pictures::ToByte, and the result is an opaque CSS rgb() function, for
// example "rgb(20, 36, 54)".
std::string Css(const Colour& c) {
  return "rgb(" + std::to_string(pictures::ToByte(c.r)) + ", " +
         std::to_string(pictures::ToByte(c.g)) + ", " + std::to_string(pictures::ToByte(c.b)) + ")";
}

// Every "@NAME@" in `text` replaced by its value.
std::string Filled(std::string text,
                   const std::vector<std::pair<std::string_view, std::string>>& values) {
  // Keys are filled in the order they are given, so a value that contains a later key is filled
  // too. A key with no entry stays in the text as "@NAME@".
  for (const auto& [name, value] : values) {
    const std::string key = "@" + std::string(name) + "@";
    // The search resumes just past the inserted value, so a value that contains its own key is not
    // replaced again, and the loop cannot run forever.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
      text.replace(at, key.size(), value);
      at += value.size();
    }
  }
  return text;
}

// A push button's colours in one look: a vertical gradient with a lit top line.
std::string ButtonRule(Look look) {
  const FaceColours face = FaceFor(look);
  // The lit line takes the first tenth of the gradient. Pressed darkens it so the face looks
  // pushed in; every other look lightens it.
  const Colour lit =
      look == Look::kPressed ? pictures::Darker(face.top, 0.2) : pictures::Lighter(face.top, 0.3);
  return Filled(R"(QPushButton@STATE@ {
  color: @TEXT@;
  background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                    stop: 0 @LIT@, stop: 0.1 @TOP@, stop: 1 @BOTTOM@);
  border-color: @BORDER@;
}
)",
                {{"STATE", LookState(look)},
                 {"TEXT", Css(face.text)},
                 {"LIT", Css(lit)},
                 {"TOP", Css(face.top)},
                 {"BOTTOM", Css(face.bottom)},
                 {"BORDER", Css(face.border)}});
}

// The indicator rules of check boxes (or radio buttons), in the order the states must
// come: hover, pressed, then disabled win over the plain state.
std::string IndicatorRules(bool radio) {
  // Every indicator is 13x13 pixels, the same size the indicator pictures are drawn at.
  const std::string widget = radio ? "QRadioButton" : "QCheckBox";
  std::string s = widget + "::indicator { width: 13px; height: 13px; }\n";
  for (const bool on : {false, true}) {
    // Focus is left out, so a focused indicator keeps the picture of its other state. Each rule
    // reads like "QCheckBox::indicator:checked:hover { image: url(skin:NAME); }".
    for (const Look look : {Look::kNormal, Look::kHover, Look::kPressed, Look::kDisabled}) {
      s += widget + "::indicator" + (on ? ":checked" : ":unchecked") + LookState(look) +
           " { image: url(skin:" + IndicatorPicture(radio, on, look) + "); }\n";
    }
  }
  return s;
}

// Everything but the push buttons and the indicators.
constexpr std::string_view kWindowRules = R"(
/* Texts on the panel. */
QCheckBox, QRadioButton { color: white; }
QCheckBox:disabled, QRadioButton:disabled { color: rgb(184, 204, 222); }
QGroupBox {
  color: white;
  border: 1px solid rgba(255, 255, 255, 130);
  border-radius: 3px;
  margin-top: 6px;
}
QGroupBox::title {
  subcontrol-origin: margin;
  subcontrol-position: top left;
  left: 7px;
  padding: 0px 2px;
  color: white;
}

/* Fields: light, with dark text; the focus shows as a yellow edge. */
QLineEdit {
  color: @TEXT@;
  background-color: rgb(250, 252, 255);
  border: 1px solid @EDGE@;
  border-radius: 2px;
  padding: 0px 2px;
  selection-color: white;
  selection-background-color: @SELECTION@;
}
QLineEdit:focus { border-color: @FOCUS@; }
QLineEdit:read-only { background-color: rgb(230, 237, 244); }
QLineEdit:disabled { color: rgb(104, 120, 136); background-color: rgb(208, 220, 232); }
/* Fields inside other fields draw no frame of their own. */
QAbstractSpinBox QLineEdit, QComboBox QLineEdit {
  border: none;
  padding: 0px;
  background-color: transparent;
}
QComboBox {
  color: @TEXT@;
  background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                    stop: 0 white, stop: 1 rgb(222, 232, 242));
  border: 1px solid @EDGE@;
  border-radius: 2px;
  padding: 0px 2px 0px 3px;  /* the drop-down takes its own room */
  selection-color: white;
  selection-background-color: @SELECTION@;
}
QComboBox:hover {
  background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                    stop: 0 white, stop: 1 rgb(236, 244, 252));
}
QComboBox:focus { border-color: @FOCUS@; }
QComboBox:disabled { color: rgb(104, 120, 136); background-color: rgb(208, 220, 232); }
QComboBox::drop-down {
  subcontrol-origin: padding;
  subcontrol-position: top right;
  width: 13px;
  border-left: 1px solid rgb(160, 184, 208);
}
QComboBox::down-arrow { image: url(skin:combo_arrow.png); width: 9px; height: 5px; }
QComboBox::down-arrow:disabled { image: url(skin:combo_arrow-disabled.png); }
QComboBox::down-arrow:on { top: 1px; }
QComboBox QAbstractItemView {
  color: @TEXT@;
  background-color: white;
  border: 1px solid @EDGE@;
  selection-color: white;
  selection-background-color: @SELECTION@;
  outline: 0px;
}

/* Buttons that a layout places (message boxes, the standard dialogs) get room to
   breathe; the program's own buttons keep the sizes their dialogs give them. */
QDialogButtonBox QPushButton { padding: 3px 10px; min-width: 56px; }

/* Tool tips and message boxes: dark text on a light ground. */
QToolTip {
  color: @TEXT@;
  background-color: rgb(248, 251, 254);
  border: 1px solid @EDGE@;
  padding: 1px 2px;
}
QMessageBox { background-color: rgb(240, 244, 249); }
QMessageBox QLabel { color: @TEXT@; }

/* The standard dialogs keep their light ground, so their texts stay dark. */
QFileDialog QCheckBox, QFileDialog QRadioButton, QFileDialog QGroupBox,
QFontDialog QCheckBox, QFontDialog QRadioButton, QFontDialog QGroupBox,
QColorDialog QCheckBox, QColorDialog QRadioButton, QColorDialog QGroupBox,
QInputDialog QCheckBox, QMessageBox QCheckBox { color: @TEXT@; }
QFileDialog QGroupBox::title, QFontDialog QGroupBox::title,
QColorDialog QGroupBox::title { color: @TEXT@; }
QFileDialog QGroupBox, QFontDialog QGroupBox, QColorDialog QGroupBox {
  border-color: rgba(20, 36, 54, 90);
}
)";

// The sheet always names the scale 1 picture, and the style engine finds the "@2x" twin itself. A
// 0 slice on every side with stretch scales the whole picture to the button's size.
std::string BorderImage(const ButtonArt& button, Look look) {
  return "border-image: url(skin:" + PictureName(button, look, 1) + ") 0 0 0 0 stretch stretch;";
}

}  // namespace

std::string PictureName(const ButtonArt& button, Look look, int scale) {
  return button.picture + LookSuffix(look) + (scale == 2 ? "@2x" : "") + ".png";
}

std::string WindowSheet() {
  // The text keeps the room the fixed layouts give it: no paddings beyond a few pixels.
  std::string s = R"(/* Push buttons: steel blue, lit from the top. */
QPushButton {
  border: 1px solid;
  border-radius: 3px;
  padding: 0px 3px;
}
)";
  // Rules go in kLooks order, so disabled comes last and overrides pressed, hover and focus.
  for (const Look look : kLooks) s += ButtonRule(look);
  // The dark border marks the default button only while it is unfocused and enabled, so the focus
  // and disabled rules keep their own borders.
  s += "QPushButton:default:!focus:!disabled { border-color: rgb(10, 30, 52); }\n";
  // The window rules share these four colours: dark text, the field edge, the selection ground and
  // the yellow focus edge.
  s += Filled(std::string(kWindowRules), {{"TEXT", "rgb(20, 36, 54)"},
                                          {"EDGE", "rgb(30, 62, 96)"},
                                          {"SELECTION", "rgb(65, 124, 173)"},
                                          {"FOCUS", "rgb(255, 214, 102)"}});
  s += "\n/* Check box and radio button indicators. */\n";
  // Check box rules come first, then the radio button rules.
  s += IndicatorRules(false);
  s += IndicatorRules(true);
  return s;
}

std::string ButtonSheet(const ButtonArt& button) {
  // The picture is the whole button: no frame, no ground, no room for text.
  std::string s =
      "QPushButton {\n  border: none;\n  padding: 0px;\n  background: transparent;\n  " +
      BorderImage(button, Look::kNormal) + "\n}\n";
  // Normal is skipped because the base rule above already carries its picture together with the
  // reset of frame, padding and ground.
  for (const Look look : kLooks) {
    if (look == Look::kNormal) continue;
    s += std::string("QPushButton") + LookState(look) + " { " + BorderImage(button, look) + " }\n";
  }
  return s;
}

}  // namespace velmora::tools::skin
