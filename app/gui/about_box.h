// "About Velmora Free": the version, the maker's addresses, the help file.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QPushButton;

namespace velmora::gui::controls {
class InternetLink;
class LabelControl;
}  // namespace velmora::gui::controls

namespace velmora::gui {

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kVersionId = 1310;
  static constexpr int kEditionId = 1176;
  static constexpr int kMailLinkId = 1043;
  static constexpr int kWebLinkId = 1044;
  static constexpr int kHelpId = 1126;
  static constexpr int kCloseId = 1175;

  explicit AboutBox(QWidget* parent);

  // "Version " and the registry's Major and Minor as "%d.%d" (missing values read 0).
  static QString VersionLine();
  // A registry value as a 32-bit number; 0 when missing or not a number.
  static int32_t RegistryNumber(const char* name);

  controls::LabelControl* VersionLabel() const { return version_; }

 private:
  void OpenHelp();

  controls::LabelControl* version_;
};

void RunAboutBox(QWidget* parent);

}  // namespace velmora::gui
