// The thin band under the main preview: the opened file's type icon, name, picture
// size and file size, centred on a light grey band with rounded corners. A file that
// gives no picture, or only part of one, shows why in place of the picture size.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <string>

#include "app/gui/file_types.h"
#include "app/gui/framework/corner_piece.h"
#include "host/abi/image_info.h"

namespace velmora::gui {

class InformationStrip : public QWidget {
  Q_OBJECT

 public:
  explicit InformationStrip(QWidget* parent);

  // Shows the file; a path that names no existing file changes nothing.
  void SetFile(const std::string& path, bool repaint);

  const QString& Name() const { return name_; }
  const QString& SizeText() const { return sizeText_; }
  // Why the file gives no picture or only part of one; empty when it reads whole.
  const QString& Reason() const { return reason_; }
  // False when the file gives no picture at all.
  bool Readable() const { return readable_; }
  // Records whether the file's picture decoded, which its header alone does not tell:
  // a picture that did not decode gets the diagnosis's reason unless one is shown, and
  // one that did (a video whose size the header does not give) loses a reason for
  // giving nothing.
  void SetDecoded(bool decoded);
  const ImageInfo& Info() const { return info_; }
  // The name as drawn: cut to fit 125 pixels.
  QString ShownName() const;
  // The texts of the cells as drawn, left to right (empty before a file is set).
  QStringList CellTexts() const;
  // The type icons and names of the files shown, one entry per extension.
  FileTypeCache& Types() { return types_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string path_;
  QString name_;
  QString sizeText_;
  QString reason_;
  bool readable_ = false;
  ImageInfo info_{};
  FileTypeCache types_;
  framework::RoundedCorners corners_;
};

}  // namespace velmora::gui
