// The short file-size text shown beside a picture ("512 bytes", "3.0 KB", "7.4 MB").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::app {

// Bytes below 1 KB, else the size in KB, MB, GB or TB (of 1024) rounded to one decimal,
// written with `separator` as the decimal point (the interface language's). Empty for
// negative sizes.
std::string FormatSizeText(int64_t bytes, std::string_view separator = ".");

}  // namespace velmora::app
