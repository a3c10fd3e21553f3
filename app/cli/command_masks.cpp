// masks: the mask pictures found at start, with the indexes the mask selection uses.
#include <iostream>

#include "app/cli/command.h"
#include "app/startup.h"
#include "imaging/styles/style_library.h"

namespace velmora::cli {
namespace {

int Run(const std::vector<std::string>& args) {
  if (!args.empty()) return UsageError("masks takes no arguments");
  app::StartUp();
  const auto& masks = imaging::GetMaskList();
  if (masks.empty()) {
    PrintError("no mask picture was found");
    return 1;
  }
  for (size_t i = 0; i < masks.size(); ++i) {
    std::cout << i << ": " << masks[i].name << "  " << masks[i].path << '\n';
  }
  return 0;
}

const CommandRegistration registration({"masks", "masks",
                                        "list the mask pictures and their indexes", &Run});

}  // namespace
}  // namespace velmora::cli
