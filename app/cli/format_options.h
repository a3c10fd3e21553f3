// The writers' settings on the command line (--quality, --gif-colors, --png-colors,
// --png-interlace, --bmp-bits), handed over to the writer modules as the program's
// format dialogs do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::cli {

struct FormatOptions {
  int32_t jpegQuality = 95;
  int32_t gifColours = 256;
  int32_t pngColourMode = 2;  // 1 = 8-bit palette, 2 = 24-bit, 3 = 24-bit with alpha
  int32_t pngInterlaced = 0;
  int32_t bmpBits = 24;
  bool pngColoursGiven = false;  // --png-colors was given: it decides, not the picture
  std::string format;            // --format: the output's format when it has no name
};

enum class OptionResult { kConsumed, kNotMine, kError };

// Looks at args[index]; on kConsumed, index points at the last argument used. On
// kError, `error` says why.
OptionResult ParseFormatOption(const std::vector<std::string>& args, size_t& index,
                               FormatOptions& options, std::string& error);

// Hands every value to its writer module.
void HandOverFormatOptions(const FormatOptions& options);

}  // namespace velmora::cli
