// "Options": how strongly sharpening acts, as an opacity from 0 to 1.
#pragma once

#include <QDialog>

class QPushButton;

namespace velmora::gui::controls {
class FloatSlider;
}  // namespace velmora::gui::controls

namespace velmora::gui {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kOpacitySliderId = 1084;

  OptionsDialog(QWidget* parent, float opacity);

  // The opacity being edited: the slider's value since it last moved.
  float Opacity() const { return opacity_; }

  controls::FloatSlider* Slider() const { return slider_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  controls::FloatSlider* slider_;
  QPushButton* ok_;
  QPushButton* cancel_;
  float opacity_;
};

// Opens the Options dialog with the job's sharpen opacity and stores the new opacity on
// OK (the caller then renders again). Cancel changes nothing. True after OK.
bool RunOptionsDialog(QWidget* parent);

}  // namespace velmora::gui
