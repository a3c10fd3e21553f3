#include "app/job/sheet_options.h"

#include "app/job/arguments.h"

namespace velmora::job {

OptionResult ParseSheetOption(const std::vector<std::string>& args, size_t& index,
                              app::SheetSettings& sheet, std::string& error) {
  const std::string& name = args[index];
  if (name == "--grid") {
    if (!app::ParseSheetGrid(args[++index], sheet.columns, sheet.rows)) {
      error = "--grid takes columns x rows, for example 4x4 (each 1-20)";
      return OptionResult::kError;
    }
  } else if (name == "--width") {
    const auto width = ParseInteger(args[++index], app::kMinSheetWidth, app::kMaxSheetWidth);
    if (!width) {
      error = "--width takes the sheet's width in pixels, 160-16384";
      return OptionResult::kError;
    }
    sheet.width = *width;
  } else if (name == "--timestamps") {
    sheet.timestamps = true;
  } else if (name == "--header") {
    sheet.header = true;
  } else {
    return OptionResult::kNotMine;
  }
  return OptionResult::kConsumed;
}

}  // namespace velmora::job
