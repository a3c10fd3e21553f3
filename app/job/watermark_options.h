// The watermark settings on the command line (--logo..., --text..., --font, --margins,
// --date-source ...), filling the same record the watermark dialogs edit.
#pragma once

#include <string>
#include <vector>

#include "app/job/format_options.h"
#include "imaging/watermark/watermark_settings.h"

namespace velmora::job {

// Looks at args[index]; on kConsumed, index points at the last argument used. On
// kError, `error` says why. Accepts "--name VALUE" and "--name=VALUE".
OptionResult ParseWatermarkOption(const std::vector<std::string>& args, size_t& index,
                                  imaging::watermark::WatermarkSettings& settings, std::string& error);

}  // namespace velmora::job
