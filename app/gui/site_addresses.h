// Where the program's links lead: a home page set when the program is built
// (VELMORA_HOME_PAGE), or else the installed user guide, which the project controls.
// Where the desktop has no program to open an address, the user is shown it instead.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace velmora::gui {

// The home page set at build time; empty when none was.
QString ConfiguredHomePage();

// The installed user guide (its .html twin where there is one), at `section` when given.
QUrl GuideAddress(const QString& section = {});

// What "Visit Site" and the About box's links open: the home page, else the guide's
// "About" section.
QUrl HomeAddress();
// How the About box shows that address: the home page without its scheme, or the guide.
QString HomeAddressText();

// Opens `address` with the desktop's program for it; where there is none, a message
// shows the path or address so that the user can open it another way. False then.
bool OpenOrShow(const QUrl& address);
// The message alone, for an address the desktop could not open.
void ShowUnopened(const QUrl& address);

}  // namespace velmora::gui
