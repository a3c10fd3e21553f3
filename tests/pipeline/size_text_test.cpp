/*
 * Tests FormatSizeText, which gives counts below 1024 as whole bytes and larger ones in KB, MB, GB
 * or TB with one rounded decimal, using an optional decimal separator.
 */
#include "app/size_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmora::app {
namespace {

// Negative counts give an empty text, and the largest int64 still ends in TB, the biggest unit
// shown.
TEST(FormatSizeText, BytesThenOneRoundedDecimal) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {-5, ""},
      {0, "0 bytes"},
      {1, "1 byte"},
      {512, "512 bytes"},
      {1023, "1023 bytes"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {3070, "3.0 KB"},  // 2.998 KB: rounded, not cut
      {102399, "100.0 KB"},
      {1048063, "1023.5 KB"},
      {1048525, "1.0 MB"},  // 1023.95 KB would read 1024.0 KB
      {1048576, "1.0 MB"},
      {7759462, "7.4 MB"},
      {3221225472, "3.0 GB"},
      {3221225472 + 1073741823, "4.0 GB"},
      {std::numeric_limits<int64_t>::max(), "8388608.0 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSizeText(c.bytes), c.text) << c.bytes;
}

// The separator replaces only the decimal point; whole byte counts have none.
TEST(FormatSizeText, TakesTheLanguagesSeparator) {
  EXPECT_EQ(FormatSizeText(3070, ","), "3,0 KB");
  EXPECT_EQ(FormatSizeText(7759462, "\u066B"), "7\u066B4 MB");  // the Arabic decimal point
  EXPECT_EQ(FormatSizeText(512, ","), "512 bytes");
}

}  // namespace
}  // namespace velmora::app
