// convert IN [-o] OUT [options]: read through the host, hand the settings over and
// write through the module of OUT's extension (or --format's, for standard output).
#include <iostream>

#include "app/cli/command.h"
#include "app/cli/picture_command.h"
#include "app/job/option_table.h"

namespace velmora::cli {
namespace {

constexpr const char* kUsage = "convert IN [-o] OUT [options]";

int Run(const std::vector<std::string>& args) {
  CommandLine line;
  std::string error;
  // ReadCommandLine splits args into options and files by the convert option set; help is answered
  // before any option is parsed.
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
  // Each option goes through ParsePictureOption, which fills options and writing; only a kError
  // result stops the command.
  for (size_t i = 0; i < o.size(); ++i) {
    if (ParsePictureOption(o, i, options, writing, error) == OptionResult::kError)
      return UsageError(error);
  }
  std::vector<std::string> files = line.files;
  // OUT may come from -o or as the second file, but exactly two names must result, so -o together
  // with two files is a usage error.
  if (!writing.output.empty()) files.push_back(writing.output);
  if (files.size() != 2) return UsageError("convert needs an input and an output file");

  InputFile input;
  OutputFile destination;
  // A nonzero status from opening either file becomes the exit status unchanged.
  if (const int status = OpenPictureFiles(files[0], files[1], options, writing, input, destination);
      status != 0)
    return status;

  // A null picture means the read failed, and the exit status is 1.
  DibImage* picture = ReadPicture(input.path());
  if (picture == nullptr) return 1;
  return WritePictureOut(picture, input, destination, options, writing);
}

const CommandRegistration registration({"convert", kUsage,
                                        "convert a picture to the format of OUT's extension",
                                        &Run});

}  // namespace
}  // namespace velmora::cli
