// The base of every own control: the panel colour, pictures taken from the built-in
// pictures by number, the hover rule, and flicker-free painting.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <initializer_list>
#include <map>

class QPainter;

namespace velmora::gui::framework {

inline constexpr QColor kPanelColour{65, 124, 173};
// The same colour as a platform colour value (red in the low byte).
inline constexpr uint32_t kPanelColourValue = 11369537u;
static_assert(kPanelColourValue == (65u | 124u << 8 | 173u << 16));

class OwnControl : public QWidget {
  Q_OBJECT

 public:
  // Loads the given built-in pictures once, drawn opaque (alpha ignored).
  explicit OwnControl(std::initializer_list<int> pictureNumbers, QWidget* parent = nullptr);

  // The picture loaded under `number`; a null image when it is missing or was never
  // asked for (a missing picture is simply not drawn).
  const QImage& Picture(int number) const;

  // The cursor is over the control and no button is held (or was, until it left).
  bool IsHovered() const { return hovered_; }

 protected:
  // Keeps a picture under `number`, replacing any loaded before.
  void SetPicture(int number, QImage picture);

  void FillPanel(QPainter& painter) const;
  // Draws picture `number` with its top-left corner at (x, y); nothing when missing.
  void DrawPicture(QPainter& painter, int x, int y, int number) const;
  // Draws picture `number` centred in the client area.
  void DrawPictureCentred(QPainter& painter, int number) const;

  // The last cursor position seen over or around the control, in its coordinates.
  QPoint LastCursor() const { return lastCursor_; }

  // The size of picture `number`, or `fallback` when it is missing.
  QSize PictureSize(int number, QSize fallback) const;

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::map<int, QImage> pictures_;
  bool hovered_ = false;
  QPoint lastCursor_{-1, -1};
};

}  // namespace velmora::gui::framework
