// A length of time as a clock shows it: "M:SS", or "H:MM:SS" from an hour on.
#pragma once

#include <cstdint>
#include <string>

namespace velmora::app {

std::string ClockText(int64_t seconds);

}  // namespace velmora::app
