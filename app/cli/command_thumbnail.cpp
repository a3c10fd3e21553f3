// thumbnail IN [-o] OUT --size WxH|N [--fit 1|2|3]: the host's read at size, then write.
// The desktop's thumbnailer entry calls it as `--size %s --format png %i %o`.
#include <iostream>

#include "app/cli/command.h"
#include "app/cli/picture_command.h"
#include "app/job/arguments.h"
#include "app/job/option_table.h"
#include "app/library_reasons.h"
#include "host/image_file_services.h"
#include "host/plugin_host.h"

namespace velmora::cli {
namespace {

constexpr const char* kUsage = "thumbnail IN [-o] OUT --size WxH|N [options]";

int Run(const std::vector<std::string>& args) {
  CommandLine line;
  std::string error;
  if (!ReadCommandLine(args, kForThumbnail, line, error)) return UsageError(error);
  if (line.help) {
    std::cout << "Usage: velmora-cli " << kUsage << "\n"
              << "Writes the picture (or a video's frame a tenth of the way in) fitted to a\n"
                 "size. IN or OUT may be - (standard input or output); IN may be a file://\n"
                 "address. With --format, OUT may be named without an extension.\n"
              << OptionsHelp(kForThumbnail);
    return 0;
  }
  FormatOptions options;
  WriteOptions writing;
  int32_t width = 0;
  int32_t height = 0;
  int32_t fit = 1;
  bool sized = false;
  const std::vector<std::string>& o = line.options;
  for (size_t i = 0; i < o.size(); ++i) {
    // The shared read, format and write options go first; only what they leave is checked against
    // --size and --fit.
    const OptionResult taken = ParsePictureOption(o, i, options, writing, error);
    if (taken == OptionResult::kError) return UsageError(error);
    if (taken == OptionResult::kConsumed) continue;
    if (o[i] == "--size") {
      // One number is a square box: the longer side, as a file manager asks.
      const std::string& size = o[++i];
      // A value with no x or X is read as one side, 1 to 65536; "800" gives an 800 x 800 box.
      // Anything else goes to ParseSize, which allows 0 to 65536 for each side. "320x0" leaves the
      // height free and "0x0" is refused. A bad single number such as "abc" fails there too.
      const auto side = size.find_first_of("xX") == std::string::npos
                            ? ParseInteger(size, 1, 1 << 16)
                            : std::nullopt;
      if (side) {
        width = height = *side;
      } else if (!ParseSize(size, 0, 1 << 16, width, height) || (width == 0 && height == 0)) {
        return UsageError(
            "--size takes WxH, for example 320x240 (one side may be 0), or the longer side");
      }
      sized = true;
    } else if (o[i] == "--fit") {
      // Only 1, 2 or 3 are taken; the default stays 1 (inside) when --fit is absent.
      const auto mode = ParseInteger(o[++i], 1, 3);
      if (!mode) {
        return UsageError("--fit takes 1 (inside), 2 (exact) or 3 (inside, never larger)");
      }
      fit = *mode;
    }
  }
  std::vector<std::string> files = line.files;
  // A -o OUT is appended after the plain files, so OUT given both ways makes three files and is
  // refused.
  if (!writing.output.empty()) files.push_back(writing.output);
  if (files.size() != 2) return UsageError("thumbnail needs an input and an output file");
  // There is no default size; a thumbnail without --size is a usage error.
  if (!sized) return UsageError("thumbnail needs --size WxH");
  if (!LocalPathFromArgument(files[0], files[0], error)) {
    PrintError(error);
    return 1;
  }

  InputFile input;
  OutputFile destination;
  // A non-zero status has already been reported, and is returned as it is.
  if (const int status = OpenPictureFiles(files[0], files[1], options, writing, input, destination);
      status != 0)
    return status;

  const std::string& path = input.path();
  // The module lookup uses input.path(), the file IN was opened as, and not the argument.
  if (host::FindModuleForFile(path) == nullptr) {
    PrintError(files[0] + ": cannot read the file: " + DescribeUnreadable(path));
    return 1;
  }
  ImageInfo info{};
  int32_t err = 0;
  DibImage* picture = nullptr;
  {
    app::LibraryReasons reasons(files[0]);
    // The host reads the picture already fitted to width x height by the fit mode, filling info,
    // inside a scope that reports library output under IN's name.
    picture = host::ReadAtSize(path, &info, width, height, fit, &err);
  }
  if (picture == nullptr) {
    PrintError(files[0] + ": cannot read the picture: " + DescribeUnreadable(path));
    return 1;
  }
  // Transparency fitting, writing and finishing OUT, with their errors, are left to the shared
  // helper.
  return WritePictureOut(picture, input, destination, options, writing);
}

const CommandRegistration registration(
    {"thumbnail", kUsage,
     "write a picture fitted to a size (1 inside, 2 exact, 3 inside never enlarging)", &Run});

}  // namespace
}  // namespace velmora::cli
