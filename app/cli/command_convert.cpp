// convert IN [-o] OUT [options]: read through the host, hand the settings over and
// write through the module of OUT's extension (or --format's, for standard output).
#include <iostream>

#include "app/cli/command.h"
#include "app/cli/picture_io.h"
#include "app/cli/standard_streams.h"
#include "app/job/format_options.h"
#include "app/job/option_table.h"
#include "app/job/render_options.h"
#include "app/startup.h"

namespace velmora::cli {
namespace {

constexpr const char* kUsage = "convert IN [-o] OUT [options]";

int Run(const std::vector<std::string>& args) {
  CommandLine line;
  std::string error;
  if (!ReadCommandLine(args, kForConvert, line, error)) return UsageError(error);
  if (line.help) {
    std::cout << "Usage: velmora-cli " << kUsage << "\n"
              << "Converts a picture to the format of OUT's extension. IN or OUT may be -\n"
                 "(standard input or output).\n"
              << OptionsHelp(kForConvert);
    return 0;
  }
  FormatOptions options;
  WriteOptions writing;
  const std::vector<std::string>& o = line.options;
  for (size_t i = 0; i < o.size(); ++i) {
    if (const OptionResult read = ParseReadOption(o, i, error); read != OptionResult::kNotMine) {
      if (read == OptionResult::kError) return UsageError(error);
      continue;
    }
    if (const OptionResult format = ParseFormatOption(o, i, options, error);
        format != OptionResult::kNotMine) {
      if (format == OptionResult::kError) return UsageError(error);
      continue;
    }
    if (const OptionResult write = ParseWriteOption(o, i, writing, error);
        write != OptionResult::kNotMine) {
      if (write == OptionResult::kError) return UsageError(error);
      continue;
    }
  }
  std::vector<std::string> files = line.files;
  if (!writing.output.empty()) files.push_back(writing.output);
  if (files.size() != 2) return UsageError("convert needs an input and an output file");

  InputFile input;
  OutputFile destination;
  if (!destination.Open(files[1], options.format, error)) return UsageError(error);
  if (!CheckNotOverwritingInput(files[0], files[1], writing.overwriteInput || files[0] == "-"))
    return 1;
  app::StartUp();
  if (!input.Open(files[0], error)) {
    PrintError(error);
    return 1;
  }
  HandOverFormatOptions(options);

  DibImage* picture = ReadPicture(input.path());
  if (picture == nullptr) return 1;
  FitTransparencyToOutput(destination.path(), picture, options, writing.backgroundPixel,
                          CarriesTransparency(input.path()));
  if (!WritePicture(destination.path(), picture, input.path(), options.keepMetadata)) return 1;
  if (!destination.Finish()) {
    PrintError("cannot write the picture to " + destination.finalName());
    return 1;
  }
  return 0;
}

const CommandRegistration registration({"convert", kUsage,
                                        "convert a picture to the format of OUT's extension",
                                        &Run});

}  // namespace
}  // namespace velmora::cli
