// A label drawn white with a dark shadow on the panel colour. With a partner, a press
// on the label acts as a press at the partner's centre.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QString>

#include "app/gui/framework/own_control.h"

namespace velmora::gui::controls {

class LabelControl : public framework::OwnControl {
  Q_OBJECT

 public:
  enum Alignment { kLeft = 0, kCentred = 1, kRight = 2 };

  explicit LabelControl(const QString& text = QString(), QWidget* parent = nullptr);

  QString Text() const { return text_; }
  void SetText(const QString& text);
  bool IsBold() const { return bold_; }
  void SetBold(bool bold);
  int Alignment() const { return alignment_; }
  // 0 left, 1 centred, 2 right; anything else is taken as left.
  void SetAlignment(int alignment);
  QWidget* Partner() const { return partner_; }
  void SetPartner(QWidget* partner);

  // Where the text's top-left corner goes (the shadow is one pixel further down right).
  QPoint TextOrigin() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Sends a mouse event of `type` to the partner at its centre.
  void Forward(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons);

  QString text_;
  bool bold_ = false;
  int alignment_ = kLeft;
  QPointer<QWidget> partner_;
  QPointer<QWidget> forwardingTo_;  // the partner a held press goes to
  Qt::MouseButton forwardedButton_ = Qt::NoButton;
};

}  // namespace velmora::gui::controls
