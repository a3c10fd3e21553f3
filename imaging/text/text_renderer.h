// One line of text drawn with FreeType, from a font found through fontconfig.
//
// The renderer stands where the program once had the system's own text output: it
// measures a line as the font's height (ascent + descent) by the advance of the whole
// text, kerning included, and draws it with grey-scale anti-aliasing into a coverage
// map of exactly that extent, the baseline at the font's ascent. Bold and italic come
// from the matched face, or are synthesised when the installed family has no such face.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/text/font_settings.h"

namespace velmora::imaging::text {

struct TextExtent {
  int32_t width = 0;
  int32_t height = 0;
};

// 8-bit coverage, top row first, `width` bytes a row: 0 = untouched, 255 = fully inked.
struct Coverage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> values;

  uint8_t At(int32_t x, int32_t y) const { return values[static_cast<size_t>(y) * width + x]; }
};

class TextRenderer {
 public:
  // The font for `fontSpec`, after fontconfig substitution; null when no outline font is
  // installed or the matched file cannot be opened.
  static std::unique_ptr<TextRenderer> Open(const FontSpec& fontSpec);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Height of the font and advance of the whole UTF-8 line (no wrapping).
  TextExtent Measure(std::string_view text) const;

  // The line drawn at (0, 0) into a map of Measure(text); empty when either side is 0
  // or the map would be larger than the largest picture (kMaxImagePixels).
  Coverage Render(std::string_view text) const;

  // The font file fontconfig chose, and the pixel metrics of the line.
  const std::string& FontFile() const { return fontFile_; }
  int32_t Ascent() const { return ascent_; }
  int32_t Descent() const { return descent_; }

 private:
  struct Faces;
  TextRenderer() = default;

  struct GlyphPlacement {
    uint32_t glyph;
    int64_t penX;  // 26.6 pixels from the line's start
  };
  // Glyphs of the line with their pen positions; `advance` gets the line's 26.6 width.
  std::vector<GlyphPlacement> Layout(std::string_view text, int64_t& advance) const;
  bool LoadGlyph(uint32_t glyph) const;

  std::unique_ptr<Faces> faces_;
  std::string fontFile_;
  int32_t ascent_ = 0;
  int32_t descent_ = 0;
  long double unitsToPixels_ = 0;
  bool underline_ = false;
  bool strikeOut_ = false;
  bool syntheticBold_ = false;
  bool syntheticItalic_ = false;
};

// What fontconfig makes of a requested family: the family of the font it matches, and
// whether that is the family asked for or a fair stand-in for it: the request is a
// generic family (sans-serif, serif, monospace), one the configuration lists as a
// member of one, or shares a word with the matched family ("MS Sans Serif" and
// "DejaVu Sans"). Anything else is fontconfig's last resort, nothing like the request.
struct FontFamilyMatch {
  bool found = false;    // some outline font matched
  std::string family;    // the matched font's family
  bool exact = false;    // the matched font is the requested family
  bool standIn = false;  // not exact, but a fair stand-in
};
FontFamilyMatch MatchFontFamily(const FontSpec& fontSpec);

}  // namespace velmora::imaging::text
