// The contact sheet's options, read alike by `velmora-cli sheet` and `velmora-cli batch`.
#pragma once

#include <string>
#include <vector>

#include "app/contact_sheet.h"
#include "app/job/format_options.h"

namespace velmora::job {

// --grid, --width, --timestamps or --header at args[index], as ParseFormatOption.
OptionResult ParseSheetOption(const std::vector<std::string>& args, size_t& index,
                              app::SheetSettings& sheet, std::string& error);

}  // namespace velmora::job
