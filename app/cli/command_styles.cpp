// styles: the style templates loaded at start, with the indexes the style selection uses.
#include <iostream>

#include "app/cli/command.h"
#include "app/startup.h"
#include "imaging/styles/style_library.h"

namespace velmora::cli {
namespace {

// Returns what follows the last slash. A path without one comes back whole, and "dir/" gives an
// empty name.
std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// StartUp loads the templates. Each printed index is the style's 0-based position in GetStyleList,
// so the list order decides the numbers.
int Run(const std::vector<std::string>& args) {
  if (!args.empty()) return UsageError("styles takes no arguments");
  app::StartUp();
  const auto& styles = imaging::GetStyleList();
  if (styles.empty()) {
    PrintError("no style template was loaded");
    return 1;
  }
  for (size_t i = 0; i < styles.size(); ++i) {
    const imaging::ThumbnailStyle& style = *styles[i];
    std::cout << i << ": " << FileName(style.path) << " ("
              << (style.kind == imaging::kStyleKindPieces ? "pieces" : "single mask")
              << ", minimum " << style.MinimumWidth() << " x " << style.MinimumHeight();
    const imaging::StyleComponent& shadow = style.parts[imaging::kPartShadow];
    // The shadow frame is the left plus right edge widths by the top plus bottom edge heights; 10
    // and 14 wide edges give 24. It is printed only when every piece is present.
    if (style.kind == imaging::kStyleKindPieces && shadow.HasAllPieces()) {
      std::cout << ", shadow frame "
                << Width(shadow.pieces[imaging::kLeftEdge].get()) +
                       Width(shadow.pieces[imaging::kRightEdge].get())
                << " x "
                << Height(shadow.pieces[imaging::kTopEdge].get()) +
                       Height(shadow.pieces[imaging::kBottomEdge].get());
    }
    std::cout << ")\n";
  }
  return 0;
}

const CommandRegistration registration({"styles", "styles",
                                        "list the loaded style templates and their indexes", &Run});

}  // namespace
}  // namespace velmora::cli
