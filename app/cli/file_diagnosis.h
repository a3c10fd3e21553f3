// The commands name the diagnosis they share with the desktop program as their own.
#pragma once

#include "app/file_diagnosis.h"

namespace velmora::cli {

using app::DescribeUnreadable;
using app::DescribeUnwritable;
using app::SniffContent;

}  // namespace velmora::cli
