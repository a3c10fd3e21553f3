/*
 * Builds the borderless full-size window around a previews::FullSizeView. The constructor sizes
 * the window from the picture and trims it to the screen's free area when it is too large, then
 * centres it. resizeEvent keeps the view inset by kEdge on every side, and RunFullSizeView shows
 * the window modally.
 */
#include "app/gui/full_size_dialog.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

#include "app/gui/dialog_look.h"
#include "app/gui/previews/full_size_view.h"

namespace velmora::gui {
namespace {

constexpr int kEdge = 2;  // the view keeps this far from every side

}  // namespace

FullSizeDialog::FullSizeDialog(QWidget* parent, const std::string& sourcePath)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("160");
  view_ = new previews::FullSizeView(sourcePath, this);

  // Focus given to the dialog passes to the view, so its keys reach the view.
  setFocusProxy(view_);
  // A 101 x 50 picture gives (111 / 2) * 2 = 110 by (60 / 2) * 2 = 60, so the view inside is 106 x
  // 56.
  QSize size = WindowSizeFor(view_->PictureSize());
  QScreen* screen = parent != nullptr && parent->screen() != nullptr
                        ? parent->screen()
                        : QGuiApplication::primaryScreen();
  // A result larger than the screen's free area opens fitted to that area.
  const QRect free = screen != nullptr ? screen->availableGeometry() : QRect();
  const bool tooLarge =
      !free.isEmpty() && (size.width() > free.width() || size.height() > free.height());
  if (tooLarge) size = size.boundedTo(free.size());
  resize(size);
  view_->setGeometry(kEdge, kEdge, size.width() - 2 * kEdge, size.height() - 2 * kEdge);

  // A trimmed window is centred on the free area, one that fits is centred on the whole screen,
  // and with no screen it keeps its default position.
  if (tooLarge) {
    move(free.x() + free.width() / 2 - size.width() / 2,
         free.y() + free.height() / 2 - size.height() / 2);
  } else if (screen != nullptr) {
    const QRect area = screen->geometry();
    move(area.x() + area.width() / 2 - size.width() / 2,
         area.y() + area.height() / 2 - size.height() / 2);
  }
}

QSize FullSizeDialog::WindowSizeFor(QSize picture) {
  if (picture.isEmpty()) return {8, 8};
  return {2 * ((picture.width() + 10) / 2), 2 * ((picture.height() + 10) / 2)};
}

void FullSizeDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const QSize size = event->size();
  // qMax keeps the view's size from going negative when the window is under 4 pixels wide or high.
  view_->setGeometry(kEdge, kEdge, qMax(0, size.width() - 2 * kEdge),
                     qMax(0, size.height() - 2 * kEdge));
}

void RunFullSizeView(QWidget* parent, const std::string& sourcePath) {
  FullSizeDialog dialog(parent, sourcePath);
  ExecWindowModal(dialog);
}

}  // namespace velmora::gui
