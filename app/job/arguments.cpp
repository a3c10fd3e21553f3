/*
 * Strict text-to-number parsing for option values: a whole decimal string within a range, and a
 * width-by-height pair split on x or X.
 */
#include "app/job/arguments.h"

#include <charconv>

namespace velmora::job {

std::optional<int32_t> ParseInteger(const std::string& text, int32_t low, int32_t high) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  // Parsing into 64 bits makes a value past the 32-bit range fail the range test rather than
  // overflow. last != end rejects trailing text such as "12px". A leading '+' or space also fails,
  // because from_chars accepts neither.
  const auto [last, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || last != end || value < low || value > high) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

bool ParseSize(const std::string& text, int32_t low, int32_t high, int32_t& width,
               int32_t& height) {
  // Splits at the first x or X. "640x480" gives 640 and 480, while "640x480x2" fails because
  // "480x2" has trailing text.
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const auto w = ParseInteger(text.substr(0, x), low, high);
  const auto h = ParseInteger(text.substr(x + 1), low, high);
  if (!w || !h) return false;
  width = *w;
  height = *h;
  return true;
}

}  // namespace velmora::job
