// A link in the About box: the address underlined on the panel colour, a hand cursor,
// and a click that opens the address with the desktop's handler (a "mailto:" address
// opens the mail program). Where the desktop has no handler, NotOpened says so.
#pragma once

#include <QString>

#include "app/gui/framework/own_control.h"

namespace velmora::gui::controls {

class InternetLink : public framework::OwnControl {
  Q_OBJECT

 public:
  InternetLink(const QString& text, QWidget* parent = nullptr);

  // The control's text: the address as given, "mailto:" included.
  const QString& Text() const { return text_; }
  void SetText(const QString& text);
  // What is drawn: a mail address without its "mailto:".
  QString DisplayText() const;

  // The address a click opens; the text itself unless another target is set.
  QString Target() const { return target_.isEmpty() ? text_ : target_; }
  void SetTarget(const QString& target) { target_ = target; }

  QSize sizeHint() const override;

 signals:
  void Opened(const QString& address);
  void NotOpened(const QString& address);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QFont LinkFont() const;

  QString text_;
  QString target_;
};

}  // namespace velmora::gui::controls
