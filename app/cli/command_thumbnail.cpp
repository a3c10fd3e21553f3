// thumbnail IN OUT --size WxH [--fit 1|2|3]: the host's read at size, then write.
#include <iostream>

#include "app/cli/arguments.h"
#include "app/cli/command.h"
#include "app/cli/format_options.h"
#include "app/cli/library_reasons.h"
#include "app/cli/picture_io.h"
#include "app/cli/render_options.h"
#include "app/startup.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"

namespace velmora::cli {
namespace {

int Run(const std::vector<std::string>& args) {
  FormatOptions options;
  std::vector<std::string> files;
  int32_t width = 0;
  int32_t height = 0;
  int32_t fit = 1;
  bool sized = false;
  bool overwriteInput = false;
  uint32_t backgroundPixel = MakePixel(255, 255, 255);  // under transparency, unless kept
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    if (const OptionResult read = ParseReadOption(args, i, error); read != OptionResult::kNotMine) {
      if (read == OptionResult::kError) return UsageError(error);
      continue;
    }
    const OptionResult format = ParseFormatOption(args, i, options, error);
    if (format == OptionResult::kError) return UsageError(error);
    if (format == OptionResult::kConsumed) continue;
    if (args[i] == "--size" || args[i] == "--fit") {
      if (i + 1 >= args.size()) return UsageError(args[i] + " needs a value");
      const std::string& value = args[++i];
      if (args[i - 1] == "--size") {
        if (!ParseSize(value, 0, 1 << 16, width, height) || (width == 0 && height == 0)) {
          return UsageError("--size takes WxH, for example 320x240 (one side may be 0)");
        }
        sized = true;
      } else {
        const auto mode = ParseInteger(value, 1, 3);
        if (!mode)
          return UsageError("--fit takes 1 (inside), 2 (exact) or 3 (inside, never larger)");
        fit = *mode;
      }
      continue;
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
  if (files.size() != 2) return UsageError("thumbnail needs an input and an output file");
  if (!sized) return UsageError("thumbnail needs --size WxH");
  if (!CheckNotOverwritingInput(files[0], files[1], overwriteInput)) return 1;
  app::StartUp();
  HandOverFormatOptions(options);

  if (host::FindModuleForFile(files[0]) == nullptr) {
    PrintError(files[0] + ": cannot read the file: " + DescribeUnreadable(files[0]));
    return 1;
  }
  ImageInfo info{};
  int32_t err = 0;
  DibImage* picture = nullptr;
  {
    LibraryReasons reasons(files[0]);
    picture = host::ReadAtSize(files[0], &info, width, height, fit, &err);
  }
  if (picture == nullptr) {
    PrintError(files[0] + ": cannot read the picture: " + DescribeUnreadable(files[0]));
    return 1;
  }
  FitTransparencyToOutput(files[1], picture, options, backgroundPixel);
  return WritePicture(files[1], picture) ? 0 : 1;
}

const CommandRegistration registration(
    {"thumbnail", "thumbnail IN OUT --size WxH [--fit 1|2|3] [format options]",
     "write a picture fitted to a size (1 inside, 2 exact, 3 inside never enlarging)", &Run});

}  // namespace
}  // namespace velmora::cli
