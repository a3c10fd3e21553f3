// The text renderer: fonts found by substitution, line extent, coverage, decorations.
#include "imaging/text/text_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "imaging/text/utf8.h"

namespace velmora::imaging::text {
namespace {

// Opens the font and records a failure without stopping the test, with a hint about the font
// package the tests rely on; callers assert on the result themselves.
std::unique_ptr<TextRenderer> OpenOrFail(const FontSpec& fontSpec) {
  auto font = TextRenderer::Open(fontSpec);
  EXPECT_TRUE(font) << "no font for '" << fontSpec.faceName << "' (fonts-dejavu-core missing?)";
  return font;
}

// Whether every pixel of row y is fully inked.
bool SolidRow(const Coverage& coverage, int32_t y) {
  // Returns at the first pixel below 255; a map of width 0 counts as solid.
  for (int32_t x = 0; x < coverage.width; ++x) {
    if (coverage.At(x, y) != 255) return false;
  }
  return true;
}

TEST(FontSpec, DefaultIsTenPointVerdanaForTheScreen) {
  const FontSpec fontSpec = DefaultFontSpec();
  EXPECT_EQ(fontSpec.faceName, "Verdana");
  EXPECT_EQ(fontSpec.height, -13);  // -floor(10 * 96 / 72)
  EXPECT_EQ(fontSpec.weight, 0);
  EXPECT_FALSE(fontSpec.italic || fontSpec.underline || fontSpec.strikeOut);
  EXPECT_EQ(fontSpec.charset, kDefaultCharset);
  // Negative heights are pixels at 96 per inch: 12 points make 12 x 96 / 72 = 16, and 7.5 points
  // exactly 10.
  EXPECT_EQ(HeightForPoints(12), -16);
  EXPECT_EQ(HeightForPoints(7.5L), -10);
  EXPECT_EQ(HeightForPoints(11), -14);  // 14.67 floors to 14
}

TEST(TextRenderer, MissingFacesAreSubstituted) {
  // Even an unknown or empty face name yields some font file that measures text.
  for (const char* face : {"Verdana", "MS Sans Serif", "No Such Family At All", ""}) {
    FontSpec fontSpec = DefaultFontSpec();
    fontSpec.faceName = face;
    auto font = OpenOrFail(fontSpec);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->FontFile().empty()) << face;
    EXPECT_GT(font->Measure("Example").width, 0) << face;
  }
}

TEST(TextRenderer, ExtentIsFontHeightByWholeAdvance) {
  auto font = OpenOrFail(DefaultFontSpec());
  ASSERT_TRUE(font);
  const TextExtent extent = font->Measure("Photo by Ann");
  // The line height is the font's ascent plus descent, not the inked height of the letters.
  EXPECT_EQ(extent.height, font->Ascent() + font->Descent());
  // A 13-pixel em: the line is a little higher than the em, never twice as high.
  EXPECT_GE(extent.height, 14);
  EXPECT_LE(extent.height, 18);
  // The same height for any text, including none; the width follows the text.
  EXPECT_EQ(font->Measure("").height, extent.height);
  EXPECT_EQ(font->Measure("").width, 0);
  // Two dots measure exactly twice one dot, so widths add up by whole advances.
  EXPECT_EQ(font->Measure("..").width, 2 * font->Measure(".").width);
  EXPECT_GT(font->Measure("Photo by Ann, 2004").width, extent.width);
}

TEST(TextRenderer, PositiveHeightIsTheCellHeight) {
  for (int32_t height : {12, 20, 33}) {
    FontSpec fontSpec = DefaultFontSpec();
    fontSpec.height = height;
    auto font = OpenOrFail(fontSpec);
    ASSERT_TRUE(font);
    // A positive height is the whole cell, so the measured line is within a pixel of it.
    EXPECT_NEAR(font->Measure("x").height, height, 1) << height;
  }
}

TEST(TextRenderer, KerningTightensPairs) {
  // Large enough that the font's kerning of "AV" rounds to whole pixels.
  FontSpec fontSpec = DefaultFontSpec();
  fontSpec.height = -64;
  auto font = OpenOrFail(fontSpec);
  ASSERT_TRUE(font);
  // Kerned, the pair measures less than its two letters measured alone.
  EXPECT_LT(font->Measure("AV").width, font->Measure("A").width + font->Measure("V").width);
}

TEST(TextRenderer, CoverageFillsTheExtentWithGreyEdges) {
  auto font = OpenOrFail(DefaultFontSpec());
  ASSERT_TRUE(font);
  const Coverage coverage = font->Render("HH");
  const TextExtent extent = font->Measure("HH");
  ASSERT_EQ(coverage.width, extent.width);
  ASSERT_EQ(coverage.height, extent.height);
  // The bounding box of the inked pixels starts empty; two flags record whether any pixel is
  // partly or fully covered.
  int32_t first = coverage.width, last = -1, top = coverage.height, bottom = -1;
  bool grey = false, full = false;
  for (int32_t y = 0; y < coverage.height; ++y) {
    for (int32_t x = 0; x < coverage.width; ++x) {
      const uint8_t v = coverage.At(x, y);
      if (v == 0) continue;
      first = std::min(first, x), last = std::max(last, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
      grey = grey || v < 255;
      full = full || v == 255;
    }
  }
  EXPECT_TRUE(full) << "stems are fully inked";
  EXPECT_TRUE(grey) << "edges are anti-aliased";
  // "H" stands on the baseline and reaches about cap height, leaving the side bearings
  // and the descender free.
  EXPECT_LE(first, 2);
  EXPECT_GE(last, coverage.width - 3);
  // The letters end on the row just above Ascent(), the baseline, leaving the descent below it
  // blank.
  EXPECT_EQ(bottom, font->Ascent() - 1);
  EXPECT_GT(top, 0);
  EXPECT_LT(top, font->Ascent() / 2);

  // Empty text gives a map of width 0 with no values.
  EXPECT_EQ(font->Render("").width, 0);
  EXPECT_TRUE(font->Render("").values.empty());
}

TEST(TextRenderer, UnderlineAndStrikeOutSpanTheLine) {
  FontSpec plain = DefaultFontSpec();
  FontSpec underline = plain, strikeOut = plain;
  underline.underline = true;
  strikeOut.strikeOut = true;
  auto plainFont = OpenOrFail(plain), underlineFont = OpenOrFail(underline),
       strikeFont = OpenOrFail(strikeOut);
  ASSERT_TRUE(plainFont && underlineFont && strikeFont);
  // The space in "a b" keeps every row of the plain text from being solid, so a solid row in the
  // other two maps can only be the line drawn across it.
  const Coverage a = plainFont->Render("a b"), u = underlineFont->Render("a b"),
                 s = strikeFont->Render("a b");
  ASSERT_EQ(u.width, a.width);
  ASSERT_EQ(s.width, a.width);
  const int32_t ascent = plainFont->Ascent();
  bool underlined = false, struck = false;
  for (int32_t y = 0; y < a.height; ++y) {
    EXPECT_FALSE(SolidRow(a, y));
    if (SolidRow(u, y)) {
      underlined = true;
      EXPECT_GE(y, ascent) << "underline below the baseline";
    }
    if (SolidRow(s, y)) {
      struck = true;
      EXPECT_LT(y, ascent) << "strike-out above the baseline";
      EXPECT_GT(y, ascent / 3) << "strike-out through the lower-case letters";
    }
  }
  EXPECT_TRUE(underlined);
  EXPECT_TRUE(struck);
}

TEST(TextRenderer, BoldAndItalicChangeTheDrawing) {
  FontSpec regular = DefaultFontSpec(), bold = regular, italic = regular;
  bold.weight = kWeightBold;
  italic.italic = true;
  auto r = OpenOrFail(regular), b = OpenOrFail(bold), i = OpenOrFail(italic);
  ASSERT_TRUE(r && b && i);
  // Bold widens the advances; italic is checked by its coverage values rather than its width.
  EXPECT_GT(b->Measure("Watermark").width, r->Measure("Watermark").width);
  EXPECT_NE(i->Render("lll").values, r->Render("lll").values);
}

TEST(TextRenderer, RefusesMapsLargerThanAnyPicture) {
  FontSpec fontSpec = DefaultFontSpec();
  fontSpec.height = -1000;
  auto font = OpenOrFail(fontSpec);
  ASSERT_TRUE(font);
  const std::string line(400, 'W');  // about 400 000 x 1 200 pixels
  const TextExtent extent = font->Measure(line);
  // The product is taken in 64 bits and must exceed 2^28 pixels, about 268 million, for the
  // refusal to be tested at all.
  ASSERT_GT(int64_t{extent.width} * extent.height, int64_t{1} << 28);
  const Coverage coverage = font->Render(line);
  // Refused, the map has width 0 and no values.
  EXPECT_EQ(coverage.width, 0);
  EXPECT_TRUE(coverage.values.empty());
}

TEST(Utf8, MalformedSequencesBecomeReplacementCharacters) {
  struct Case {
    const char* bytes;
    std::vector<char32_t> expected;
  };
  // Each malformed sequence gives one replacement character, and decoding resumes at the next byte
  // that cannot continue it, as the "z" cases show.
  const Case cases[] = {
      {"A\xC2\xA9", {U'A', 0xA9}},                    // ©
      {"\xE2\x82\xAC", {0x20AC}},                     // €
      {"\xF0\x9F\x93\xB7", {0x1F4F7}},                // four bytes
      {"\x80z", {kReplacementCharacter, U'z'}},       // stray continuation
      {"\xC3", {kReplacementCharacter}},              // cut short
      {"\xC0\xAF", {kReplacementCharacter}},          // overlong
      {"\xED\xA0\x80", {kReplacementCharacter}},      // surrogate
      {"\xE2\x82z", {kReplacementCharacter, U'z'}},   // broken in the middle
      {"\xF4\x90\x80\x80", {kReplacementCharacter}},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.bytes;
}

}  // namespace
}  // namespace velmora::imaging::text
