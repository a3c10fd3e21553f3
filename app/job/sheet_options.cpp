/*
 * Reads one contact-sheet option at args[index] through the shared ParseOption, with these sheet
 * settings as its parse target.
 */
#include "app/job/sheet_options.h"

namespace velmora::job {

OptionResult ParseSheetOption(const std::vector<std::string>& args, size_t& index,
                              app::SheetSettings& sheet, std::string& error) {
  ParseTargets targets;
  targets.sheet = &sheet;
  return ParseOption(args, index, targets, error);
}

}  // namespace velmora::job
