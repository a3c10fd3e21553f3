// The crop dialog's "with style" pane: the cropped preview picture sharpened and framed
// (or masked) as the job would, over the shared background tile.
#pragma once

#include <QImage>

#include "host/abi/dib_image.h"
#include "app/gui/framework/own_control.h"

namespace velmora::gui::previews {

class StylePreviewPane : public framework::OwnControl {
  Q_OBJECT

 public:
  explicit StylePreviewPane(QWidget* parent = nullptr);

  // Keeps a styled copy of `picture` (the caller keeps its own); null empties the pane.
  void SetPicture(const DibImage* picture);

  const QImage& Shown() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage shown_;
};

}  // namespace velmora::gui::previews
