// The render's questions about the output format, answered from the output formats'
// table: which extension the window's list entry writes and whether transparency
// survives in a file of an extension.
#include <gtest/gtest.h>

#include <string>

#include "app/render_pipeline.h"

namespace velmora::app {
namespace {

TEST(OutputFormatQuestions, WindowEntriesWriteTheirExtension) {
  const char* const expected[] = {".jpg", ".gif", ".png", ".bmp", ".tga", ".webp", ".avif"};
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(FormatListExtension(i), expected[i]) << i;
  EXPECT_EQ(FormatListExtension(-1), "");
  EXPECT_EQ(FormatListExtension(7), "");
}

TEST(OutputFormatQuestions, TransparencySurvivesWhereTheFormatHoldsIt) {
  const struct {
    const char* extension;
    bool pngAlpha;
    bool keeps;
  } cases[] = {
      {".png", true, true},   {".png", false, false},   {".PNG", true, true},
      {".tga", false, true},  {".webp", false, true},   {".WebP", false, true},
      {".avif", false, true}, {".jpg", true, false},    {".jpeg", true, false},
      {".gif", true, false},  {".bmp", true, false},    {"png", true, false},
      {"", true, false},      {".tar.png", true, true}, {".", true, false},
      {".xyz", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutputKeepsAlpha(c.extension, c.pngAlpha), c.keeps)
        << c.extension << (c.pngAlpha ? " with" : " without") << " PNG alpha";
  }
}

}  // namespace
}  // namespace velmora::app
