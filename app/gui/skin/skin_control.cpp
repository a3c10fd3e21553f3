#include "app/gui/skin/skin_control.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

namespace velmora::gui::skin {
namespace {

constexpr char kMagic[] = "VELMORA-SKIN 1";
// A skin file is small; anything far larger is not one of ours.
constexpr qint64 kLargestSkinFile = 16 * 1024 * 1024;

bool IsPictureNameCharacter(QChar c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == '@';
}

// Picture names become file names in the private folder: keep them to a safe alphabet
// ('@' for the "@2x" twins that dense screens use), and no hidden or relative names.
bool IsSafePictureName(const QString& name) {
  if (name.isEmpty() || name.size() > 64 || name.startsWith('.')) return false;
  return std::all_of(name.begin(), name.end(), IsPictureNameCharacter);
}

// A byte count: decimal digits only, no sign, no spaces.
qsizetype ByteCount(const QString& text) {
  if (text.isEmpty() || text.size() > 10) return -1;
  if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  return text.toLongLong();
}

// Sheets name pictures as url(skin:NAME). The rewritten url is quoted, so that a private
// folder whose path holds spaces or brackets still reads as one url.
QString WithPictureFolder(const QString& sheet, const QString& folder) {
  static const QRegularExpression kSkinUrl(
      QStringLiteral(R"(url\(\s*skin:([A-Za-z0-9_.@-]+)\s*\))"));
  QString out;
  qsizetype done = 0;
  for (auto matches = kSkinUrl.globalMatch(sheet); matches.hasNext();) {
    const QRegularExpressionMatch match = matches.next();
    out += sheet.mid(done, match.capturedStart() - done);
    out += "url(\"" + folder + '/' + match.captured(1) + "\")";
    done = match.capturedEnd();
  }
  return out + sheet.mid(done);
}

}  // namespace

SkinControl::SkinControl(QWidget* parent) : QWidget(parent) {
  setObjectName("1117");
  hide();
}

SkinControl::~SkinControl() = default;

bool SkinControl::LoadSkin(const QString& path) {
  loaded_ = false;
  windowSheet_.clear();
  elementSheets_.clear();
  pictureFolder_.reset();

  if (path.isEmpty()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // Read one byte more than a skin file may hold: the size a file claims is not to be
  // trusted (pipes and devices claim none).
  const QByteArray bytes = file.read(kLargestSkinFile + 1);
  if (bytes.size() > kLargestSkinFile) return false;

  // Header line, then sections: "<kind> <byte count> <name>\n<bytes>\n".
  qsizetype at = bytes.indexOf('\n');
  if (at < 0 || bytes.left(at) != kMagic) return false;
  ++at;
  auto folder = std::make_unique<QTemporaryDir>();
  // A quote or a backslash in the folder's path would end or escape the quoted urls.
  if (!folder->isValid() || folder->path().contains('"') || folder->path().contains('\\')) {
    return false;
  }
  QString windowSheet;
  std::map<QString, QString> elementSheets;
  while (at < bytes.size()) {
    const qsizetype end = bytes.indexOf('\n', at);
    if (end < 0) return false;
    const QString line = QString::fromUtf8(bytes.mid(at, end - at));
    at = end + 1;
    const QString kind = line.section(' ', 0, 0);
    const qsizetype count = ByteCount(line.section(' ', 1, 1));
    const QString name = line.section(' ', 2);
    // The body and the newline that ends it must both be there.
    if (count < 0 || name.isEmpty() || count >= bytes.size() - at) return false;
    const QByteArray body = bytes.mid(at, count);
    at += count;
    if (bytes.at(at) != '\n') return false;
    ++at;

    if (kind == "sheet") {
      (name == "window" ? windowSheet : elementSheets[name]) = QString::fromUtf8(body);
    } else if (kind == "picture") {
      if (!IsSafePictureName(name)) return false;
      QFile picture(folder->filePath(name));
      if (!picture.open(QIODevice::WriteOnly) || picture.write(body) != body.size()) return false;
    } else {
      return false;
    }
  }

  // The pictures live in the private folder now.
  windowSheet_ = WithPictureFolder(windowSheet, folder->path());
  for (const auto& [element, sheet] : elementSheets) {
    elementSheets_[element] = WithPictureFolder(sheet, folder->path());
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
  // A skin without the element leaves the control as it is.
  const auto found = elementSheets_.find(elementName);
  if (found != elementSheets_.end()) control->setStyleSheet(found->second);
}

bool SkinControl::HasElement(const QString& elementName) const {
  return loaded_ && elementSheets_.count(elementName) != 0;
}

SkinControl* SkinControl::OfMainWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() != "MainForm") continue;
    if (auto* skin = window->findChild<SkinControl*>("1117")) return skin;
  }
  return nullptr;
}

void SkinControl::SkinDialog(QWidget* dialog) {
  if (SkinControl* skin = OfMainWindow()) skin->SkinWindow(dialog);
}

}  // namespace velmora::gui::skin
