/*
 * Rounds seconds half up to a whole count and formats it with ClockText.
 */
#include "app/batch/duration_text.h"

#include <cstdint>

#include "app/clock_text.h"

namespace velmora::batch {

std::string DurationText(double seconds) {
  return app::ClockText(static_cast<int64_t>(seconds + 0.5));
}

}  // namespace velmora::batch
