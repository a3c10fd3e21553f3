/*
 * Builds the value types the option rows use. Each is a parse function that turns text into an
 * optional value, a takes phrase for error messages, and a write function that turns the value
 * into a job file's text or number. A parse failure returns nullopt and leaves the message to the
 * caller. The unnamed-namespace helpers split lists, read fractions, decimals and fonts, and
 * format colours and fonts back in the form their parsers accept.
 */
#include "app/job/value_types.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/job/arguments.h"
#include "app/metadata/picture_metadata.h"
#include "imaging/styles/style_settings.h"
#include "imaging/watermark/watermark_settings.h"

namespace velmora::job {
namespace {

// Pairs a part name with its flag bit. The array order is the order EffectText joins parts in, and
// EffectFlags looks names up here.
struct EffectPart {
  const char* name;
  int32_t flag;
};
constexpr EffectPart kEffectParts[] = {{"corners", imaging::kEffectCornerMask},
                                       {"soft-border", imaging::kEffectSoftBorder},
                                       {"bevel", imaging::kEffectBevel},
                                       {"shadow", imaging::kEffectShadow}};

// Requires strtod to consume the whole text, so "0.5x" fails. strtod still accepts leading spaces
// and a '+'. NaN, infinity and values outside 0-1 are refused.
std::optional<float> ParseFraction(const std::string& text) {
  // Needed because strtod on empty text stops at its start, which is also its end, and would pass
  // it as 0.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 0.0 || value > 1.0) {
    return std::nullopt;
  }
  return static_cast<float>(value);
}

// getline yields no field after a trailing separator, so one empty part is added. "1,2," then
// splits into three parts and fails a two-part count instead of passing as "1,2". Empty text gives
// no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

std::string Lower(std::string text) {
  // The unsigned char cast keeps tolower defined for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// from_chars refuses a leading '+' or space, and the whole text must be consumed. The negated
// range test also refuses NaN, which compares false against both bounds.
std::optional<long double> ParseNumber(const std::string& text, long double low, long double high) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || last != end || !(value >= low && value <= high)) {
    return std::nullopt;
  }
  return value;
}

// A colour value (red in the low byte) as RRGGBB.
std::string WebColourText(uint32_t colour) {
  // Eight bytes hold six hex digits and the terminator. Red is printed first from the low byte, so
  // 0x0000FF becomes "FF0000".
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", colour & 0xFF, colour >> 8 & 0xFF,
                colour >> 16 & 0xFF);
  return buffer;
}

std::string PairText(int32_t a, int32_t b) { return std::to_string(a) + "," + std::to_string(b); }

// "FAMILY SIZE [bold] [italic] [underline] [strikeout] [charset=N]"; the family may hold
// spaces. SIZE is in points, or "NNpx" for a font whose cell is NN pixels high.
std::optional<imaging::text::FontSpec> ParseFont(const std::string& text) {
  // Style words are taken off the end until a word is not a style word. The last remaining word is
  // then the size and the rest is the family, so "My Font 12 bold" gives bold, 12 points and
  // family "My Font".
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  imaging::text::FontSpec fontSpec;
  while (!words.empty()) {
    const std::string style = Lower(words.back());
    if (style == "bold") {
      fontSpec.weight = imaging::text::kWeightBold;
    } else if (style == "italic") {
      fontSpec.italic = true;
    } else if (style == "underline") {
      fontSpec.underline = true;
    } else if (style == "strikeout") {
      fontSpec.strikeOut = true;
    } else if (style.rfind("charset=", 0) == 0) {
      // substr(8) skips the eight characters of "charset=".
      const auto charset = ParseInteger(style.substr(8), 0, 255);
      if (!charset) return std::nullopt;
      fontSpec.charset = static_cast<uint8_t>(*charset);
    } else {
      break;
    }
    words.pop_back();
  }
  // A family and a size must remain, so "12 bold" fails.
  if (words.size() < 2) return std::nullopt;
  const std::string size = Lower(words.back());
  // The size was lowercased, so "20PX" counts as pixels. A pixel size is stored as a positive
  // height, which FontText writes back as NNpx.
  if (size.size() > 2 && size.compare(size.size() - 2, 2, "px") == 0) {
    const auto cell = ParseInteger(size.substr(0, size.size() - 2), 1, 1334);
    if (!cell) return std::nullopt;
    fontSpec.height = *cell;
  } else {
    // Reads the original word, not the lowercased one. A points size passes through
    // HeightForPoints.
    const auto points = ParseNumber(words.back(), 1, 1000);
    if (!points) return std::nullopt;
    fontSpec.height = imaging::text::HeightForPoints(*points);
  }
  words.pop_back();
  // Family words are joined by single spaces, so a run of spaces in the family collapses to one.
  fontSpec.faceName = words.front();
  for (size_t i = 1; i < words.size(); ++i) fontSpec.faceName += " " + words[i];
  return fontSpec;
}

// The font as ParseFont reads it: SIZE in points for a font sized by its characters'
// height, NNpx for one sized by its cell's.
std::string FontText(const imaging::text::FontSpec& font) {
  char size[32];
  if (font.height > 0) {
    std::snprintf(size, sizeof size, "%dpx", font.height);
  } else {
    // Height 0 is written as the points for 13 pixels, and a negative height as the points for its
    // magnitude, converted against kScreenDpi with up to ten significant digits.
    const long double pixels = font.height < 0 ? -static_cast<long double>(font.height) : 13;
    std::snprintf(size, sizeof size, "%.10Lg", pixels * 72 / imaging::text::kScreenDpi);
  }
  // An empty face name is written as Verdana.
  std::string result =
      (font.faceName.empty() ? std::string("Verdana") : font.faceName) + " " + size;
  // Any weight from 600 up is written as bold, which ParseFont reads back as kWeightBold.
  if (font.weight >= 600) result += " bold";
  if (font.italic) result += " italic";
  if (font.underline) result += " underline";
  if (font.strikeOut) result += " strikeout";
  // The charset is written only when it differs from the default, so ordinary fonts keep to family
  // and size.
  if (font.charset != imaging::text::kDefaultCharset) {
    result += " charset=" + std::to_string(font.charset);
  }
  return result;
}

}  // namespace

JobValue TextValue(std::string text) { return {JobValue::Kind::kText, std::move(text)}; }

JobValue NumberValue(int64_t number) { return {JobValue::Kind::kNumber, std::to_string(number)}; }

JobValue FractionValue(float fraction) {
  char buffer[32];
  // %.9g gives nine significant digits, the count a float needs to come back unchanged.
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(fraction));
  return {JobValue::Kind::kNumber, buffer};
}

ValueType<std::string> AnyText() {
  // Every text is accepted, the empty one too.
  return {[](const std::string& text) -> std::optional<std::string> { return text; }, "text",
          [](const std::string& text) { return TextValue(text); }};
}

ValueType<int32_t> IntRange(int32_t low, int32_t high, std::string takes) {
  // Without a wording, takes is "LOW to HIGH", for example "0 to 3" for IntRange(0, 3).
  if (takes.empty()) takes = std::to_string(low) + " to " + std::to_string(high);
  return {[low, high](const std::string& text) { return ParseInteger(text, low, high); }, takes,
          [](const int32_t& value) { return NumberValue(value); }};
}

ValueType<float> Opacity() {
  // ParseFraction backs this, so its strtod rules apply and an empty value fails.
  return {ParseFraction, "an opacity from 0 to 1",
          [](const float& value) { return FractionValue(value); }};
}

ValueType<float> Decimal(float low, float high) {
  // %g drops trailing zeros, so bounds 0.5 and 4 read "0.5 to 4".
  char takes[64];
  std::snprintf(takes, sizeof takes, "%g to %g", static_cast<double>(low),
                static_cast<double>(high));
  return {[low, high](const std::string& text) -> std::optional<float> {
            const auto value = ParseNumber(text, low, high);
            if (!value) return std::nullopt;
            return static_cast<float>(*value);
          },
          takes, [](const float& value) { return FractionValue(value); }};
}

ValueType<uint32_t> HexColour() {
  return {[](const std::string& text) -> std::optional<uint32_t> {
            // Only one leading '#' is removed, so "#FF0000" and "FF0000" read alike.
            return ParseWebColour(!text.empty() && text.front() == '#' ? text.substr(1) : text);
          },
          "RRGGBB in hexadecimal",
          [](const uint32_t& value) { return TextValue(WebColourText(value)); }};
}

ValueType<uint32_t> Background() {
  return {
      [](const std::string& text) -> std::optional<uint32_t> {
        // "none" is matched before the hex reading and maps to the transparent sentinel, which
        // write turns back into "none".
        if (text == "none") return imaging::kTransparentBackground;
        return ParseWebColour(text);
      },
      "a colour as RRGGBB, or none",
      [](const uint32_t& value) {
        return TextValue(value == imaging::kTransparentBackground ? "none" : WebColourText(value));
      }};
}

ValueType<std::pair<int32_t, int32_t>> SizeWxH(int32_t low, int32_t high) {
  using Size = std::pair<int32_t, int32_t>;
  return {[low, high](const std::string& text) -> std::optional<Size> {
            Size size;
            // ParseSize checks both sides against [low, high].
            if (!ParseSize(text, low, high, size.first, size.second)) return std::nullopt;
            return size;
          },
          "WxH with sides from " + std::to_string(low) + " to " + std::to_string(high),
          [](const Size& size) {
            return TextValue(std::to_string(size.first) + "x" + std::to_string(size.second));
          }};
}

ValueType<std::pair<int32_t, int32_t>> Offsets() {
  using Pair = std::pair<int32_t, int32_t>;
  return {[](const std::string& text) -> std::optional<Pair> {
            // Exactly two parts are required, so "1,2,3" and "1," fail. Each part may be any
            // int32, negative included.
            const auto parts = Split(text, ',');
            if (parts.size() != 2) return std::nullopt;
            const auto x = ParseInteger(parts[0], INT32_MIN, INT32_MAX);
            const auto y = ParseInteger(parts[1], INT32_MIN, INT32_MAX);
            if (!x || !y) return std::nullopt;
            return Pair{*x, *y};
          },
          "X,Y in pixels",
          [](const Pair& pair) { return TextValue(PairText(pair.first, pair.second)); }};
}

ValueType<int32_t> Anchor() {
  namespace wm = imaging::watermark;
  std::string takes;
  for (int32_t code = 0; code < wm::kAnchorCount; ++code) {
    // Each label gets ", " after it. The erase below removes the comma before "or", so no comma
    // precedes it.
    takes += std::string(wm::AnchorLabel(code)) + ", ";
  }
  takes += "or 0 to " + std::to_string(wm::kAnchorCount - 1);
  takes.erase(takes.rfind(", "), 1);  // "..., Top-Center or 0 to 6"
  return {[](const std::string& text) -> std::optional<int32_t> {
            // A number in range is tried first, then a label.
            if (const auto code = ParseInteger(text, 0, wm::kAnchorCount - 1)) return code;
            return wm::AnchorFromLabel(text);
          },
          takes, [](const int32_t& code) { return TextValue(std::string(wm::AnchorLabel(code))); }};
}

ValueType<int32_t> Effect() {
  return {EffectFlags,
          "original, soft-border, bevel, shadow or bevel-shadow, or parts joined by + (corners, "
          "soft-border, bevel, shadow), or none",
          [](const int32_t& flags) { return TextValue(EffectText(flags)); }};
}

ValueType<imaging::text::FontSpec> Font() {
  return {ParseFont,
          "\"FAMILY SIZE [bold] [italic] [underline] [strikeout] [charset=N]\", SIZE from 1 to "
          "1000 points or NNpx",
          [](const imaging::text::FontSpec& font) { return TextValue(FontText(font)); }};
}

ValueType<std::array<int32_t, 4>> Margins() {
  using Four = std::array<int32_t, 4>;
  return {
      [](const std::string& text) -> std::optional<Four> {
        const auto parts = Split(text, ',');
        if (parts.size() != 4) return std::nullopt;
        // The parts come in L,R,T,B order: the sides are allowed 0-100 and top and bottom 0-30.
        const auto left = ParseInteger(parts[0], 0, 100), right = ParseInteger(parts[1], 0, 100);
        const auto top = ParseInteger(parts[2], 0, 30), bottom = ParseInteger(parts[3], 0, 30);
        if (!left || !right || !top || !bottom) return std::nullopt;
        return Four{*left, *right, *top, *bottom};
      },
      "L,R,T,B with L and R 0 to 100, T and B 0 to 30",
      [](const Four& m) { return TextValue(PairText(m[0], m[1]) + "," + PairText(m[2], m[3])); }};
}

ValueType<imaging::CropRect> Rectangle() {
  return {[](const std::string& text) -> std::optional<imaging::CropRect> {
            const auto rect = ParseCropFractions(text);
            // The same ordering check --crop makes: L below R and T below B, else no value.
            if (!rect || !(rect->left < rect->right && rect->top < rect->bottom)) {
              return std::nullopt;
            }
            return rect;
          },
          "L,T,R,B, four fractions from 0 to 1, L < R and T < B",
          [](const imaging::CropRect& rect) { return TextValue(RectangleText(rect)); }};
}

std::string RectangleText(const imaging::CropRect& rect) {
  char text[128];
  // %.9g keeps each float exact on rereading. 128 bytes holds four such numbers and their commas.
  std::snprintf(text, sizeof text, "%.9g,%.9g,%.9g,%.9g", static_cast<double>(rect.left),
                static_cast<double>(rect.top), static_cast<double>(rect.right),
                static_cast<double>(rect.bottom));
  return text;
}

ValueType<int32_t> KeepMetadataWords() {
  return {[](const std::string& text) -> std::optional<int32_t> {
            // The parsed KeepMetadata is stored as an int32 and cast back for writing.
            const auto keep = metadata::ParseKeepMetadata(text);
            if (!keep) return std::nullopt;
            return static_cast<int32_t>(*keep);
          },
          "all, copyright or none",
          [](const int32_t& keep) {
            return TextValue(metadata::KeepMetadataName(static_cast<metadata::KeepMetadata>(keep)));
          }};
}

ValueType<int32_t> NumberWords(std::vector<int32_t> numbers) {
  std::vector<std::string> texts;
  texts.reserve(numbers.size());
  for (int32_t n : numbers) texts.push_back(std::to_string(n));
  std::string takes;
  for (size_t i = 0; i < texts.size(); ++i) {
    // No separator goes before the first number, " or " before the last, and ", " between the
    // others, so {8, 24} gives "8 or 24".
    takes += i == 0 ? "" : i + 1 == texts.size() ? " or " : ", ";
    takes += texts[i];
  }
  // Written as text through TextValue, not as a NumberValue.
  return {[texts, numbers](const std::string& text) -> std::optional<int32_t> {
            for (size_t i = 0; i < texts.size(); ++i) {
              // Matches the exact decimal text, so "08" and "+8" are refused.
              if (text == texts[i]) return numbers[i];
            }
            return std::nullopt;
          },
          takes, [](const int32_t& value) { return TextValue(std::to_string(value)); }};
}

// The five named combinations and "none" are matched first. Any other name is split on '+', and
// each part must name a known flag not seen yet, so "corners+shadow" gives the two bits OR'd
// together and "bevel+bevel" fails.
std::optional<int32_t> EffectFlags(const std::string& name) {
  if (name == "original") return imaging::kEffectOriginal;
  if (name == "soft-border") return imaging::kEffectSoftBorderOnly;
  if (name == "bevel") return imaging::kEffectBevelOnly;
  if (name == "shadow") return imaging::kEffectShadowOnly;
  if (name == "bevel-shadow") return imaging::kEffectBevelAndShadow;
  if (name == "none") return 0;
  // Any other combination: its parts joined by "+", each at most once.
  int32_t flags = 0;
  size_t start = 0;
  // The <= lets a trailing or empty part be examined, so "bevel+" and an empty name fail as
  // unknown parts.
  while (start <= name.size()) {
    size_t plus = name.find('+', start);
    if (plus == std::string::npos) plus = name.size();
    const std::string part = name.substr(start, plus - start);
    int32_t bit = 0;
    for (const EffectPart& known : kEffectParts) {
      // No break is needed: the part names differ, so at most one matches.
      if (part == known.name) bit = known.flag;
    }
    if (bit == 0 || (flags & bit) != 0) return std::nullopt;
    flags |= bit;
    start = plus + 1;
  }
  return flags;
}

std::string EffectText(int32_t flags) {
  // A named combination wins over its parts, so flags equal to one are written as its name.
  switch (flags) {
    case imaging::kEffectOriginal:
      return "original";
    case imaging::kEffectSoftBorderOnly:
      return "soft-border";
    case imaging::kEffectBevelOnly:
      return "bevel";
    case imaging::kEffectShadowOnly:
      return "shadow";
    case imaging::kEffectBevelAndShadow:
      return "bevel-shadow";
    default:
      break;
  }
  std::string text;
  for (const EffectPart& part : kEffectParts) {
    // Parts are joined by '+' in kEffectParts order; bits outside the four parts are not written.
    if ((flags & part.flag) != 0) text += (text.empty() ? "" : "+") + std::string(part.name);
  }
  // Flags holding none of the part bits are written as "none".
  return text.empty() ? "none" : text;
}

std::optional<uint32_t> ParseWebColour(const std::string& text) {
  // Exactly six hex digits, with no '#'.
  if (text.size() != 6) return std::nullopt;
  uint32_t rgb = 0;
  for (char c : text) {
    // c | 0x20 lowercases a letter. Digits are tested on c itself first, so this only decides the
    // a-f case.
    const char lower = static_cast<char>(c | 0x20);
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (lower >= 'a' && lower <= 'f') {
      digit = static_cast<uint32_t>(lower - 'a' + 10);
    } else {
      return std::nullopt;
    }
    rgb = rgb << 4 | digit;
  }
  // The digits built 0xRRGGBB, and red and blue now trade places: "FF8000" gives red 0xFF, green
  // 0x80 and the value 0x0080FF.
  const uint32_t red = rgb >> 16, green = rgb >> 8 & 0xFF, blue = rgb & 0xFF;
  return red | green << 8 | blue << 16;
}

std::optional<imaging::CropRect> ParseCropFractions(const std::string& text) {
  float values[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = text.find(',', start);
    // The first three fields must end at a comma and the fourth must not, so "0,0,1" and
    // "0,0,1,1,1" both fail. The order of the sides is not checked here; --crop and Rectangle
    // check it.
    if ((i < 3) == (comma == std::string::npos)) return std::nullopt;
    // For the last field comma is npos, so substr takes the rest of the text.
    const auto value = ParseFraction(text.substr(start, comma - start));
    if (!value) return std::nullopt;
    values[i] = *value;
    start = comma + 1;
  }
  return imaging::CropRect{values[0], values[1], values[2], values[3]};
}

}  // namespace velmora::job
