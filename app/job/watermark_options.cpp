#include "app/job/watermark_options.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <optional>
#include <sstream>

#include "app/job/arguments.h"
#include "imaging/text/font_settings.h"

namespace velmora::job {

using imaging::watermark::WatermarkSettings;

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::optional<int32_t> ParseAnchor(const std::string& text) {
  if (const auto code = ParseInteger(text, 0, imaging::watermark::kAnchorCount - 1)) return code;
  return imaging::watermark::AnchorFromLabel(text);
}

bool ParseOffsets(const std::string& text, int32_t& x, int32_t& y) {
  const auto parts = Split(text, ',');
  if (parts.size() != 2) return false;
  const auto px = ParseInteger(parts[0], INT32_MIN, INT32_MAX);
  const auto py = ParseInteger(parts[1], INT32_MIN, INT32_MAX);
  if (!px || !py) return false;
  x = *px, y = *py;
  return true;
}

// "RRGGBB" (a leading '#' allowed) as a Windows colour value.
std::optional<uint32_t> ParseColour(std::string text) {
  if (!text.empty() && text.front() == '#') text.erase(0, 1);
  if (text.size() != 6) return std::nullopt;
  uint32_t rgb = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + 6, rgb, 16);
  if (error != std::errc() || end != text.data() + 6) return std::nullopt;
  return imaging::watermark::ColourValue((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::optional<long double> ParseNumber(const std::string& text, long double low, long double high) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || last != end || !(value >= low && value <= high)) {
    return std::nullopt;
  }
  return value;
}

// "FAMILY SIZE [bold] [italic] [underline] [strikeout] [charset=N]"; the family may hold
// spaces. SIZE is in points, or "NNpx" for a font whose cell is NN pixels high.
std::optional<imaging::text::FontSpec> ParseFont(const std::string& text) {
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
      const auto charset = ParseInteger(style.substr(8), 0, 255);
      if (!charset) return std::nullopt;
      fontSpec.charset = static_cast<uint8_t>(*charset);
    } else {
      break;
    }
    words.pop_back();
  }
  if (words.size() < 2) return std::nullopt;
  const std::string size = Lower(words.back());
  if (size.size() > 2 && size.compare(size.size() - 2, 2, "px") == 0) {
    const auto cell = ParseInteger(size.substr(0, size.size() - 2), 1, 1334);
    if (!cell) return std::nullopt;
    fontSpec.height = *cell;
  } else {
    const auto points = ParseNumber(words.back(), 1, 1000);
    if (!points) return std::nullopt;
    fontSpec.height = imaging::text::HeightForPoints(*points);
  }
  words.pop_back();
  fontSpec.faceName = words.front();
  for (size_t i = 1; i < words.size(); ++i) fontSpec.faceName += " " + words[i];
  return fontSpec;
}

}  // namespace

OptionResult ParseWatermarkOption(const std::vector<std::string>& args, size_t& index,
                                  WatermarkSettings& settings, std::string& error) {
  std::string name = args[index];
  std::optional<std::string> inlineValue;
  if (const size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != name.npos) {
    inlineValue = name.substr(equals + 1);
    name.erase(equals);
  }

  // Switches.
  int32_t* flag = nullptr;
  int32_t flagValue = 1;
  if (name == "--logo-emboss") flag = &settings.logoEmboss;
  if (name == "--no-text-box") flag = &settings.backgroundEnabled, flagValue = 0;
  if (name == "--square-ends") flag = &settings.roundCorners, flagValue = 0;
  if (name == "--fit-width") flag = &settings.fitToWidth;
  if (flag != nullptr) {
    if (inlineValue) {
      error = name + " takes no value";
      return OptionResult::kError;
    }
    *flag = flagValue;
    return OptionResult::kConsumed;
  }

  static const char* const kValued[] = {
      "--logo",        "--logo-anchor", "--logo-offset", "--logo-opacity", "--logo-icon",
      "--text",        "--font",        "--text-color",  "--text-opacity", "--text-anchor",
      "--text-offset", "--box-color",   "--box-opacity", "--margins",      "--date-source"};
  bool mine = false;
  for (const char* known : kValued) mine = mine || name == known;
  if (!mine) return OptionResult::kNotMine;

  std::string value;
  if (inlineValue) {
    value = *inlineValue;
  } else if (index + 1 < args.size()) {
    value = args[++index];
  } else {
    error = name + " needs a value";
    return OptionResult::kError;
  }

  if (name == "--logo") {
    if (value.empty()) error = "--logo needs a file name";
    settings.logoPath = value;
  } else if (name == "--text") {
    settings.watermarkText = value;
  } else if (name == "--logo-anchor" || name == "--text-anchor") {
    const auto anchor = ParseAnchor(value);
    if (!anchor) {
      error = name +
              " takes Center, Left-Top, Right-Top, Left-Bottom, Right-Bottom, "
              "Bottom-Center, Top-Center or 0 to 6";
    } else {
      (name == "--logo-anchor" ? settings.logoAnchor : settings.textAnchor) = *anchor;
    }
  } else if (name == "--logo-offset" || name == "--text-offset") {
    const bool logo = name == "--logo-offset";
    if (!ParseOffsets(value, logo ? settings.logoOffsetX : settings.textOffsetX,
                      logo ? settings.logoOffsetY : settings.textOffsetY)) {
      error = name + " takes X,Y in pixels";
    }
  } else if (name == "--logo-opacity" || name == "--text-opacity") {
    const auto percent = ParseInteger(value, 0, 100);
    if (!percent) {
      error = name + " takes 0 to 100";
    } else {
      (name == "--logo-opacity" ? settings.logoOpacity : settings.textOpacity) = *percent;
    }
  } else if (name == "--logo-icon") {
    const auto entry = ParseInteger(value, 0, 65535);
    if (!entry)
      error = "--logo-icon takes an entry number from 0";
    else
      settings.logoIconIndex = *entry;
  } else if (name == "--font") {
    const auto font = ParseFont(value);
    if (!font)
      error =
          "--font takes \"FAMILY SIZE [bold] [italic] [underline] [strikeout] [charset=N]\", "
          "SIZE from 1 to 1000 points or NNpx";
    else
      settings.textFont = *font;
  } else if (name == "--text-color" || name == "--box-color") {
    const auto colour = ParseColour(value);
    if (!colour) {
      error = name + " takes RRGGBB in hexadecimal";
    } else {
      (name == "--text-color" ? settings.textColor : settings.backgroundColor) = *colour;
    }
  } else if (name == "--box-opacity") {
    const auto opacity = ParseNumber(value, 0, 1);
    if (!opacity)
      error = "--box-opacity takes 0 to 1";
    else
      settings.backgroundOpacity = static_cast<float>(*opacity);
  } else if (name == "--margins") {
    const auto parts = Split(value, ',');
    std::optional<int32_t> left, right, top, bottom;
    if (parts.size() == 4) {
      left = ParseInteger(parts[0], 0, 100), right = ParseInteger(parts[1], 0, 100);
      top = ParseInteger(parts[2], 0, 30), bottom = ParseInteger(parts[3], 0, 30);
    }
    if (!left || !right || !top || !bottom) {
      error = "--margins takes L,R,T,B with L and R 0 to 100, T and B 0 to 30";
    } else {
      settings.marginLeft = *left, settings.marginRight = *right;
      settings.marginTop = *top, settings.marginBottom = *bottom;
    }
  } else if (name == "--date-source") {
    if (value == "file")
      settings.dateSource = imaging::watermark::kDateOfFile;
    else if (value == "now")
      settings.dateSource = imaging::watermark::kDateNow;
    else
      error = "--date-source takes file or now";
  }
  return error.empty() ? OptionResult::kConsumed : OptionResult::kError;
}

}  // namespace velmora::job
