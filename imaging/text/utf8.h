// UTF-8 to code points for the text renderer. Malformed sequences (stray continuation
// bytes, truncated or overlong forms, surrogates, values past U+10FFFF) each become one
// U+FFFD, so any byte string can be drawn.
#pragma once

#include <string_view>
#include <vector>

namespace velmora::imaging::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

std::vector<char32_t> DecodeUtf8(std::string_view text);

}  // namespace velmora::imaging::text
