// Dialog layouts are written in dialog units; on screen one unit is 1.5 pixels across
// and 1.625 pixels down, truncated toward zero.
#pragma once

#include <QFont>
#include <QRect>
#include <QStringList>

namespace velmora::gui::framework {

constexpr int DialogUnitsToPixelsX(int units) { return units * 3 / 2; }
constexpr int DialogUnitsToPixelsY(int units) { return units * 13 / 8; }

// A control placed at (x, y) with size cx x cy, each converted on its own as dialog
// templates are.
inline QRect DialogRect(int x, int y, int cx, int cy) {
  return QRect(DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(cx),
               DialogUnitsToPixelsY(cy));
}

// A rectangle given by its edges (right and bottom exclusive), each edge converted.
inline QRect DialogEdgesRect(int left, int top, int right, int bottom) {
  const int l = DialogUnitsToPixelsX(left), t = DialogUnitsToPixelsY(top);
  return QRect(l, t, DialogUnitsToPixelsX(right) - l, DialogUnitsToPixelsY(bottom) - t);
}

// "MS Sans Serif" rarely exists on Linux; fontconfig substitutes it, and the list ends
// in a face every Debian system has.
inline QStringList DialogFontFamilies() {
  return {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
          QStringLiteral("DejaVu Sans")};
}

inline QFont DialogFont(qreal points, bool bold = false) {
  QFont font;
  font.setFamilies(DialogFontFamilies());
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// The dialogs' own font and the smaller one the labels use.
inline QFont DialogFont8() { return DialogFont(8); }
inline QFont LabelFont(bool bold) { return DialogFont(7.5, bold); }

}  // namespace velmora::gui::framework
