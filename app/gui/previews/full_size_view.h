// The full-size view's only child: the finished result at its real size, centred on
// the style background colour inside a sunken edge. A left click ends the window.
#pragma once

#include <QImage>
#include <QSize>
#include <string>

#include "app/gui/framework/own_control.h"

namespace velmora::gui::previews {

class FullSizeView : public framework::OwnControl {
  Q_OBJECT

 public:
  // Renders the job for `sourcePath` at once, as saving would, without fitting.
  FullSizeView(const std::string& sourcePath, QWidget* parent);

  bool HasPicture() const { return !picture_.isNull(); }
  // The rendered picture's size; empty without a picture.
  QSize PictureSize() const { return picture_.size(); }
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Render();

  std::string sourcePath_;
  QImage picture_;
};

}  // namespace velmora::gui::previews
