/*
 * Draws a one-line summary of the opened file and keeps the facts it shows. SetFile gathers the
 * name, file size, picture size and a reason text from the host and the diagnosis helpers.
 * SetDecoded then corrects the readable flag and the reason once decoding has been tried.
 * ShownName and CellTexts turn these facts into cell texts, which paintEvent lays out as an icon
 * and cells centred on the band.
 */
#include "app/gui/information_strip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include "app/file_diagnosis.h"
#include "app/size_text.h"
#include "host/builtin_pictures.h"
#include "host/drawing_services.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"
#include "app/gui/framework/corner_piece.h"
#include "app/gui/framework/dialog_units.h"
#include "app/gui/framework/dib_view.h"
#include "app/gui/framework/own_control.h"

namespace velmora::gui {
namespace {

// The grey of kBandColour as one packed value, for the rounded corners.
constexpr uint32_t kBandColourValue = 0xDCDCDC;
const QColor kBandColour(220, 220, 220);
const QColor kTextColour(20, 20, 20);
constexpr int32_t kCornerPictures[4] = {333, 338, 339, 340};
constexpr int kNameWidth = 125;
constexpr int kCellPadding = 6;
constexpr int kIconSize = 16;

bool IsExistingFile(const std::string& path) {
  struct stat facts {};
  // An empty path counts as missing without any system call.
  return !path.empty() && stat(path.c_str(), &facts) == 0;
}

// The file's size, asked without reading it, with the interface language's decimal
// point; empty text when it cannot be opened.
QString FileSizeText(const std::string& path) {
  // O_PATH gives a descriptor usable with fstat without needing read permission on the file.
  const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat facts {};
  const bool known = fstat(fd, &facts) == 0;
  close(fd);
  if (!known) return {};
  const std::string point = QLocale().decimalPoint().toStdString();
  return QString::fromStdString(app::FormatSizeText(facts.st_size, point));
}

}  // namespace

InformationStrip::InformationStrip(QWidget* parent)
    : QWidget(parent), corners_(kCornerPictures, kBandColourValue, framework::kPanelColourValue) {
  setObjectName("65281");  // 0xFF01
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void InformationStrip::SetFile(const std::string& path, bool repaint) {
  // A missing file leaves the previous file shown.
  if (!IsExistingFile(path)) return;
  path_ = path;
  // The info is cleared first and again on failure, so a failed read shows no stale or partial
  // sizes.
  info_ = ImageInfo{};
  readable_ = host::GetImageInfo(path, &info_) == 0;
  if (!readable_) info_ = ImageInfo{};
  // The reason is known as the file opens, before anything tries to render it.
  reason_ = QString::fromStdString(readable_ ? app::DescribeIncomplete(path)
                                             : app::DescribeUnreadable(path));
  // The tooltip holds the full reason, which the cell may cut short.
  setToolTip(reason_);
  name_ = QFileInfo(QString::fromStdString(path)).fileName();
  sizeText_ = FileSizeText(path);
  if (repaint) update();
}

void InformationStrip::SetDecoded(bool decoded) {
  // With no file yet, or no change in readability, the reason stays as it is.
  if (path_.empty() || decoded == readable_) return;
  readable_ = decoded;
  if (decoded) {
    reason_ = QString::fromStdString(app::DescribeIncomplete(path_));
  } else if (reason_.isEmpty()) {
    reason_ = QString::fromStdString(app::DescribeUnreadable(path_));
  }
  setToolTip(reason_);
  update();
}

QString InformationStrip::ShownName() const {
  const QFontMetrics metrics(framework::LabelFont(false));
  int sum = 0;
  for (qsizetype i = 0; i < name_.size(); ++i) {
    sum += metrics.horizontalAdvance(name_.at(i));
    // Adds character widths until they reach 125 pixels: if the 20th character (i = 19) reaches
    // it, the first 15 characters are kept and "..." is added.
    if (sum >= kNameWidth) return name_.left(std::max<qsizetype>(0, i - 4)) + "...";
  }
  return name_;
}

QStringList InformationStrip::CellTexts() const {
  if (path_.empty()) return {};
  const QString name = ShownName();
  const QString size = "Size: " + sizeText_;
  if (reason_.isEmpty()) {
    return {name, QString::asprintf("Width: %d, Height: %d;", info_.width, info_.height), size};
  }
  // The reason takes the room the other cells leave; the tooltip holds all of it.
  const QFontMetrics metrics(framework::LabelFont(false));
  // The room is the width less the icon, two paddings for each of four cells, and the name and
  // size texts. At 600 pixels with a 100-pixel name and an 80-pixel size, that is 600 - 16 - 48 -
  // 100 - 80 = 356.
  const int room = width() - kIconSize - 8 * kCellPadding - metrics.horizontalAdvance(name) -
                   metrics.horizontalAdvance(size);
  // The reason is never cut below 40 pixels, even when the band is narrower than that needs.
  return {name, metrics.elidedText(reason_, Qt::ElideRight, std::max(room, 40)), size};
}

void InformationStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBandColour);
  painter.setFont(framework::LabelFont(false));
  painter.setPen(kTextColour);
  const QFontMetrics metrics(painter.font());

  if (path_.empty()) {
    painter.drawText(rect(), Qt::AlignCenter, "...");
  } else {
    const QIcon icon = types_.SmallIcon(path_);
    const QStringList texts = CellTexts();
    std::vector<int> widths;
    // The icon cell counts whether or not an icon is found, so the text cells do not shift when it
    // is missing.
    int total = kIconSize + 2 * kCellPadding;
    for (const QString& text : texts) {
      widths.push_back(metrics.horizontalAdvance(text) + 2 * kCellPadding);
      total += widths.back();
    }
    // Drawing starts half the total width left of centre, so the icon and cells are centred as one
    // group.
    int x = width() / 2 - total / 2;
    if (!icon.isNull()) {
      icon.paint(&painter, x + kCellPadding, height() / 2 - kIconSize / 2, kIconSize, kIconSize);
    }
    x += kIconSize + 2 * kCellPadding;
    for (qsizetype i = 0; i < texts.size(); ++i) {
      painter.setPen(kBandColour);
      painter.drawLine(x, 0, x, height() - 1);
      painter.setPen(kTextColour);
      painter.drawText(QRect(x, 0, widths[i], height()), Qt::AlignCenter, texts[i]);
      x += widths[i];
    }
  }
  painter.setPen(kBandColour);
  painter.drawRect(0, 0, width() - 1, height() - 1);
  // The corners are painted last, over the border, to round the band's edges.
  corners_.Paint(painter, rect());
}

}  // namespace velmora::gui
