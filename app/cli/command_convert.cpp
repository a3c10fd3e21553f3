// convert IN OUT [format options]: read through the host, hand the settings over and
// write through the module of OUT's extension.
#include <iostream>

#include "app/cli/command.h"
#include "app/cli/format_options.h"
#include "app/cli/picture_io.h"
#include "app/cli/render_options.h"
#include "app/startup.h"

namespace velmora::cli {
namespace {

int Run(const std::vector<std::string>& args) {
  FormatOptions options;
  std::vector<std::string> files;
  bool overwriteInput = false;
  uint32_t backgroundPixel = MakePixel(255, 255, 255);  // under transparency, unless kept
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    if (const OptionResult read = ParseReadOption(args, i, error); read != OptionResult::kNotMine) {
      if (read == OptionResult::kError) return UsageError(error);
      continue;
    }
    switch (ParseFormatOption(args, i, options, error)) {
      case OptionResult::kConsumed:
        continue;
      case OptionResult::kError:
        return UsageError(error);
      case OptionResult::kNotMine:
        break;
    }
    if (args[i] == "--background") {
      const auto colour = i + 1 < args.size() ? ParseWebColour(args[++i]) : std::nullopt;
      if (!colour) return UsageError("--background takes a colour as RRGGBB");
      backgroundPixel = MakePixel(*colour & 0xFF, *colour >> 8 & 0xFF, *colour >> 16 & 0xFF);
      continue;
    }
    if (args[i] == "--overwrite-input") {
      overwriteInput = true;
      continue;
    }
    if (args[i].size() > 1 && args[i].front() == '-')
      return UsageError("unknown option " + args[i]);
    files.push_back(args[i]);
  }
  if (files.size() != 2) return UsageError("convert needs an input and an output file");
  if (!CheckNotOverwritingInput(files[0], files[1], overwriteInput)) return 1;
  app::StartUp();
  HandOverFormatOptions(options);

  DibImage* picture = ReadPicture(files[0]);
  if (picture == nullptr) return 1;
  FitTransparencyToOutput(files[1], picture, options, backgroundPixel);
  return WritePicture(files[1], picture) ? 0 : 1;
}

const CommandRegistration registration(
    {"convert",
     "convert IN OUT [--quality N] [--gif-colors N] [--png-colors 8|24|32] "
     "[--png-interlace] [--bmp-bits 8|24|32]",
     "convert a picture to the format of OUT's extension", &Run});

}  // namespace
}  // namespace velmora::cli
