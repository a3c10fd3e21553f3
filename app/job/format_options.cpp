/*
 * Connects the format options to the shared option table and to the writer modules. Each parser
 * fills a ParseTargets with a single target, so ParseOption matches only that group's rows.
 * HandOverFormatOptions passes the parsed values to the host setters.
 */
#include "app/job/format_options.h"

#include "host/image_file_services.h"

namespace velmora::job {

OptionResult ParseFormatOption(const std::vector<std::string>& args, size_t& index,
                               FormatOptions& options, std::string& error) {
  ParseTargets targets;
  targets.format = &options;
  return ParseOption(args, index, targets, error);
}

OptionResult ParseReadOption(const std::vector<std::string>& args, size_t& index,
                             std::string& error) {
  ParseTargets targets;
  // Only the reading flag is set, so ParseTargets::Has admits kReading rows alone.
  targets.reading = true;
  return ParseOption(args, index, targets, error);
}

void HandOverFormatOptions(const FormatOptions& options) {
  host::SetJpegQuality(options.jpegQuality);
  host::SetWebpSettings(options.qualityGiven ? options.jpegQuality : 90, options.webpLossless);
  host::SetAvifSettings(options.qualityGiven ? options.jpegQuality : 60, options.avifSpeed);
  host::SetGifColours(options.gifColours);
  host::SetPngSettings(options.pngColourMode, options.pngInterlaced, 1);
  host::SetBmpBits(options.bmpBits);
}

}  // namespace velmora::job
