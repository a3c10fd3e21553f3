/*
 * Tests ParseRenderOptions, which turns a command line split into words into a RenderOptions and
 * an error text. One case sets every option and checks each parsed field. One checks what a bare
 * --sharpen and omitted options leave. The last feeds a list of bad lines, each of which must fail
 * with a non-empty error. Options take their value either as the next word or after an equals
 * sign.
 */
#include "app/job/render_options.h"

#include <gtest/gtest.h>

#include "app/job_settings.h"
#include "imaging/styles/style_settings.h"

namespace velmora::job {
namespace {

// Splits on single spaces only, so two spaces in a row give an empty word. When find returns npos,
// space - start wraps around and substr takes the rest of the line. Example: "a b" gives "a" from
// the space at 1, then start 2 finds npos and gives "b". An empty line gives no words.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < line.size()) {
    const size_t space = line.find(' ', start);
    words.push_back(line.substr(start, space - start));
    if (space == std::string::npos) break;
    start = space + 1;
  }
  return words;
}

// The parser stores a mode number for --png-colors 32 (3) but the count itself for --gif-colors
// 16. The hex FF8000 given to --background is read as red, green, blue and stored with red in the
// lowest byte.
TEST(RenderOptions, ParsesEveryOption) {
  RenderOptions o;
  std::string error;
  ASSERT_TRUE(ParseRenderOptions(
      Split("in.jpg -o out.png --size 200x100 --bind height --no-resize --turn 3 "
            "--sharpen=0.5 --style 1 --effect soft-border --styles-kind masks --mask 4 "
            "--mask-fit --mask-invert --mask-flip-h --mask-flip-v --mask-turn 2 "
            "--background=FF8000 --quality 80 --png-colors 32 --png-interlace --bmp-bits 8 "
            "--gif-colors 16 --crop 0.1,0.2,0.9,1"),
      o, error))
      << error;
  EXPECT_EQ(o.input, "in.jpg");
  EXPECT_EQ(o.output, "out.png");
  EXPECT_EQ(*o.width, 200);
  EXPECT_EQ(*o.height, 100);
  EXPECT_EQ(*o.bind, app::kBindHeight);
  EXPECT_TRUE(o.noResize);
  EXPECT_EQ(o.turns, 3);
  EXPECT_FLOAT_EQ(*o.sharpen, 0.5f);
  EXPECT_EQ(*o.style, 1);
  EXPECT_EQ(*o.effect, imaging::kEffectSoftBorderOnly);
  EXPECT_EQ(*o.stylesKind, imaging::kStyleKindMasks);
  EXPECT_EQ(*o.mask, 4);
  EXPECT_TRUE(o.maskFit && o.maskInvert && o.maskFlipH && o.maskFlipV);
  EXPECT_EQ(*o.maskTurn, 2);
  EXPECT_EQ(*o.background, 0x0080FFu);  // red in the low byte
  EXPECT_EQ(o.format.jpegQuality, 80);
  EXPECT_EQ(o.format.pngColourMode, 3);
  EXPECT_EQ(o.format.pngInterlaced, 1);
  EXPECT_EQ(o.format.bmpBits, 8);
  EXPECT_EQ(o.format.gifColours, 16);
  EXPECT_EQ(*o.crop, (imaging::CropRect{0.1f, 0.2f, 0.9f, 1.0f}));
}

// A bare --sharpen takes no value. It sets sharpenDefault and leaves sharpen empty, so the next
// word, in.bmp, is still read as the input. Options not given stay unset, false or zero.
TEST(RenderOptions, BareSharpenAndDefaults) {
  RenderOptions o;
  std::string error;
  ASSERT_TRUE(ParseRenderOptions(Split("--sharpen in.bmp --output out.bmp"), o, error)) << error;
  EXPECT_TRUE(o.sharpenDefault);
  EXPECT_FALSE(o.sharpen);
  EXPECT_FALSE(o.width);
  EXPECT_FALSE(o.smartCrop);
  EXPECT_EQ(o.turns, 0);
}

// Each line must be rejected with a message. The cases cover missing or doubled positional words,
// sizes outside the window's range, crops that are malformed, out of range or combined with
// --smart-crop, and values outside each option's range or vocabulary.
TEST(RenderOptions, UsageErrors) {
  const char* cases[] = {
      "in.jpg",                             // no output
      "-o out.png",                         // no input
      "a.jpg b.jpg -o out.png",             // two inputs
      "in.jpg -o",                          // value missing
      "in.jpg -o out.png --size 2x100",     // below the window's smallest
      "in.jpg -o out.png --size 6000x100",  // above its largest
      "in.jpg -o out.png --size 100",       // no height
      "in.jpg -o out.png --bind sideways",
      "in.jpg -o out.png --crop 0,0,1",      // three fractions
      "in.jpg -o out.png --crop 0,0,1,1.5",  // outside the picture
      "in.jpg -o out.png --crop 0,0,1,1,0",  // five
      "in.jpg -o out.png --crop a,0,1,1",
      "in.jpg -o out.png --crop 0,0,1,1 --smart-crop",
      "in.jpg -o out.png --turn -1",
      "in.jpg -o out.png --sharpen=2",
      "in.jpg -o out.png --sharpen=",
      "in.jpg -o out.png --effect sparkle",
      "in.jpg -o out.png --styles-kind frames",
      "in.jpg -o out.png --mask-turn 4",
      "in.jpg -o out.png --background 12345",
      "in.jpg -o out.png --background 12345G",
      "in.jpg -o out.png --quality 101",
      "in.jpg -o out.png --frobnicate",
  };
  // Each case starts from a fresh RenderOptions and error, so one case's fields cannot reach the
  // next.
  for (const char* line : cases) {
    RenderOptions o;
    std::string error;
    EXPECT_FALSE(ParseRenderOptions(Split(line), o, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

}  // namespace
}  // namespace velmora::job
