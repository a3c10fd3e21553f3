// Small parsers shared by the commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::job {

// A whole decimal integer within [low, high], or nothing.
std::optional<int32_t> ParseInteger(const std::string& text, int32_t low, int32_t high);

// "WxH" with both sides within [low, high].
bool ParseSize(const std::string& text, int32_t low, int32_t high, int32_t& width, int32_t& height);

}  // namespace velmora::job
