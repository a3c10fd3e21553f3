/*
 * Binds a WatermarkSettings record into the parse targets and passes one argument to the shared
 * option parser.
 */
#include "app/job/watermark_options.h"

namespace velmora::job {

OptionResult ParseWatermarkOption(const std::vector<std::string>& args, size_t& index,
                                  imaging::watermark::WatermarkSettings& settings,
                                  std::string& error) {
  ParseTargets targets;
  targets.watermark = &settings;
  return ParseOption(args, index, targets, error);
}

}  // namespace velmora::job
