// The "Styles and Masks" dialog: a tab strip over the Styles page (shapes and effects)
// and the Masks page (mask grid, live preview, options), with the background colour
// shared by both. It edits copies; the job's records change only on OK.
#pragma once

#include <QDialog>
#include <memory>

#include "host/abi/dib_image.h"
#include "imaging/styles/style_settings.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace velmora::gui::controls {
class ColourBar;
class TabStrip;
}  // namespace velmora::gui::controls
namespace velmora::gui::editors {
class EffectsRow;
class MaskGrid;
class ShapesRow;
}  // namespace velmora::gui::editors
namespace velmora::gui::previews {
class MaskPreview;
}  // namespace velmora::gui::previews

namespace velmora::gui {

class StylesDialog : public QDialog {
  Q_OBJECT

 public:
  // Object names of the dialog's children, which the tests look for.
  static constexpr const char* kTabsName = "65280";
  static constexpr const char* kShapesName = "1225";
  static constexpr const char* kEffectsName = "1226";
  static constexpr const char* kGridName = "65281";
  static constexpr const char* kPreviewName = "1271";
  static constexpr const char* kResetName = "ResetStyle";
  static constexpr const char* kColourBarName = "BackgroundBar";
  static constexpr const char* kMaskColourBarName = "MaskBackgroundBar";

  // Copies `sample` (the current picture at thumbnail size; may be null).
  StylesDialog(QWidget* parent, const DibImage* sample);
  ~StylesDialog() override;

  controls::TabStrip* Tabs() const { return tabs_; }
  editors::ShapesRow* Shapes() const { return shapes_; }
  editors::EffectsRow* Effects() const { return effects_; }
  editors::MaskGrid* Grid() const { return grid_; }
  previews::MaskPreview* Preview() const { return preview_; }
  controls::ColourBar* ColourBar() const { return colourBar_; }
  controls::ColourBar* MaskColourBar() const { return maskColourBar_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* ResetButton() const { return reset_; }
  QWidget* StylesPage() const { return stylesPage_; }
  QWidget* MasksPage() const { return masksPage_; }
  QCheckBox* FlipHorizontal() const { return flipHorizontal_; }
  QCheckBox* FlipVertical() const { return flipVertical_; }
  QComboBox* Rotate() const { return rotate_; }
  QCheckBox* Invert() const { return invert_; }
  QRadioButton* Stretch() const { return stretch_; }
  QRadioButton* Fit() const { return fit_; }

  // Shows a page as a click on its tab does (0 Styles, 1 Masks).
  void SelectTab(int index);

  // What the Masks page holds now.
  const imaging::MaskSettings& MaskOptions() const { return mask_; }
  uint32_t Colour() const { return mask_.background; }

 private:
  struct Freer {
    void operator()(DibImage* image) const;
  };

  void BuildStylesPage();
  void BuildMasksPage();
  void ShowPage(int index);
  void OnReset();
  void OnColour(uint32_t colour);
  void OnMaskOption();
  void RefreshPreview();
  void OnOk();

  std::unique_ptr<DibImage, Freer> sample_;
  imaging::MaskSettings mask_;
  int maskIndex_ = 0;

  controls::TabStrip* tabs_ = nullptr;
  QWidget* stylesPage_ = nullptr;
  QWidget* masksPage_ = nullptr;
  editors::ShapesRow* shapes_ = nullptr;
  editors::EffectsRow* effects_ = nullptr;
  editors::MaskGrid* grid_ = nullptr;
  previews::MaskPreview* preview_ = nullptr;
  controls::ColourBar* colourBar_ = nullptr;
  controls::ColourBar* maskColourBar_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QRadioButton* stretch_ = nullptr;
  QRadioButton* fit_ = nullptr;
  QCheckBox* byWidth_ = nullptr;
  QCheckBox* byHeight_ = nullptr;
  QCheckBox* cutByMask_ = nullptr;
  QCheckBox* flipHorizontal_ = nullptr;
  QCheckBox* flipVertical_ = nullptr;
  QComboBox* rotate_ = nullptr;
  QCheckBox* invert_ = nullptr;
};

// Opens the dialog modally over `parent`; true when it closed with OK.
bool RunStylesDialog(QWidget* parent, const DibImage* sample);

}  // namespace velmora::gui
