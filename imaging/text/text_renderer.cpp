/*
 * Matches a font through fontconfig, opens it with FreeType, sizes it from a LOGFONT-style height,
 * then lays out and rasterises one line into a coverage map. Open derives the line's ascent and
 * descent from the OS/2 Windows metrics or the horizontal header and decides whether bold or
 * italic must be synthesised. Layout is shared by Measure and Render, so the drawn map always has
 * the measured extent. Render stamps each glyph's grey bitmap, then fills underline and strike-out
 * bars. Every fontconfig call goes through one lazily loaded configuration under a single mutex.
 */
#include "imaging/text/text_renderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "host/abi/dib_image.h"
#include "imaging/text/utf8.h"

namespace velmora::imaging::text {

// Owns the FreeType library and the face opened from it. The destructor frees the face before the
// library that created it. Holding both here lets any early return in Open release whatever was
// already set up.
struct TextRenderer::Faces {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Faces() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

namespace {

// Requested weight from which bold is wanted, matching the FontSpec rule that 600 and above draws
// bold.
constexpr int32_t kSemiBold = 600;

// One fontconfig match: the file and face index that FT_New_Face needs, the family names, and
// whether the chosen face is already bold or italic, which decides synthesis in Open.
struct MatchedFont {
  std::string file;
  std::vector<std::string> families;  // every name the font gives its family
  int index = 0;
  bool bold = false;
  bool italic = false;
};

// The renderer's own fontconfig configuration, loaded on first use and released at exit
// (the library's shared one is never freed). Matching is serialised.
class Fontconfig {
 public:
  // A function-local static, built on the first call and destroyed at exit, which is when the
  // owned configuration is freed.
  static Fontconfig& Instance() {
    static Fontconfig instance;
    return instance;
  }
  ~Fontconfig() {
    if (config_ != nullptr) FcConfigDestroy(config_);
  }
  // Callers hold this lock around Config() and all use of the configuration it returns; Config()
  // itself takes no lock.
  std::mutex mutex;
  // Null when fontconfig cannot load its configuration.
  FcConfig* Config() {
    // tried_ makes a failed load happen once only; after that Config() keeps returning null
    // without retrying.
    if (config_ == nullptr && !tried_) {
      tried_ = true;
      config_ = FcInitLoadConfigAndFonts();
    }
    return config_;
  }

 private:
  Fontconfig() = default;
  FcConfig* config_ = nullptr;
  bool tried_ = false;
};

// Builds a pattern from the request, runs substitution and asks fontconfig for its best font.
// Returns true only when the match names a file; only then is `matched` filled.
bool MatchFont(const FontSpec& fontSpec, MatchedFont& matched) {
  Fontconfig& fontconfig = Fontconfig::Instance();
  std::lock_guard lock(fontconfig.mutex);
  FcConfig* config = fontconfig.Config();
  if (config == nullptr) return false;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  // An empty face name asks for the generic sans-serif family.
  const std::string family = fontSpec.faceName.empty() ? "sans-serif" : fontSpec.faceName;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Weight 0 means normal (400). Other weights are clamped to the OpenType range 1 to 1000, then
  // converted to fontconfig's own weight scale.
  const int weight = fontSpec.weight > 0 ? std::clamp(fontSpec.weight, 1, 1000) : kWeightNormal;
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, fontSpec.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Only outline fonts are asked for, since Open refuses faces that are not scalable.
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // Both substitution passes must run before FcFontMatch: the first applies the configuration's
  // aliases, the second fills defaults the matcher relies on.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(config, pattern, &result);
  // The request pattern is no longer needed. The matched pattern is destroyed below on every path
  // after this.
  FcPatternDestroy(pattern);
  if (font == nullptr) return false;
  FcChar8* file = nullptr;
  bool found = FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
  if (found) {
    // The strings belong to the matched pattern, so they are copied before it is destroyed at the
    // end.
    matched.file = reinterpret_cast<const char*>(file);
    FcChar8* name = nullptr;
    // Collects every family value in order. MatchFontFamily reports the first one.
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      matched.families.emplace_back(reinterpret_cast<const char*>(name));
    }
    // The initial values cover elements the matched pattern may not carry.
    int index = 0, fcWeight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &fcWeight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    matched.index = index;
    // Demibold or heavier counts as a real bold face, so no emboldening is added for it.
    matched.bold = fcWeight >= FC_WEIGHT_DEMIBOLD;
    matched.italic = slant != FC_SLANT_ROMAN;
  }
  FcPatternDestroy(font);
  return found;
}

// Lower-cases the name and drops spaces and hyphens, so "Sans-Serif", "sans serif" and "sansserif"
// all fold to "sansserif".
std::string FoldedName(const std::string& name) {
  std::string folded;
  for (const unsigned char c : name) {
    if (c != ' ' && c != '-') folded += static_cast<char>(std::tolower(c));
  }
  return folded;
}

// Whether the names share a word of four letters or more, ignoring case.
bool SharesAWord(const std::string& a, const std::string& b) {
  // Splits on every non-alphanumeric byte. The appended space flushes the last word. Words under
  // four letters are dropped, so "MS" alone never links two names.
  const auto words = [](const std::string& text) {
    std::vector<std::string> found;
    std::string word;
    for (const unsigned char c : text + " ") {
      if (std::isalnum(c)) {
        word += static_cast<char>(std::tolower(c));
      } else {
        if (word.size() >= 4) found.push_back(word);
        word.clear();
      }
    }
    return found;
  };
  // Compares every word pair. Example: "MS Sans Serif" gives {sans, serif} and "DejaVu Sans" gives
  // {dejavu, sans}, so they share "sans".
  for (const std::string& word : words(a)) {
    for (const std::string& other : words(b)) {
      if (word == other) return true;
    }
  }
  return false;
}

// The families the configuration substitutes for the generic names, with the names.
bool IsKnownFamilyAlias(const std::string& family) {
  // True when the folded request is itself a generic name, or equals a family that the
  // configuration's substitution adds for one of the three generics.
  const std::string wanted = FoldedName(family);
  Fontconfig& fontconfig = Fontconfig::Instance();
  std::lock_guard lock(fontconfig.mutex);
  FcConfig* config = fontconfig.Config();
  if (config == nullptr) return false;
  // The short names "sans" and "mono" count here even though they are not run through substitution
  // below.
  for (const char* generic : {"sans-serif", "serif", "monospace", "sans", "mono"}) {
    if (wanted == FoldedName(generic)) return true;
  }
  // Each generic goes through configuration substitution only. The family list that results is
  // what the configuration expands that generic to.
  for (const char* generic : {"sans-serif", "serif", "monospace"}) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcChar8* name = nullptr;
    bool member = false;
    for (int i = 0; !member && FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch;
         ++i) {
      member = FoldedName(reinterpret_cast<const char*>(name)) == wanted;
    }
    FcPatternDestroy(pattern);
    if (member) return true;
  }
  return false;
}

// Rounds halves away from zero, so 12.5 becomes 13 and -0.5 becomes -1.
int32_t RoundPixels(long double value) { return static_cast<int32_t>(std::lround(value)); }

}  // namespace

// Matches the font as Open does. `exact` is set when any matched family folds to the requested
// name. standIn is set only when the match is not exact and the request is a generic or alias name
// or shares a word with the first family. `found` stays false when nothing matched or the match
// lists no family.
FontFamilyMatch MatchFontFamily(const FontSpec& fontSpec) {
  FontFamilyMatch match;
  MatchedFont matched;
  if (!MatchFont(fontSpec, matched) || matched.families.empty()) return match;
  match.found = true;
  match.family = matched.families.front();
  // An empty face name folds to "", which no family, generic or shared word equals. So a request
  // for the default font is neither exact nor standIn.
  const std::string wanted = FoldedName(fontSpec.faceName);
  for (const std::string& family : matched.families) {
    match.exact = match.exact || FoldedName(family) == wanted;
  }
  match.standIn = !match.exact && (IsKnownFamilyAlias(fontSpec.faceName) ||
                                   SharesAWord(fontSpec.faceName, match.family));
  return match;
}

TextRenderer::~TextRenderer() = default;

std::unique_ptr<TextRenderer> TextRenderer::Open(const FontSpec& fontSpec) {
  MatchedFont matched;
  // Matching comes first, so an unmatched request allocates nothing.
  if (!MatchFont(fontSpec, matched)) return nullptr;

  std::unique_ptr<TextRenderer> renderer(new TextRenderer());
  // faces_ is attached before any FreeType call, so every early return below releases the library
  // and face through the renderer's destructor.
  renderer->faces_ = std::make_unique<Faces>();
  Faces& faces = *renderer->faces_;
  if (FT_Init_FreeType(&faces.library) != 0) return nullptr;
  if (FT_New_Face(faces.library, matched.file.c_str(), matched.index, &faces.face) != 0) {
    return nullptr;
  }
  FT_Face face = faces.face;
  // Bitmap-only faces cannot be scaled to an arbitrary height, and a zero em size would divide by
  // zero below.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
  // The Unicode charmap lets FT_Get_Char_Index take code points directly. The result is ignored,
  // so a face without one keeps its default charmap.
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);

  // Ascent and descent as the system measures a line: the OS/2 "Windows" metrics when
  // the font has them, else the horizontal header's.
  long double ascentUnits = face->ascender;
  // FreeType's descender is negative below the baseline. It is negated so that both values are
  // positive distances.
  long double descentUnits = -face->descender;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks a face without a real OS/2 table with version 0xFFFF. Zero Windows metrics are
  // also ignored in favour of the header's values.
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascentUnits = os2->usWinAscent;
    descentUnits = os2->usWinDescent;
  }
  // The sum divides the height below, so a zero or negative cell is refused.
  if (ascentUnits + descentUnits <= 0) return nullptr;

  // Height 0 takes the default font's height, -13.
  const int32_t height = fontSpec.height != 0 ? fontSpec.height : DefaultFontSpec().height;
  // Negative heights give the em size; positive ones the whole cell.
  const long double pixelsPerEm =
      height < 0
          ? -static_cast<long double>(height)
          : height * static_cast<long double>(face->units_per_EM) / (ascentUnits + descentUnits);
  // Example: height -13 gives 13 pixels per em. Height 16 with 2048 units per em and a Windows
  // ascent plus descent of 2400 gives 16 * 2048 / 2400 = 13.65. Sizes under 1 or over 4096 pixels
  // are refused.
  if (pixelsPerEm < 1 || pixelsPerEm > 4096) return nullptr;
  // The size is 26.6 fixed point: 13.65 * 64 = 873.6, rounded to 874. At 72 dpi one point is one
  // pixel, so the em comes out at pixelsPerEm.
  const auto charSize = static_cast<FT_F26Dot6>(std::lround(pixelsPerEm * 64));
  if (FT_Set_Char_Size(face, 0, charSize, 72, 72) != 0) return nullptr;

  // unitsToPixels_ scales font units to pixels. Ascent, descent and both bars in Render use it.
  renderer->unitsToPixels_ = pixelsPerEm / face->units_per_EM;
  // Ascent and descent are rounded separately, so the cell height can differ by one from the
  // rounded sum.
  renderer->ascent_ = RoundPixels(ascentUnits * renderer->unitsToPixels_);
  renderer->descent_ = RoundPixels(descentUnits * renderer->unitsToPixels_);
  renderer->fontFile_ = matched.file;
  renderer->underline_ = fontSpec.underline;
  renderer->strikeOut_ = fontSpec.strikeOut;
  // Synthesis is added only when the request asks for it and the matched face lacks it. A true
  // bold or italic face is drawn as it is.
  renderer->syntheticBold_ = fontSpec.weight >= kSemiBold && !matched.bold;
  renderer->syntheticItalic_ = fontSpec.italic && !matched.italic;
  return renderer;
}

// Loads the outline only, skipping embedded bitmaps, so the oblique and embolden passes can work
// on it. Returns false when loading fails or no outline results. Synthesis is applied on every
// load, so the advance Layout reads already includes emboldening.
bool TextRenderer::LoadGlyph(uint32_t glyph) const {
  FT_Face face = faces_->face;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  if (syntheticItalic_) FT_GlyphSlot_Oblique(face->glyph);
  if (syntheticBold_) FT_GlyphSlot_Embolden(face->glyph);
  return true;
}

// Decodes the text, then for each code point records the pen position before the glyph. It adds
// the kerning to the previous glyph and advances by the glyph's 26.6 advance.
std::vector<TextRenderer::GlyphPlacement> TextRenderer::Layout(std::string_view text,
                                                               int64_t& advance) const {
  FT_Face face = faces_->face;
  const std::vector<char32_t> codePoints = DecodeUtf8(text);
  std::vector<GlyphPlacement> placements;
  placements.reserve(codePoints.size());
  const bool kerning = FT_HAS_KERNING(face);
  int64_t pen = 0;
  uint32_t previous = 0;
  for (char32_t codePoint : codePoints) {
    // A missing character gives glyph 0. It is still placed and advanced when it loads, so the
    // font's missing-glyph shape is drawn.
    const uint32_t glyph = FT_Get_Char_Index(face, codePoint);
    // No kerning is applied at the line's start or beside a missing glyph.
    if (kerning && previous != 0 && glyph != 0) {
      FT_Vector delta{};
      // With the size set, FT_KERNING_DEFAULT gives the pair's adjustment in 26.6 pixels, usually
      // negative for tight pairs.
      if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &delta) == 0) pen += delta.x;
    }
    placements.push_back({glyph, pen});
    // A glyph that fails to load keeps its placement but adds no advance. Render skips it too.
    if (LoadGlyph(glyph)) pen += face->glyph->advance.x;
    previous = glyph;
  }
  // Enough negative kerning could leave the pen behind the start, so the advance is clamped at
  // zero.
  advance = std::max<int64_t>(pen, 0);
  return placements;
}

namespace {
// Rounds 26.6 to whole pixels: 1000 / 64 = 15.6, and (1000 + 32) >> 6 = 16. Capped at INT32_MAX.
int32_t WholePixels(int64_t advance26_6) {
  return static_cast<int32_t>(std::min<int64_t>((advance26_6 + 32) >> 6, INT32_MAX));
}
}  // namespace

// The placements are discarded. Empty text gives width 0 with the full font height.
TextExtent TextRenderer::Measure(std::string_view text) const {
  int64_t advance = 0;
  Layout(text, advance);
  return {WholePixels(advance), ascent_ + descent_};
}

// Uses the same layout as Measure, so the map's extent is exactly Measure(text).
Coverage TextRenderer::Render(std::string_view text) const {
  int64_t advance = 0;
  const std::vector<GlyphPlacement> placements = Layout(text, advance);
  Coverage coverage;
  coverage.width = WholePixels(advance);
  coverage.height = ascent_ + descent_;
  // Nothing larger than any picture may be: a long line in a huge font is refused.
  if (coverage.width < 1 || coverage.height < 1 ||
      !IsAllowedImageSize(coverage.width, coverage.height)) {
    // Empty text, a line whose glyphs all fail to load, or an oversized map yields zero sizes and
    // no values.
    return Coverage{};
  }
  // The zero fill is the untouched background. The product is taken in size_t after the size
  // check.
  coverage.values.assign(static_cast<size_t>(coverage.width) * coverage.height, 0);

  FT_Face face = faces_->face;
  for (const GlyphPlacement& placement : placements) {
    // The glyph slot holds one glyph at a time, so each glyph is loaded again, with the same
    // synthesis as in Layout.
    if (!LoadGlyph(placement.glyph)) continue;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // Only 8-bit grey bitmaps are copied. Other pixel modes and empty glyphs such as spaces add
    // nothing.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) continue;
    // Whole pixels of the pen plus the bitmap's left bearing; the pen's fraction is dropped. The
    // baseline sits on row ascent_, so a bitmap_top of 9 with ascent 12 starts at row 3.
    const int64_t left = (placement.penX >> 6) + face->glyph->bitmap_left;
    const int64_t top = static_cast<int64_t>(ascent_) - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int64_t y = top + row;
      // Rows and columns are clipped one by one. Ink above the ascent or below the descent is
      // lost.
      if (y < 0 || y >= coverage.height) continue;
      // A negative pitch means FreeType stored the rows bottom-up, so the row index is flipped to
      // reach the same visual row.
      const unsigned char* source =
          bitmap.pitch >= 0
              ? bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch
              : bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1 - row) * -bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        const int64_t x = left + column;
        if (x < 0 || x >= coverage.width) continue;
        // The sum is taken in int before capping, so 200 + 100 stores 255.
        uint8_t& target = coverage.values[static_cast<size_t>(y) * coverage.width + x];
        // Overlapping glyphs (kerned pairs, combining marks) add up, capped at full ink.
        target = static_cast<uint8_t>(std::min(255, target + source[column]));
      }
    }
  }

  // Lines across the whole advance, as thick as the font asks (at least one pixel).
  auto drawBar = [&](long double topFromBaseline, long double thicknessUnits) {
    // The bar's thickness is never under one pixel. Its top row is the baseline row minus its
    // height above the baseline in pixels. Rows are clipped to the map, so a bar wholly below the
    // descent draws nothing.
    const int32_t thickness = std::max(1, RoundPixels(thicknessUnits * unitsToPixels_));
    const int32_t top = ascent_ - RoundPixels(topFromBaseline * unitsToPixels_);
    for (int32_t y = std::max(top, 0); y < std::min(top + thickness, coverage.height); ++y) {
      // Whole rows are set to 255, covering any glyph ink across the full advance.
      std::fill_n(coverage.values.begin() + static_cast<ptrdiff_t>(y) * coverage.width,
                  coverage.width, uint8_t{255});
    }
  };
  // Uses the face's underline metrics, with fallbacks of em / 14 for the thickness and -em / 10
  // for the centre when the font gives none.
  if (underline_) {
    // FreeType gives the centre of the underline stem, negative below the baseline.
    const long double thickness =
        face->underline_thickness > 0 ? face->underline_thickness : face->units_per_EM / 14.0L;
    const long double centre =
        face->underline_position != 0 ? face->underline_position : -face->units_per_EM / 10.0L;
    // Example with 2048 units per em and no metrics, at 13 pixels per em: thickness 146.3 units
    // rounds to 1 pixel. The top is -204.8 + 73.1 = -131.7 units, -0.84 pixels, rounded to -1, so
    // the bar fills row ascent_ + 1.
    drawBar(centre + thickness / 2, thickness);
  }
  // Uses the OS/2 strike-out metrics when the table is real and gives a size. Otherwise the top is
  // 0.26 em above the baseline with a thickness of em / 14.
  if (strikeOut_) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    long double position = face->units_per_EM * 0.26L;
    long double thickness = face->units_per_EM / 14.0L;
    if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
      position = os2->yStrikeoutPosition;  // the stroke's top, above the baseline
      thickness = os2->yStrikeoutSize;
    }
    drawBar(position, thickness);
  }
  return coverage;
}

}  // namespace velmora::imaging::text
