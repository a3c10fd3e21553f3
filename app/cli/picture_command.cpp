/*
 * Holds the steps that convert and thumbnail share. An option is offered to the read, format and
 * write parsers in turn. The files are opened around the program's start-up, and the format
 * settings go to the writers only after that. At the end, the picture's transparency is fitted to
 * OUT, the picture is written from IN's path and metadata, and OUT is finished.
 */
#include "app/cli/picture_command.h"

#include "app/cli/command.h"
#include "app/startup.h"

namespace velmora::cli {

OptionResult ParsePictureOption(const std::vector<std::string>& args, size_t& index,
                                FormatOptions& format, WriteOptions& writing, std::string& error) {
  // The first parser that answers anything but kNotMine decides, so a name claimed by the read
  // parser never reaches the format or write parser.
  OptionResult result = ParseReadOption(args, index, error);
  if (result == OptionResult::kNotMine) result = ParseFormatOption(args, index, format, error);
  if (result == OptionResult::kNotMine) result = ParseWriteOption(args, index, writing, error);
  return result;
}

int OpenPictureFiles(const std::string& in, const std::string& out, const FormatOptions& format,
                     const WriteOptions& writing, InputFile& input, OutputFile& destination) {
  std::string error;
  if (!destination.Open(out, format.format, error)) return UsageError(error);
  // Reading from "-" counts as permission, so standard input never triggers the refusal.
  if (!CheckNotOverwritingInput(in, out, writing.overwriteInput || in == "-")) return 1;
  app::StartUp();
  if (!input.Open(in, error)) {
    PrintError(error);
    return 1;
  }
  HandOverFormatOptions(format);
  return 0;
}

int WritePictureOut(DibImage* picture, const InputFile& input, OutputFile& destination,
                    const FormatOptions& format, const WriteOptions& writing) {
  // Whether transparency is kept depends on IN as well as OUT's format.
  FitTransparencyToOutput(destination.path(), picture, format, writing.backgroundPixel,
                          CarriesTransparency(input.path()));
  if (!WritePicture(destination.path(), picture, input.path(), format.keepMetadata)) return 1;
  if (!destination.Finish()) {
    PrintError("cannot write the picture to " + destination.finalName());
    return 1;
  }
  return 0;
}

}  // namespace velmora::cli
