#include "app/job/render_options.h"

#include "app/job/option_table.h"
#include "imaging/styles/style_settings.h"

namespace velmora::job {

bool ParseRenderOptions(const std::vector<std::string>& commandLine, RenderOptions& options,
                        std::string& error) {
  CommandLine line;
  if (!ReadCommandLine(commandLine, kForRender, line, error)) return false;
  if (line.help) {
    options.help = true;
    return true;
  }
  const std::vector<std::string>& args = line.options;
  const std::vector<std::string>& files = line.files;
  ParseTargets targets;
  targets.render = &options;
  targets.format = &options.format;
  targets.watermark = &options.watermark;
  targets.reading = true;
  for (size_t i = 0; i < args.size(); ++i) {
    // A font named on the command line must be installed (checked before rendering).
    if (args[i] == "--font" || args[i].rfind("--font=", 0) == 0) options.fontGiven = true;
    switch (ParseOption(args, i, targets, error)) {
      case OptionResult::kConsumed:
        continue;
      case OptionResult::kError:
        return false;
      case OptionResult::kNotMine:
        break;
    }
    const std::string& name = args[i];
    error = "unknown option " + name.substr(0, name.find('='));
    return false;
  }
  if (files.size() != 1) {
    error = files.empty() ? "render needs an input file" : "render takes one input file";
    return false;
  }
  options.input = files.front();
  if (options.output.empty()) {
    error = "render needs an output file (-o OUTPUT)";
    return false;
  }
  // What spans several options.
  if (options.plain && (options.style || options.effect || options.mask ||
                        options.stylesKind == imaging::kStyleKindMasks)) {
    error = "--plain excludes --style, --effect, --mask and --styles-kind masks";
    return false;
  }
  if (options.crop && options.smartCrop) {
    error = "--crop and --smart-crop exclude each other";
    return false;
  }
  // A mask number alone would be ignored while the styles are chosen; naming one asks
  // for masks. Said alongside --styles-kind styles (as saved jobs do) it is the mask
  // remembered for when masks are chosen.
  if (options.mask && !options.stylesKind) options.stylesKind = imaging::kStyleKindMasks;
  return true;
}

}  // namespace velmora::job
