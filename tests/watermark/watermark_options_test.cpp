// The watermark options of velmora-cli render.
#include "app/job/watermark_options.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora::job {
namespace {

using imaging::watermark::WatermarkSettings;

// The four outputs of one ParseWatermarkOption call; result starts as kNotMine.
struct Parsed {
  OptionResult result;
  size_t index;
  std::string error;
  WatermarkSettings settings;
};

// Parses from index 0 into default settings; the parser moves index to the last argument it used
// and fills error when it refuses a value.
Parsed Parse(std::vector<std::string> args) {
  Parsed parsed{OptionResult::kNotMine, 0, "", {}};
  parsed.result = ParseWatermarkOption(args, parsed.index, parsed.settings, parsed.error);
  return parsed;
}

// One case per option: anchors take a label in any case or a code, offsets are written "x,y", and
// flags take no value.
TEST(WatermarkOptions, EveryFieldHasAnOption) {
  struct Case {
    std::vector<std::string> args;
    std::function<bool(const WatermarkSettings&)> check;
  };
  // Colours are written RRGGBB, with or without "#", and stored with the byte order reversed, so
  // FF8000 becomes 0x0080FF; a value may also follow "=" in the same argument.
  const Case cases[] = {
      {{"--logo", "/tmp/logo.png"}, [](auto& s) { return s.logoPath == "/tmp/logo.png"; }},
      {{"--logo-anchor", "Top-Center"}, [](auto& s) { return s.logoAnchor == 6; }},
      {{"--logo-anchor", "left-top"}, [](auto& s) { return s.logoAnchor == 1; }},
      {{"--logo-anchor", "0"}, [](auto& s) { return s.logoAnchor == 0; }},
      {{"--logo-offset", "-5,12"},
       [](auto& s) { return s.logoOffsetX == -5 && s.logoOffsetY == 12; }},
      {{"--logo-opacity", "0"}, [](auto& s) { return s.logoOpacity == 0; }},
      {{"--logo-emboss"}, [](auto& s) { return s.logoEmboss == 1; }},
      {{"--logo-icon", "3"}, [](auto& s) { return s.logoIconIndex == 3; }},
      {{"--text", "Photo #yyyy"}, [](auto& s) { return s.watermarkText == "Photo #yyyy"; }},
      {{"--text", ""}, [](auto& s) { return s.watermarkText.empty(); }},
      {{"--text-color", "FF8000"}, [](auto& s) { return s.textColor == 0x0080FFu; }},
      {{"--text-opacity", "100"}, [](auto& s) { return s.textOpacity == 100; }},
      {{"--text-anchor", "Bottom-Center"}, [](auto& s) { return s.textAnchor == 5; }},
      {{"--text-offset", "0,-3"},
       [](auto& s) { return s.textOffsetX == 0 && s.textOffsetY == -3; }},
      {{"--no-text-box"}, [](auto& s) { return s.backgroundEnabled == 0; }},
      {{"--box-color", "#102030"}, [](auto& s) { return s.backgroundColor == 0x302010u; }},
      {{"--box-opacity", "0.25"}, [](auto& s) { return s.backgroundOpacity == 0.25f; }},
      {{"--margins", "0,100,30,0"},
       [](auto& s) {
         return s.marginLeft == 0 && s.marginRight == 100 && s.marginTop == 30 &&
                s.marginBottom == 0;
       }},
      {{"--square-ends"}, [](auto& s) { return s.roundCorners == 0; }},
      {{"--fit-width"}, [](auto& s) { return s.fitToWidth == 1; }},
      {{"--date-source", "now"}, [](auto& s) { return s.dateSource == 1; }},
      {{"--date-source=file"}, [](auto& s) { return s.dateSource == 0; }},
      {{"--logo-opacity=55"}, [](auto& s) { return s.logoOpacity == 55; }},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.args);
    EXPECT_EQ(parsed.result, OptionResult::kConsumed) << c.args[0] << ": " << parsed.error;
    // The index ends on the value's argument when the value is separate, and stays at 0 for a flag
    // or an "=" value.
    EXPECT_EQ(parsed.index, c.args.size() == 2 ? 1u : 0u) << c.args[0];
    EXPECT_TRUE(c.check(parsed.settings)) << c.args[0];
  }
}

// A font value is the face name, a point size and optional style words in any case; extra spaces
// are dropped, the size becomes a negative pixel height (12 points to -16, 24 to -32) and bold
// sets weight 700.
TEST(WatermarkOptions, Fonts) {
  struct Case {
    const char* value;
    imaging::text::FontSpec expected;
  };
  auto fontSpec = [](const char* face, int32_t height, int32_t weight, bool italic, bool underline,
                     bool strikeOut) {
    imaging::text::FontSpec s;
    s.faceName = face, s.height = height, s.weight = weight;
    s.italic = italic, s.underline = underline, s.strikeOut = strikeOut;
    return s;
  };
  // "Verdana 10" reproduces the whole default spec, charset included.
  const Case cases[] = {
      {"Verdana 10", imaging::text::DefaultFontSpec()},
      {"DejaVu Sans 12 bold", fontSpec("DejaVu Sans", -16, 700, false, false, false)},
      {"  Times   New Roman 7.5 italic underline strikeout ",
       fontSpec("Times New Roman", -10, 0, true, true, true)},
      {"Serif 24 Bold Italic", fontSpec("Serif", -32, 700, true, false, false)},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse({"--font", c.value});
    ASSERT_EQ(parsed.result, OptionResult::kConsumed) << c.value << ": " << parsed.error;
    EXPECT_EQ(parsed.settings.textFont, c.expected) << c.value;
  }
}

// Refused values include anchors beyond the seven, opacities outside 0 to 100, colours not of six
// hex digits, box opacities above 1 or NaN, a top margin of 31 and a left one of 101, fonts
// lacking a face or a positive size, an empty logo path, a missing text value and a value given to
// a flag.
TEST(WatermarkOptions, BadValuesAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"--logo-anchor", "Middle"},
      {"--logo-anchor", "7"},
      {"--logo-offset", "5"},
      {"--logo-offset", "5,x"},
      {"--logo-opacity", "101"},
      {"--logo-opacity", "-1"},
      {"--logo-icon", "-1"},
      {"--text-color", "12345"},
      {"--text-color", "GG0000"},
      {"--box-opacity", "1.5"},
      {"--box-opacity", "nan"},
      {"--margins", "1,2,3"},
      {"--margins", "0,0,31,0"},
      {"--margins", "101,0,0,0"},
      {"--date-source", "today"},
      {"--font", "Verdana"},
      {"--font", "12"},
      {"--font", "Verdana 0"},
      {"--font", "bold"},
      {"--logo", ""},
      {"--text"},
      {"--fit-width=1"},
  };
  for (const auto& args : cases) {
    const Parsed parsed = Parse(args);
    // For "--text" alone, args.back() is the option itself.
    EXPECT_EQ(parsed.result, OptionResult::kError) << args[0] << " " << args.back();
    EXPECT_FALSE(parsed.error.empty()) << args[0];
  }
}

TEST(WatermarkOptions, OthersAreLeftAlone) {
  // Names that share a prefix with an option, a file name and "-" are all left to the caller.
  for (const char* other : {"--quality", "--logos", "--text-colour", "picture.jpg", "-"}) {
    EXPECT_EQ(Parse({other, "1"}).result, OptionResult::kNotMine) << other;
  }
}

}  // namespace
}  // namespace velmora::job
