// The short file-size text shown beside a picture ("1,5 KB", "3 GB").
#pragma once

#include <cstdint>
#include <string>

namespace velmora::app {

// Empty below 1024 bytes (and for negative sizes).
std::string FormatSizeText(int64_t bytes);

}  // namespace velmora::app
