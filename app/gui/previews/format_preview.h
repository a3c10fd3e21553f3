// The format settings dialogs' preview: writes the job's picture in the chosen format
// with the dialog's values to a scratch file and shows what reading it back gives, so
// that the user sees what the format does to the picture (colours lost to a small GIF
// table, JPEG blocks). The dialogs keep it hidden at 6 x 6 dialog units, too small to
// hold a picture.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

#include "host/abi/dib_image.h"
#include "app/gui/framework/own_control.h"

namespace velmora::gui::previews {

class FormatPreview : public framework::OwnControl {
  Q_OBJECT

 public:
  enum Format : int32_t { kJpeg = 0, kGif = 1, kPng = 2, kBmp = 3, kTga = 4 };

  explicit FormatPreview(QWidget* parent = nullptr);
  ~FormatPreview() override;

  // Renders the base picture of `path` at the target size, or smaller when the target
  // does not fit into the pane less a 10-pixel margin. An empty path changes nothing.
  void SetSource(const std::string& path);

  // The dialog's values; they take effect at the next Update.
  void SetFormat(int32_t format) { format_ = format; }
  void SetJpegQuality(int32_t quality) { jpegQuality_ = quality; }
  void SetGifColours(int32_t colours) { gifColours_ = colours; }
  void SetPngValues(int32_t colourMode, int32_t interlaced, int32_t fourth);
  void SetBmpBits(int32_t bits) { bmpBits_ = bits; }

  // Hands the values to the format's writer and remakes the shown picture through a
  // scratch file in the process's private folder. Nothing without a base picture.
  void Update(bool repaint);

  // The scratch file a format is written to: the private temporary folder of the
  // process and "tmp" with the format's extension; empty when there is no folder.
  static std::string ScratchPath(int32_t format);

  const DibImage* BasePicture() const { return base_.get(); }
  const DibImage* ShownPicture() const { return shown_.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Freer {
    void operator()(DibImage* picture) const;
  };
  using Picture = std::unique_ptr<DibImage, Freer>;

  void HandOverSettings() const;
  bool KeepsTransparency() const;
  DibImage* RenderCopyOfBase() const;
  void DrawFrame(QPainter& painter) const;

  std::string sourcePath_;
  int32_t format_ = kJpeg;
  int32_t jpegQuality_ = 80;
  int32_t gifColours_ = 256;
  int32_t pngColourMode_ = 2;
  int32_t pngInterlaced_ = 1;
  int32_t pngFourth_ = 0;
  int32_t bmpBits_ = 24;
  Picture base_;
  Picture shown_;
  QImage shownImage_;
};

}  // namespace velmora::gui::previews
