// The kinds of value the options take (a whole number in a range, a fraction, a colour,
// one of some words, a rectangle ...), each declared once: how its text is read, what
// an error says it takes ("--quality takes 0 to 100"), and how a job file keeps it. The
// option rows (option_rows.h) name these for their values.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/job/job_file.h"
#include "imaging/crop.h"
#include "imaging/text/font_settings.h"

namespace velmora::job {

template <class T>
struct ValueType {
  std::function<std::optional<T>(const std::string& text)> parse;
  std::string takes;                              // "0 to 100": the error is "--x takes 0 to 100"
  std::function<JobValue(const T& value)> write;  // the value as a job file keeps it
};

JobValue TextValue(std::string text);
JobValue NumberValue(int64_t number);
// Written so that reading it back gives the same float.
JobValue FractionValue(float fraction);

// Any text, written as it is.
ValueType<std::string> AnyText();

// A whole number within [low, high]; `takes` words it when "LOW to HIGH" would not.
ValueType<int32_t> IntRange(int32_t low, int32_t high, std::string takes = "");

// A fraction 0..1 as an opacity ("0.5", "+.5" and "5e-1" alike).
ValueType<float> Opacity();

// A decimal number within [low, high] as from_chars reads it (stricter than Opacity:
// no leading '+', space or hexadecimal form), written as a fraction.
ValueType<float> Decimal(float low, float high);

// RRGGBB, with red in the low byte of the value.
ValueType<uint32_t> HexColour();   // a leading '#' allowed
ValueType<uint32_t> Background();  // RRGGBB, or none for transparent

// "WxH" with both sides within [low, high].
ValueType<std::pair<int32_t, int32_t>> SizeWxH(int32_t low, int32_t high);

// "X,Y": two whole numbers, pixels.
ValueType<std::pair<int32_t, int32_t>> Offsets();

// A watermark's place: its label or its number.
ValueType<int32_t> Anchor();

// --effect's flags: a named combination, parts joined by "+", or none.
ValueType<int32_t> Effect();

// "FAMILY SIZE [bold] [italic] [underline] [strikeout] [charset=N]".
ValueType<imaging::text::FontSpec> Font();

// "L,R,T,B": the text box's margins, L and R 0-100, T and B 0-30.
ValueType<std::array<int32_t, 4>> Margins();

// "L,T,R,B", four fractions, L < R and T < B.
ValueType<imaging::CropRect> Rectangle();
std::string RectangleText(const imaging::CropRect& rect);

// The effect flags of an --effect value: one of the five named combinations, "none", or
// parts joined by "+" (corners, soft-border, bevel, shadow).
std::optional<int32_t> EffectFlags(const std::string& name);

// The --effect value of the flags: a name where one fits, else the parts.
std::string EffectText(int32_t flags);

// "RRGGBB" to a colour value with red in the low byte.
std::optional<uint32_t> ParseWebColour(const std::string& text);

// "L,T,R,B", each a fraction from 0 to 1.
std::optional<imaging::CropRect> ParseCropFractions(const std::string& text);

// all, copyright or none (what --keep-metadata keeps).
ValueType<int32_t> KeepMetadataWords();

template <class T>
struct Word {
  const char* word;
  T value;
};

// One of `words` ("both, width or height"), or one of `aliases` (read, never said or
// written). A value that is none of them is written as the word of `otherwise`.
template <class T>
ValueType<T> Words(std::vector<Word<T>> words, T otherwise, std::vector<Word<T>> aliases = {}) {
  std::string takes;
  for (size_t i = 0; i < words.size(); ++i) {
    takes += i == 0 ? "" : i + 1 == words.size() ? " or " : ", ";
    takes += words[i].word;
  }
  std::vector<Word<T>> read = words;
  read.insert(read.end(), aliases.begin(), aliases.end());
  return {[read](const std::string& text) -> std::optional<T> {
            for (const Word<T>& w : read) {
              if (text == w.word) return w.value;
            }
            return std::nullopt;
          },
          takes,
          [words, otherwise](const T& value) {
            for (const Word<T>& w : words) {
              if (w.value == value) return TextValue(w.word);
            }
            for (const Word<T>& w : words) {
              if (w.value == otherwise) return TextValue(w.word);
            }
            return TextValue("");
          }};
}

// Numbers said as words ("8, 24 or 32"), written as the number they hold.
ValueType<int32_t> NumberWords(std::vector<int32_t> numbers);

}  // namespace velmora::job
