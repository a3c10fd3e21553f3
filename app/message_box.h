// The program's messages: see host/message_box.h (shared with the plug-in host).
#pragma once

#include "host/message_box.h"

namespace velmora::app {

using velmora::kApplicationName;
using velmora::MessageBoxHook;
using velmora::MessageIcon;
using velmora::SetMessageBoxHook;
using velmora::ShowMessageBox;

}  // namespace velmora::app
