// The open dialog's preview pane: a small version of the selected file, read at the
// pane's size so that a large camera picture never decodes in full, and the file's
// picture facts.
#pragma once

#include <QImage>
#include <string>

#include "host/abi/image_info.h"
#include "app/gui/framework/own_control.h"
#include "app/gui/previews/screen_picture.h"

namespace velmora::gui::previews {

class FilePreview : public framework::OwnControl {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "Zel_FilesPreview Control";

  explicit FilePreview(QWidget* parent = nullptr);

  // Shows the file fitted into the pane less 2 pixels each side (never enlarged); an
  // empty path, a folder or an unreadable file leaves the pane empty ("None").
  void Show(const std::string& path);
  // Empties the pane.
  void Clear();

  bool HasPicture() const { return !thumbnail_.isNull(); }
  // Its pixels (the screen's device pixels where it was reduced) and its size on the pane.
  const QImage& Thumbnail() const { return thumbnail_.image; }
  QSize ThumbnailSize() const { return thumbnail_.size; }
  const ImageInfo& Info() const { return info_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ImageInfo info_{};
  ScreenPicture thumbnail_;
};

}  // namespace velmora::gui::previews
