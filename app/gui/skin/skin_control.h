// The skin engine: paints windows and chosen controls from a skin file. A skin file
// ("video_ex.dll" in the installation folder; format in docs/skin-file.md) holds a
// Qt style sheet and named pictures. The control offers three operations: load a skin
// file, skin a whole window, and skin one control as a named element.
#pragma once

#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

class QTemporaryDir;

namespace velmora::gui::skin {

class SkinControl : public QWidget {
  Q_OBJECT

 public:
  // A hidden child of `parent`, with the object name "1117" (the control's id).
  explicit SkinControl(QWidget* parent);
  ~SkinControl() override;

  // Loads the skin file; false when it cannot be read or is not a skin file (the
  // control then skins nothing).
  bool LoadSkin(const QString& path);
  // Gives a window the skin's look: its style sheet for the window and its children.
  void SkinWindow(QWidget* window);
  // Gives one control the look of the named element of the skin.
  void SkinControlAs(QWidget* control, const QString& elementName);

  bool IsLoaded() const { return loaded_; }
  // Whether the loaded skin has a look for the element.
  bool HasElement(const QString& elementName) const;

  // The skin control of the application's main window, or null when there is none.
  static SkinControl* OfMainWindow();
  // Dialogs skin themselves through the main window's control when there is one.
  static void SkinDialog(QWidget* dialog);

 private:
  bool loaded_ = false;
  QString windowSheet_;
  std::map<QString, QString> elementSheets_;      // element name -> style sheet
  std::unique_ptr<QTemporaryDir> pictureFolder_;  // the pictures, where style sheets find them
};

}  // namespace velmora::gui::skin
