/*
 * Works out where the user guide and the home page are, and opens them through the desktop. When
 * nothing opens an address, it tells the user where to look instead. The home page is the
 * configured one when that is not blank; otherwise it is the guide's about section.
 */
#include "app/gui/site_addresses.h"

#include <QDesktopServices>
#include <QFileInfo>

#include "app/gui/site_config.h"
#include "app/install_folder.h"
#include "app/message_box.h"

namespace velmora::gui {

QString ConfiguredHomePage() { return QString::fromUtf8(kConfiguredHomePage).trimmed(); }

QUrl GuideAddress(const QString& section) {
  const QString folder = QString::fromStdString(app::GetInstallFolder());
  // Desktops choose a program by the extension, so the .html twin opens in a browser.
  const QString twin = folder + "/Velmora Pro.html";
  QUrl address = QUrl::fromLocalFile(QFileInfo::exists(twin) ? twin : folder + "/Velmora Pro.chm");
  if (!section.isEmpty()) address.setFragment(section);
  return address;
}

QUrl HomeAddress() {
  const QString home = ConfiguredHomePage();
  return home.isEmpty() ? GuideAddress("about") : QUrl(home);
}

QString HomeAddressText() {
  const QString home = ConfiguredHomePage();
  if (home.isEmpty()) return QStringLiteral("About Velmora, in the user guide");
  const QUrl url(home);
  // Host plus path with trailing slashes removed; when both are empty, the configured text is
  // shown as it is.
  QString text = url.host() + url.path();
  while (text.endsWith('/')) text.chop(1);
  return text.isEmpty() ? home : text;
}

bool OpenOrShow(const QUrl& address) {
  if (QDesktopServices::openUrl(address)) return true;
  ShowUnopened(address);
  return false;
}

void ShowUnopened(const QUrl& address) {
  const bool local = address.isLocalFile();
  const QString shown = local ? address.toLocalFile() : address.toString();
  // The message says address, folder or file, checking the disk only for local addresses.
  const QString what = !local                     ? QStringLiteral("address")
                       : QFileInfo(shown).isDir() ? QStringLiteral("folder")
                                                  : QStringLiteral("file");
  QString text =
      QString("The desktop has no program to open this %1. Open it yourself:\n%2").arg(what, shown);
  if (local && address.hasFragment()) {
    QString section = address.fragment();
    // The section name is shown with a capital first letter: about becomes About.
    section[0] = section[0].toUpper();
    text += QString("\n(the section \"%1\")").arg(section);
  }
  app::ShowMessageBox(app::kApplicationName, text.toStdString(), app::MessageIcon::kInformation);
}

}  // namespace velmora::gui
