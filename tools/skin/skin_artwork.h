// The skin's pictures: the six skinned buttons in each of their looks, and the small
// parts the window sheet draws with (the combo box arrow, the check marks). Everything
// is drawn in logical pixels and rendered at a scale, so the same drawing gives the
// normal picture (scale 1) and its double-density twin (scale 2).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/pictures/paint.h"

namespace velmora::tools::skin {

using pictures::Canvas;
using pictures::Colour;

enum class Look { kNormal, kFocus, kHover, kPressed, kDisabled };

// The looks in the order their style rules must come: a later rule wins over an earlier
// one of the same weight, so hover beats focus and disabled beats everything.
inline constexpr Look kLooks[] = {Look::kNormal, Look::kFocus, Look::kHover, Look::kPressed,
                                  Look::kDisabled};

// The style sheet's state for the look ("" for normal, then ":focus", ":hover", ...).
const char* LookState(Look look);
// Appended to a picture's name for the look ("" for normal, "-focus", "-hover", ...).
const char* LookSuffix(Look look);

// A plain button face, shared by the window sheet's gradients and the drawn buttons.
struct FaceColours {
  Colour top, bottom, border, text;
};
FaceColours FaceFor(Look look);

// One drawn button: the element it skins, the base name of its pictures and its size.
struct ButtonArt {
  std::string element;
  std::string picture;
  int width, height;
  Canvas (*draw)(Look look, int scale);
};
const std::vector<ButtonArt>& SkinnedButtons();

// Small parts of the window sheet (the combo box arrow, the check box and radio button
// indicators), each one picture drawn at a scale.
struct PartArt {
  std::string picture;  // with ".png"
  int width, height;
  std::function<Canvas(int scale)> draw;
};
const std::vector<PartArt>& SheetParts();
// The indicator picture of a check box (or radio button), ticked (or dotted) or not.
std::string IndicatorPicture(bool radio, bool on, Look look);

}  // namespace velmora::tools::skin
