// The Watermarks dialog: a "Text String" page and a "Logo Image" page, each editing a
// working copy of its half of the watermark settings beside a preview of the job's
// picture with both marks on it, where the page's mark can be dragged into place. OK
// copies both working copies into the settings; Cancel drops them.
#pragma once

#include <QDialog>
#include <string>

#include "app/gui/watermarks/logo_page.h"
#include "app/gui/watermarks/text_page.h"

namespace velmora::gui::controls {
class TabStrip;
}  // namespace velmora::gui::controls

namespace velmora::gui::watermarks {

class WatermarksDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTextTab = 0;
  static constexpr int kLogoTab = 1;

  WatermarksDialog(QWidget* parent, const std::string& sourcePath);

  controls::TabStrip* Tabs() const { return tabs_; }
  TextPage* Text() const { return text_; }
  LogoPage* Logo() const { return logo_; }
  // Shows tab `index`, handing the shown page the other page's current values.
  void ShowPage(int index);

  void accept() override;

 private:
  controls::TabStrip* tabs_ = nullptr;
  LogoPage* logo_ = nullptr;
  TextPage* text_ = nullptr;
};

// Shows the dialog modally for the source at `sourcePath`; true on OK (the settings
// then hold both pages' values).
bool RunWatermarksDialog(QWidget* parent, const std::string& sourcePath);

}  // namespace velmora::gui::watermarks
