// Reading and writing pictures through the host, with the command line's error
// reports.
#pragma once

#include <string>
#include <vector>

#include "app/cli/file_diagnosis.h"
#include "app/cli/format_options.h"
#include "host/abi/dib_image.h"

namespace velmora::cli {

// Options about reading: --icon-entry N (the entry of icon files). As
// ParseFormatOption.
OptionResult ParseReadOption(const std::vector<std::string>& args, size_t& index,
                             std::string& error);

// False after reporting it when `output` names the same file as `input` (the user's
// original) and replacing it was not allowed with --overwrite-input.
bool CheckNotOverwritingInput(const std::string& input, const std::string& output,
                              bool overwriteAllowed);

// The whole picture, or null after reporting why.
DibImage* ReadPicture(const std::string& path);

// Whether the file's pictures carry transparency: an alpha channel (32 bits per pixel)
// or an icon's mask.
bool CarriesTransparency(const std::string& path);

// A picture that carries transparency keeps it where the output's format holds it (a
// PNG then gets an alpha channel unless --png-colors chose its colours), else it is
// laid over `backgroundPixel` so that transparent parts do not turn black. Others are
// written as they are.
void FitTransparencyToOutput(const std::string& path, DibImage* picture,
                             const FormatOptions& format, uint32_t backgroundPixel,
                             bool carriesTransparency);

// Writes and frees the picture. False after reporting why; an existing file at `path`
// is then left as it was. With `keepMetadata` (FormatOptions::keepMetadata) the
// metadata of the file at `source` goes along.
bool WritePicture(const std::string& path, DibImage* picture, const std::string& source = {},
                  int32_t keepMetadata = 0);

// What convert and thumbnail take besides their own options: where to write, whether
// the input may be replaced, and the colour laid under transparency.
struct WriteOptions {
  std::string output;
  bool overwriteInput = false;
  uint32_t backgroundPixel = MakePixel(255, 255, 255);  // unless the format keeps it
};

// --output, --overwrite-input and --background at args[index], as ParseFormatOption.
OptionResult ParseWriteOption(const std::vector<std::string>& args, size_t& index,
                              WriteOptions& options, std::string& error);

}  // namespace velmora::cli
