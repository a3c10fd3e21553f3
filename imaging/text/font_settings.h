// A font as the user picked it: the fields of a Windows LOGFONT that the text renderer
// honours. Heights follow the LOGFONT sign rule: negative is the em height in pixels,
// positive the cell height (ascent + descent), 0 the renderer's default.
#pragma once

#include <cstdint>
#include <string>

namespace velmora::imaging::text {

inline constexpr int32_t kWeightNormal = 400;
inline constexpr int32_t kWeightBold = 700;
inline constexpr uint8_t kDefaultCharset = 1;

struct FontSpec {
  std::string faceName;  // UTF-8; resolved through fontconfig substitution
  int32_t height = 0;
  int32_t weight = 0;  // 0 = normal; 600 and above draws bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  uint8_t charset = kDefaultCharset;

  bool operator==(const FontSpec&) const = default;
};

// Screen resolution every font is made for.
inline constexpr int32_t kScreenDpi = 96;

// The LOGFONT height of a font of `points` points made for the screen:
// -floor(points * 96 / 72), computed in extended precision.
int32_t HeightForPoints(long double points);

// The watermark's default: 10-point "Verdana" for the screen, default character set.
FontSpec DefaultFontSpec();

}  // namespace velmora::imaging::text
