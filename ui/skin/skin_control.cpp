/*
 * Loads a skin file of Qt style sheets and pictures and applies those sheets to widgets. LoadSkin
 * checks the header line and then reads each "<kind> <count> <name>" section. Sheets are kept by
 * element name, and pictures are written into a temporary folder. Every "url(skin:" in a sheet is
 * then rewritten to point into that folder. The folder belongs to the control until the next
 * LoadSkin, and every apply call does nothing unless the last load succeeded. OfMainWindow finds
 * the instance by its object name inside the main window, and SkinDialog relies on that lookup.
 */
#include "ui/skin/skin_control.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace velmora::ui {
namespace {

constexpr char kMagic[] = "VELMORA-SKIN 1";
// A skin file is small; anything far larger is not one of ours.
constexpr qint64 kLargestSkinFile = 16 * 1024 * 1024;

// Picture names become file names in the private folder: keep them to a safe alphabet.
bool IsSafePictureName(const QString& name) {
  // Names longer than 64 characters are refused.
  if (name.isEmpty() || name.size() > 64) return false;
  for (const QChar c : name) {
    if (!(c.isLetterOrNumber() || c == '_' || c == '-' || c == '.')) return false;
  }
  // Slashes are not in the alphabet, so each name stays one entry inside the folder. Refusing a
  // leading dot also rules out "." and "..".
  return !name.startsWith('.');
}

}  // namespace

SkinControl::SkinControl(QWidget* parent) : QWidget(parent) {
  // OfMainWindow looks this control up by this object name. The control is hidden because it only
  // holds skin state.
  setObjectName("1117");
  hide();
}

SkinControl::~SkinControl() = default;

bool SkinControl::LoadSkin(const QString& path) {
  // Everything is reset before parsing, so any early return leaves the control unloaded with no
  // sheets. The reset also drops the previous picture folder.
  loaded_ = false;
  windowSheet_.clear();
  elementSheets_.clear();
  pictureFolder_.reset();

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestSkinFile) return false;
  const QByteArray bytes = file.readAll();

  // Header line, then sections: "<kind> <byte count> <name>\n<bytes>\n".
  qsizetype at = bytes.indexOf('\n');
  // The first line must equal the magic text exactly, with nothing after it.
  if (at < 0 || bytes.left(at) != kMagic) return false;
  ++at;
  // The new folder is built locally and only moved into pictureFolder_ on success. If a load
  // fails, it is destroyed here.
  auto folder = std::make_unique<QTemporaryDir>();
  if (!folder->isValid()) return false;
  QString windowSheet;
  std::map<QString, QString> elementSheets;
  while (at < bytes.size()) {
    const qsizetype end = bytes.indexOf('\n', at);
    if (end < 0) return false;
    const QString line = QString::fromUtf8(bytes.mid(at, end - at));
    at = end + 1;
    const QString kind = line.section(' ', 0, 0);
    bool numeric = false;
    const qsizetype count = line.section(' ', 1, 1).toLongLong(&numeric);
    const QString name = line.section(' ', 2);
    // For example, "picture 10 a.png" needs at least 10 bytes after its newline, or the whole load
    // fails.
    if (!numeric || count < 0 || count > bytes.size() - at) return false;
    const QByteArray body = bytes.mid(at, count);
    at += count;
    // The newline after a body is optional, so the last section may end the file without one.
    if (at < bytes.size() && bytes.at(at) == '\n') ++at;

    if (kind == "sheet") {
      (name == "window" ? windowSheet : elementSheets[name]) = QString::fromUtf8(body);
    } else if (kind == "picture") {
      if (!IsSafePictureName(name)) return false;
      QFile picture(folder->filePath(name));
      // A short write fails the whole load.
      if (!picture.open(QIODevice::WriteOnly) || picture.write(body) != body.size()) return false;
    } else {
      return false;
    }
  }

  // Style sheets name pictures as skin:NAME; they live in the private folder now.
  const QString prefix = "url(" + folder->path() + "/";
  windowSheet_ = windowSheet.replace("url(skin:", prefix);
  for (auto& [element, sheet] : elementSheets) {
    elementSheets_[element] = QString(sheet).replace("url(skin:", prefix);
  }
  pictureFolder_ = std::move(folder);
  loaded_ = true;
  return true;
}

void SkinControl::SkinWindow(QWidget* window) {
  if (!loaded_ || window == nullptr) return;
  window->setStyleSheet(windowSheet_);
}

void SkinControl::SkinControlAs(QWidget* control, const QString& elementName) {
  if (!loaded_ || control == nullptr) return;
  // An unknown element gets an empty string, which clears the control's sheet.
  control->setStyleSheet(ElementSheet(elementName));
}

QString SkinControl::ElementSheet(const QString& element) const {
  const auto found = elementSheets_.find(element);
  return found != elementSheets_.end() ? found->second : QString();
}

bool SkinControl::HasElement(const QString& elementName) const {
  return loaded_ && elementSheets_.count(elementName) != 0;
}

SkinControl* SkinControl::OfMainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() != "MainForm") continue;
    // The first top-level "MainForm" that has such a child wins.
    if (auto* skin = window->findChild<SkinControl*>("1117")) return skin;
  }
  return nullptr;
}

void SkinControl::SkinDialog(QWidget* dialog) {
  if (SkinControl* skin = OfMainWindow()) skin->SkinWindow(dialog);
}

}  // namespace velmora::ui
