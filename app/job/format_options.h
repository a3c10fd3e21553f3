// The writers' settings on the command line (--quality, --gif-colors, --png-colors,
// --png-interlace, --bmp-bits, --webp-lossless, --avif-speed), handed over to the writer modules as
// the program's format dialogs do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/job/option_table.h"

namespace velmora::job {

struct FormatOptions {
  int32_t jpegQuality = 95;
  int32_t gifColours = 256;
  int32_t pngColourMode = 2;  // 1 = 8-bit palette, 2 = 24-bit, 3 = 24-bit with alpha
  int32_t pngInterlaced = 0;
  int32_t bmpBits = 24;
  int32_t webpLossless = 0;      // --webp-lossless
  int32_t avifSpeed = 6;         // --avif-speed
  bool qualityGiven = false;     // --quality was given: WebP and AVIF take it too, else
                                 // their own 90 and 60
  bool pngColoursGiven = false;  // --png-colors was given: it decides, not the picture
  std::string format;            // --format: the output's format when it has no name
  int32_t keepMetadata = 0;      // --keep-metadata[=all|copyright|none]: 0 none, 1 all, 2 copyright
};

// Looks at args[index]; on kConsumed, index points at the last argument used. On
// kError, `error` says why.
OptionResult ParseFormatOption(const std::vector<std::string>& args, size_t& index,
                               FormatOptions& options, std::string& error);

// Options about reading: --icon-entry N (the entry of icon files), as ParseFormatOption.
OptionResult ParseReadOption(const std::vector<std::string>& args, size_t& index,
                             std::string& error);

// Hands every value to its writer module.
void HandOverFormatOptions(const FormatOptions& options);

}  // namespace velmora::job
