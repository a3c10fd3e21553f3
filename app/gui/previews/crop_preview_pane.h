// The crop dialog's plain preview: the cropped picture fitted into the target box
// (limited by the largest preview size), over the background tile, with light guide
// lines where the target box lies.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>

#include "host/abi/dib_image.h"
#include "imaging/crop.h"
#include "app/gui/framework/own_control.h"

namespace velmora::gui::previews {

class CropPreviewPane : public framework::OwnControl {
  Q_OBJECT

 public:
  explicit CropPreviewPane(QWidget* parent = nullptr);
  ~CropPreviewPane() override;

  // Renders `rect` of `picture` (the whole picture, turned; the caller keeps it) for the
  // job's target: the choosing resampler when `highQuality`, the area resampler else.
  // Nothing to show leaves only the background.
  void Render(const DibImage* picture, int32_t cropSelector, const imaging::CropRect& rect,
              bool highQuality);

  // The last result, or null; the pane keeps it.
  const DibImage* Result() const { return result_.get(); }
  const QImage& Shown() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Freer {
    void operator()(DibImage* image) const;
  };
  std::unique_ptr<DibImage, Freer> result_;
  QImage shown_;
};

}  // namespace velmora::gui::previews
