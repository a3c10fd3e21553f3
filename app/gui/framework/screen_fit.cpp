/*
 * Keeps dialogs within the available screen area and draws a dotted focus mark on chosen controls,
 * both through event filters owned by the widget they watch. On first show, a dialog that is too
 * big is shrunk if its minimum size allows. Otherwise its children are moved into a scroll area.
 * MarkFocus makes a control focusable and paints the mark after the control's own painting.
 */
#include "app/gui/framework/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

namespace velmora::gui::framework {
namespace {

// Room a title bar and borders take when the window is not framed yet.
const QSize kFrameAllowance(16, 40);

void Fit(QWidget* dialog) {
  const QScreen* screen = dialog->screen();
  if (screen == nullptr) return;
  const QRect free = screen->availableGeometry();
  QSize frame = dialog->frameGeometry().size() - dialog->size();
  // Before the native window exists the frame measures empty, so 16 by 40 pixels are reserved for
  // title bar and borders instead.
  if (frame.isEmpty() && !dialog->testAttribute(Qt::WA_WState_Created)) frame = kFrameAllowance;
  const QSize room = free.size() - frame;
  const QSize size = dialog->size();
  if (size.width() <= room.width() && size.height() <= room.height()) return;
  const bool fixed = dialog->minimumSize() == dialog->maximumSize();
  // A dialog whose minimum and maximum sizes are equal counts as fixed and always takes the
  // scrolling path.
  if (!fixed && dialog->minimumWidth() <= room.width() && dialog->minimumHeight() <= room.height()) {
    dialog->resize(size.boundedTo(room));
    dialog->move(free.topLeft());
    return;
  }
  // The content keeps its size and scrolls; the dialog's own painting shows through.
  auto* content = new QWidget;
  content->setObjectName("scrolledContent");
  const QList<QWidget*> children = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) {
    if (child->isWindow()) continue;
    const QRect place = child->geometry();
    const bool visible = !child->isHidden();
    // setParent hides the child, so its earlier visibility and geometry are restored.
    child->setParent(content);
    child->setGeometry(place);
    child->setVisible(visible);
  }
  content->setFixedSize(size);
  auto* area = new QScrollArea(dialog);
  area->setObjectName("screenFit");
  area->setFrameShape(QFrame::NoFrame);
  area->setWidget(content);
  area->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(area);
  // The fixed size is lifted and the window is sized to content plus scroll bars within the room.
  // Content of 900 by 700 on a room of 800 by 560 gives a window of 800 by 560.
  dialog->setMinimumSize(QSize(200, 150).boundedTo(room));
  dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  dialog->resize(QSize(size.width() + area->verticalScrollBar()->sizeHint().width(),
                       size.height() + area->horizontalScrollBar()->sizeHint().height())
                     .boundedTo(room));
  dialog->move(free.topLeft());
  // The connection lives as long as the scroll area. Focus moving into the content scrolls the
  // focused widget into view with 10 pixel margins.
  QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) {
    if (now != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(now)) {
      area->ensureWidgetVisible(now, 10, 10);
    }
  });
}

class ScreenFit : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // done_ makes the fit run once, on the first show; returning false lets the show go on.
    if (event->type() == QEvent::Show && !done_) {
      done_ = true;
      Fit(static_cast<QWidget*>(watched));
    }
    return false;
  }

 private:
  bool done_ = false;
};

class FocusMarker : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || painting_) return false;
    auto* control = static_cast<QWidget*>(watched);
    // The control paints itself first; the mark goes on top.
    painting_ = true;
    // The paint event is sent again with painting_ set so this filter lets it through, and the
    // original event is then swallowed.
    QApplication::sendEvent(control, event);
    painting_ = false;
    if (control->hasFocus()) DrawFocusMark(*control);
    return true;
  }

 private:
  bool painting_ = false;
};

}  // namespace

void FitOnScreen(QWidget* dialog) { dialog->installEventFilter(new ScreenFit(dialog)); }

void MarkFocus(QWidget* control) {
  control->installEventFilter(new FocusMarker(control));
  // Without a focus policy the control could never hold focus, and the mark would never be drawn.
  if (control->focusPolicy() == Qt::NoFocus) control->setFocusPolicy(Qt::StrongFocus);
}

void DrawFocusMark(QWidget& control) {
  QPainter painter(&control);
  QPen pen(Qt::white, 1, Qt::DotLine);
  painter.setPen(pen);
  // The rectangle is shrunk by one so the one-pixel outline stays inside the control.
  painter.drawRect(control.rect().adjusted(0, 0, -1, -1));
  pen.setColor(QColor(20, 40, 70));
  // The second pass is shifted one unit along the dot pattern, so the dark dots fall beside the
  // white ones.
  pen.setDashOffset(1);
  painter.setPen(pen);
  painter.drawRect(control.rect().adjusted(0, 0, -1, -1));
}

}  // namespace velmora::gui::framework
