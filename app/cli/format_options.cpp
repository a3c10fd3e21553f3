/*
 * Reads one writer option at a time into FormatOptions, then pushes the collected values to the
 * host's writer settings. Names it does not own get kNotMine, so other parsers can share the same
 * argument list. HandOverFormatOptions sends every field at once, so it belongs after all options
 * are read.
 */
#include "app/cli/format_options.h"

#include "app/cli/arguments.h"
#include "host/image_file_services.h"

namespace velmora::cli {

OptionResult ParseFormatOption(const std::vector<std::string>& args, size_t& index,
                               FormatOptions& options, std::string& error) {
  const std::string& name = args[index];
  if (name == "--png-interlace") {
    options.pngInterlaced = 1;
    return OptionResult::kConsumed;
  }
  if (name != "--quality" && name != "--gif-colors" && name != "--png-colors" &&
      name != "--bmp-bits" && name != "--format") {
    return OptionResult::kNotMine;
  }
  // Every option here except --png-interlace needs a value after it.
  if (index + 1 >= args.size()) {
    error = name + " needs a value";
    return OptionResult::kError;
  }
  // The index moves onto the value, so the caller's loop step skips past it.
  const std::string& value = args[++index];
  if (name == "--format") {
    // The value is stored even when refused; the error set here turns the result into kError.
    options.format = value;
    if (value.empty() || value.find('/') != std::string::npos) {
      error = "--format takes an extension such as png or jpg";
    }
  } else if (name == "--quality") {
    const auto quality = ParseInteger(value, 0, 100);
    if (!quality)
      error = "--quality takes 0 to 100";
    else
      options.jpegQuality = *quality;
  } else if (name == "--gif-colors") {
    const auto colours = ParseInteger(value, 2, 256);
    if (!colours)
      error = "--gif-colors takes 2 to 256";
    else
      options.gifColours = *colours;
  } else if (name == "--png-colors") {
    // The flag is set before the value is checked, but a refused value returns kError anyway.
    options.pngColoursGiven = true;
    if (value == "8")
      options.pngColourMode = 1;
    else if (value == "24")
      options.pngColourMode = 2;
    else if (value == "32")
      options.pngColourMode = 3;
    else
      error = "--png-colors takes 8, 24 or 32";
  } else {
    // This branch is --bmp-bits. stoi sees only "8", "24" or "32".
    if (value == "8" || value == "24" || value == "32")
      options.bmpBits = std::stoi(value);
    else
      error = "--bmp-bits takes 8, 24 or 32";
  }
  return error.empty() ? OptionResult::kConsumed : OptionResult::kError;
}

void HandOverFormatOptions(const FormatOptions& options) {
  host::SetJpegQuality(options.jpegQuality);
  host::SetGifColours(options.gifColours);
  // The third setting is always 1, whatever the options say.
  host::SetPngSettings(options.pngColourMode, options.pngInterlaced, 1);
  host::SetBmpBits(options.bmpBits);
}

}  // namespace velmora::cli
