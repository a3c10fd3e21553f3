#include "app/size_text.h"

#include <gtest/gtest.h>

namespace velmora::app {
namespace {

TEST(FormatSizeText, EachRange) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, ""},
      {1023, ""},
      {-5, ""},
      {1024, "1,0 KB"},
      {1536, "1,5 KB"},
      {102399, "99,10 KB"},  // 99 KB and 1023 bytes: the bytes div 100 reach 10
      {102400, "100 KB"},
      {512000, "500 KB"},
      {1048575, "1023 KB"},
      {1048576, "1 MB"},
      {1572864, "1,5 MB"},
      {1048576 + 102399, "1 MB"},  // 99 KB over: tenths are whole hundreds of KB
      {1048576 + 102400, "1,1 MB"},
      {3221225472, "3 GB"},
      {3221225472 + 10485760, "3,01 Gb"},
      {3221225472 + 1073741823, "3,102 Gb"},  // 1023 MB over gives 102 hundredths
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSizeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace velmora::app
