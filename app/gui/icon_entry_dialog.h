// The icon entry chooser: every entry of an icon file side by side, each with its width,
// height and colour depth; pressing one and letting go chooses it.
#pragma once

#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>
#include <QRect>
#include <optional>
#include <string>
#include <vector>

class QPushButton;

namespace velmora::gui {

class IconStrip : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kId = 1256;
  static constexpr int kCellWidth = 48;
  static constexpr int kGap = 4;
  static constexpr int kMargin = 10;
  static constexpr QColor kGround{215, 215, 221};
  static constexpr QColor kCaptionColour{130, 130, 130};

  struct Entry {
    QImage picture;  // null when the entry gives no picture
    int width = 0;
    int height = 0;
    int bitCount = 0;
    QString Caption() const;
  };

  explicit IconStrip(QWidget* parent = nullptr);

  // Rebuilds the list from the file; a path that does not exist leaves it empty.
  void Load(const std::string& path);

  const std::vector<Entry>& Entries() const { return entries_; }
  // The width of the row of cells.
  int RowWidth() const;
  // Left edge of cell i in the viewport.
  int CellLeft(int index) const;
  // Where entry i reacts to the pointer.
  QRect HitRect(int index) const;
  // The entry under a viewport point, or -1.
  int EntryAt(QPoint point) const;

  // The entry framed as the current choice (sunken) until another is pressed.
  void SetMarked(int index);
  int Marked() const { return marked_; }
  int Hovered() const { return hovered_; }

 signals:
  // The button went up after pressing entry `index`, wherever it went up.
  void Chosen(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateScrollRanges();
  int TallestEntry() const;
  int PictureTop(int pictureHeight) const;

  std::vector<Entry> entries_;
  int marked_ = -1;
  int hovered_ = -1;
  int pressed_ = -1;
};

class IconEntryDialog : public QDialog {
  Q_OBJECT

 public:
  // The strip is as wide as this (pixels).
  static constexpr int kStripWidth = 445;

  // `preselected` is framed as the current choice; OK keeps it.
  IconEntryDialog(QWidget* parent, const std::string& path, int preselected);

  IconStrip* Strip() const { return strip_; }
  QPushButton* OkButton() const { return ok_; }
  int Chosen() const { return chosen_; }

 private:
  IconStrip* strip_ = nullptr;
  QPushButton* ok_ = nullptr;
  int chosen_ = -1;
};

// Shows the chooser modally; the chosen entry, or none when it was cancelled.
std::optional<int> RunIconEntryDialog(QWidget* parent, const std::string& path, int preselected);

}  // namespace velmora::gui
