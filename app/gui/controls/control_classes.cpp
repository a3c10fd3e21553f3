/*
 * Makes the own controls by class name: a dialog layout that names one of the four class names
 * gets a new widget of that kind, and any other name gets null.
 */
#include "app/gui/controls/control_classes.h"

#include "app/gui/controls/float_slider.h"
#include "app/gui/controls/label_control.h"
#include "app/gui/controls/lock_control.h"
#include "app/gui/controls/spin_control.h"

namespace velmora::gui::controls {

QWidget* CreateControlByClassName(const QString& className, QWidget* parent) {
  // Window class names never cared about case.
  const auto is = [&](const char* name) {
    // The comparison ignores case, so "zel_spinctrl control" also makes a spin control.
    return className.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
  };
  if (is(kSpinClassName)) return new SpinControl(parent);
  if (is(kLabelClassName)) return new LabelControl(QString(), parent);
  if (is(kFloatSliderClassName)) return new FloatSlider(parent);
  if (is(kLockClassName)) return new LockControl(parent);
  return nullptr;
}

}  // namespace velmora::gui::controls
