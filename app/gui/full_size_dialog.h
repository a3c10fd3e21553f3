// The full-size view: a frameless modal window just larger than the finished result,
// centred on the screen, that closes at a left click or Escape.
#pragma once

#include <QDialog>
#include <QSize>
#include <string>

class QWidget;

namespace velmora::gui::previews {
class FullSizeView;
}  // namespace velmora::gui::previews

namespace velmora::gui {

class FullSizeDialog : public QDialog {
  Q_OBJECT

 public:
  FullSizeDialog(QWidget* parent, const std::string& sourcePath);

  previews::FullSizeView* View() const { return view_; }

  // The window for a picture of w x h: each side 10 pixels larger, rounded down to an
  // even number; 8 x 8 when there is no picture.
  static QSize WindowSizeFor(QSize picture);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  previews::FullSizeView* view_;
};

void RunFullSizeView(QWidget* parent, const std::string& sourcePath);

}  // namespace velmora::gui
