// Windows that fit the screen, and focus marks where the style shows none.
#pragma once

class QWidget;

namespace velmora::gui::framework {

// When the dialog is shown on a screen whose free area is smaller than the dialog, a
// resizable dialog takes the free area; one of a fixed size keeps its content at that
// size in a scroll area (following the keyboard focus), so every control, OK and
// Cancel included, can be reached.
void FitOnScreen(QWidget* dialog);

// Draws a dotted focus mark round the control whenever it has the keyboard focus
// (check boxes without text show none of their own).
void MarkFocus(QWidget* control);

// The mark itself, for controls that paint on their own.
void DrawFocusMark(QWidget& control);

}  // namespace velmora::gui::framework
