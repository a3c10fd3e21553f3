/*
 * Checks that DurationText rounds to the nearest second, then writes m:ss below an hour and
 * h:mm:ss from an hour up, with no cap on hours.
 */
#include "app/batch/duration_text.h"

#include <gtest/gtest.h>

namespace velmora::batch {
namespace {

TEST(DurationText, MinutesUnderAnHourHoursFromThere) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0.0, "0:00"},         {0.49, "0:00"},          {59.4, "0:59"},      {59.5, "1:00"},
      {754.0, "12:34"},      {3599.4, "59:59"},       {3599.5, "1:00:00"}, {3661.0, "1:01:01"},
      {36000.0, "10:00:00"}, {360000.0, "100:00:00"},
  };
  // Rounding comes before the form is chosen: 3599.5 rounds to 3600 and gives "1:00:00".
  for (const auto& c : cases) EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace velmora::batch
