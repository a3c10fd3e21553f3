// How both faces write the time a batch has left: m:ss, or h:mm:ss from an hour on.
#pragma once

#include <string>

namespace velmora::batch {

// `seconds` rounded to the nearest whole second.
std::string DurationText(double seconds);

}  // namespace velmora::batch
