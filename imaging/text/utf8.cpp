/*
 * Decodes UTF-8 by classifying each lead byte's sequence length, folding in continuation bytes,
 * then checking the value's range. Each failure pushes one replacement character and resumes after
 * the bytes consumed.
 */
#include "imaging/text/utf8.h"

#include <cstdint>

namespace velmora::imaging::text {

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, value = lead & 0x07, minimum = 0x10000;
    }
    int taken = 1;
    bool valid = length > 0;
    while (valid && taken < length) {
      if (i + taken >= text.size()) {
        valid = false;
        break;
      }
      const auto next = static_cast<uint8_t>(text[i + taken]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      value = (value << 6) | (next & 0x3F);
      ++taken;
    }
    // Example: C0 80 folds to 0, below its minimum of 0x80, so this overlong NUL becomes one
    // U+FFFD and both bytes are consumed.
    valid = valid && value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
    out.push_back(valid ? value : kReplacementCharacter);
    // A broken sequence consumes its lead byte and the continuation bytes read so far.
    i += taken;
  }
  return out;
}

}  // namespace velmora::imaging::text
