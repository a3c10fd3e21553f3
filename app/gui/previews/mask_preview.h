// The masks editor's live preview: the sample cut by the chosen mask with the page's
// options and laid over its colour, the mask placed exactly as a saved thumbnail has
// it (turned first, then flipped), centred on the tiled window background.
#pragma once

#include <QImage>
#include <QWidget>
#include <string>

#include "host/abi/dib_image.h"
#include "imaging/styles/style_settings.h"
#include "app/gui/previews/screen_picture.h"

namespace velmora::gui::previews {

// The sample fitted into box, masked by the file at `maskPath` with `options` and laid
// over `colour`; null when the fit is empty or the mask cannot be read.
DibImage* RenderMaskPreview(const DibImage* sample, const std::string& maskPath,
                            const imaging::MaskSettings& options, uint32_t colour, int32_t boxWidth,
                            int32_t boxHeight, bool sharpen);

class MaskPreview : public QWidget {
  Q_OBJECT

 public:
  // `sample` stays the caller's and must outlive the preview.
  explicit MaskPreview(const DibImage* sample, QWidget* parent = nullptr);

  // The box the picture is fitted into for a client area of this size.
  static QSize PreviewBox(QSize client);

  // Renders again with these choices; a mask file that does not exist leaves the
  // preview as it was.
  void Update(const std::string& maskPath, const imaging::MaskSettings& options, uint32_t colour);
  // Its pixels (on a dense screen, rendered for the device pixels) and its size.
  const QImage& Shown() const { return shown_.image; }
  QSize ShownSize() const { return shown_.size; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  const DibImage* sample_;
  std::string maskPath_;
  imaging::MaskSettings options_;
  uint32_t colour_ = 0;
  bool configured_ = false;
  ScreenPicture shown_;
};

}  // namespace velmora::gui::previews
