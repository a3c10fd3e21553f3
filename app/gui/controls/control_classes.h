// The own controls by the class names dialog layouts use for them.
#pragma once

#include <QString>

class QWidget;

namespace velmora::gui::controls {

inline constexpr char kSpinClassName[] = "Zel_SpinCtrl Control";
inline constexpr char kLabelClassName[] = "Zel_StaticCtrl Control";
inline constexpr char kFloatSliderClassName[] = "VM_FloatSlider Control";
inline constexpr char kLockClassName[] = "Zel_Lock Control";

// A new control of the named class under `parent`, or null for a name that is not one
// of ours.
QWidget* CreateControlByClassName(const QString& className, QWidget* parent = nullptr);

}  // namespace velmora::gui::controls
